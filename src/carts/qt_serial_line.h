#pragma once
// The trigger's serial port through Qt SerialPort: 300 baud, 8 data bits, no parity, one
// stop bit, no flow control, DTR on and RTS off, never changed while it is open.
#include "carts/serial_trigger.h"

#include <memory>

class QSerialPort;

namespace qv {

class QtSerialLine : public SerialLine {
public:
    QtSerialLine();
    ~QtSerialLine() override;
    bool open(const QString &port, QString *error) override;
    void close() override;
    bool isOpen() const override;
    std::optional<bool> cts() const override;

private:
    std::unique_ptr<QSerialPort> port_;
};

} // namespace qv
