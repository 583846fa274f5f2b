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

bool QtSerialLine::cts() const
{
    return port_->isOpen() && (port_->pinoutSignals() & QSerialPort::ClearToSendSignal);
}

} // namespace qv
