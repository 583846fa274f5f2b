#include "qt_serial_line.h"

#include <QSerialPort>

namespace qv {

QtSerialLine::QtSerialLine() : port_(std::make_unique<QSerialPort>()) {}

QtSerialLine::~QtSerialLine() = default;

bool QtSerialLine::open(const QString &port, QString *error)
{
    port_->setPortName(port);
    port_->setBaudRate(300);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite)) {
        if (error)
            *error = port_->errorString();
        return false;
    }
    port_->setDataTerminalReady(true);
    port_->setRequestToSend(false);
    return true;
}

void QtSerialLine::close()
{
    port_->close();
}

bool QtSerialLine::isOpen() const
{
    return port_->isOpen();
}

std::optional<bool> QtSerialLine::cts() const
{
    if (!port_->isOpen())
        return false;
    // The port reports a failed read of the lines as no signal at all, and a removed device
    // as a resource error; either way the level is unknown.
    if (port_->error() == QSerialPort::ResourceError)
        return std::nullopt;
    port_->clearError();
    const QSerialPort::PinoutSignals lines = port_->pinoutSignals();
    if (port_->error() != QSerialPort::NoError)
        return std::nullopt;
    return bool(lines & QSerialPort::ClearToSendSignal);
}

} // namespace qv
