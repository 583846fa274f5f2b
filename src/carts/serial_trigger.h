#pragma once
// The fader start: an external contact on the CTS line of a serial port clicks the control
// under the mouse pointer. Only a fall of the line counts, and the first fall after the
// setting is applied is taken as the contact settling, not as a press. The port itself is
// behind SerialLine so the logic runs without hardware.
#include <QString>

#include <optional>

namespace qv {

class SerialLine {
public:
    virtual ~SerialLine() = default;
    // Opens the port with the trigger's fixed parameters; false with the system's reason.
    virtual bool open(const QString &port, QString *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The CTS line as it stands now; nothing when it cannot be read (the adapter was
    // pulled, the port failed), which is not a low line.
    virtual std::optional<bool> cts() const = 0;
};

class SerialTrigger {
public:
    explicit SerialTrigger(SerialLine &line) : line_(line) {}

    enum class Applied { Off, Opened, AlreadyOpen, Failed };
    // Opens or closes the port from the `Serial` setting; `error` gets the system's reason
    // when the port cannot be opened. A port open under another name is closed and the
    // one named now opened.
    Applied config_serial(const QString &serial, const QString &port, QString *error = nullptr);
    void closePort();

    enum class Polled { Nothing, Press, Lost };
    // Looks at the line: Press when a fall counts; Lost when the line cannot be read any
    // more, after which the port is closed and nothing presses until the setting is
    // applied again. Called on a timer while the port is open.
    Polled poll();
    // The port that is open, or was last asked for.
    const QString &portName() const { return port_; }

    // What the indicator shows: the port open, and the line's state.
    bool ledVisible() const { return line_.isOpen(); }
    bool ledOn() const { return lastCts_; }

    bool primeiro_pulso = false;

private:
    // One change of the line, the indicator already showing the new state.
    bool ComPortCTSChange();

    SerialLine &line_;
    QString port_;
    bool enabled_ = false;
    bool lastCts_ = false;
};

// The operator's message when the port cannot be opened.
QString serialPortMessage(const QString &port);
// The operator's message when an open port stops answering.
QString serialPortLostMessage(const QString &port);

} // namespace qv
