/*
 * Runs the fader-start trigger on the CTS line. config_serial turns the `Serial` setting into an
 * open or closed port and re-arms primeiro_pulso. A timer then calls poll, which reads the line,
 * keeps lastCts_ for the indicator and hands each change to ComPortCTSChange to decide whether it
 * is a press. A line that cannot be read closes the port until config_serial runs again.
 */
#include "serial_trigger.h"

namespace qv {

SerialTrigger::Applied SerialTrigger::config_serial(const QString &serial, const QString &port, QString *error)
{
    // Re-armed on every call, including AlreadyOpen and Off, so the next fall after applying the
    // setting is always swallowed.
    primeiro_pulso = true;
    enabled_ = serial == QStringLiteral("1");
    if (!enabled_) {
        closePort();
        return Applied::Off;
    }
    if (line_.isOpen()) {
        if (port == port_)
            return Applied::AlreadyOpen;
        closePort();
    }
    port_ = port;
    QString reason;
    if (!line_.open(port, &reason)) {
        // A failed open is still closed if the line reports it open, so ledVisible stays false
        // after Failed.
        if (line_.isOpen())
            line_.close();
        if (error)
            *error = reason;
        return Applied::Failed;
    }
    // The line's state at opening becomes the baseline, so the level it already has is never
    // reported as a change.
    lastCts_ = line_.cts().value_or(false);
    return Applied::Opened;
}

void SerialTrigger::closePort()
{
    if (line_.isOpen())
        line_.close();
    lastCts_ = false;
}

SerialTrigger::Polled SerialTrigger::poll()
{
    if (!line_.isOpen())
        return Polled::Nothing;
    const std::optional<bool> cts = line_.cts();
    if (!cts) {
        // A pulled adapter reads as "no signal": taken for a fall, it would press whatever
        // the pointer rests on.
        closePort();
        return Polled::Lost;
    }
    if (*cts == lastCts_)
        return Polled::Nothing;
    lastCts_ = *cts;
    // lastCts_ already holds the new level here. Example with the line high at opening: the first
    // fall only clears primeiro_pulso, the rise returns false, and the next fall gives Press.
    return ComPortCTSChange() ? Polled::Press : Polled::Nothing;
}

bool SerialTrigger::ComPortCTSChange()
{
    if (lastCts_)
        return false; // only the fall counts
    if (!enabled_)
        return false;
    if (primeiro_pulso) {
        primeiro_pulso = false;
        return false;
    }
    return true;
}

QString serialPortLostMessage(const QString &port)
{
    return QStringLiteral("The serial port %1 stopped answering (was the adapter unplugged?): the serial trigger "
                          "is off. Plug it in again and press OK in CONFIG to switch it back on.")
        .arg(port);
}

QString serialPortMessage(const QString &port)
{
    return QStringLiteral("Serial port is not configured or is in use by other application. "
                          "In CONFIG uncheck \"trigger by serial port\" or configure your serial device "
                          "in CONFIG (now %1; a USB adapter is usually /dev/ttyUSB0) and check that your "
                          "user may use it (the group dialout).")
        .arg(port);
}

} // namespace qv
