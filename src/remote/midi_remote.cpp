/*
 * Opens a MIDI input, and an output when one matches, through RtMidi; pad presses become remote
 * commands and bound pads are lit to show state. start first runs stop, opens the input named in
 * the settings and forwards each message from RtMidi's thread to received on this object's thread.
 * received hands the first press to a waiting learn callback, or else runs every binding with that
 * trigger. stateChanged asks cartLight and jingleLight for velocities, and light sends only those
 * that differ from lit_, a cache keyed by trigger text that stop uses to turn off the pads it lit.
 */
#include "remote/midi_remote.h"

#include <QMetaObject>

#include <rtmidi/RtMidi.h>

#include <utility>

namespace qv {

namespace {

RtMidi::Api apiNamed(const QString &name)
{
    // Any name other than "jack", the empty name included, picks ALSA.
    return name.compare(QLatin1String("jack"), Qt::CaseInsensitive) == 0 ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

// The first port whose name holds `part`, or -1.
template <class Port>
int portNamed(Port &port, const QString &part)
{
    // The first port whose name contains `part`, case ignored: "pad" matches "USB Pad MIDI 1", and
    // when several match the lowest index wins.
    const unsigned n = port.getPortCount();
    for (unsigned i = 0; i < n; ++i)
        if (QString::fromStdString(port.getPortName(i)).contains(part, Qt::CaseInsensitive))
            return int(i);
    return -1;
}

// With this callback RtMidi neither throws nor prints: what failed is asked of the port.
void quiet(RtMidiError::Type, const std::string &, void *) {}

} // namespace

MidiRemote::MidiRemote(QObject *parent) : QObject(parent) {}

MidiRemote::~MidiRemote()
{
    // Running stop here cancels RtMidi's callback, which holds this pointer, before the object is
    // freed.
    stop();
}

QStringList MidiRemote::inputPorts(const QString &api)
{
    QStringList names;
    // An API that cannot be opened leaves the list empty rather than throwing.
    try {
        RtMidiIn in(apiNamed(api), "Quelvora");
        in.setErrorCallback(&quiet);
        for (unsigned i = 0; i < in.getPortCount(); ++i)
            names << QString::fromStdString(in.getPortName(i));
    } catch (const RtMidiError &) {
    }
    return names;
}

bool MidiRemote::start(const MidiSettings &settings, QString *why)
{
    stop();
    settings_ = settings;
    // An empty input setting leaves MIDI off and counts as success; the settings are still kept.
    if (settings.input.trimmed().isEmpty())
        return true;
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    try {
        auto in = std::make_unique<RtMidiIn>(apiNamed(settings.api), "Quelvora");
        in->setErrorCallback(&quiet);
        const int port = portNamed(*in, settings.input.trimmed());
        if (port < 0)
            return fail(QStringLiteral("MIDI: no input port is named like \"%1\"").arg(settings.input.trimmed()));
        in->openPort(unsigned(port), "Quelvora in");
        if (!in->isPortOpen())
            return fail(QStringLiteral("MIDI: the input port \"%1\" could not be opened").arg(settings.input.trimmed()));
        // RtMidi's flags for sysex, timing and active sensing: all three are dropped before they
        // reach the callback.
        in->ignoreTypes(true, true, true);
        // Called on RtMidi's thread, which stop() ends before this object goes: the message
        // goes to the window thread, where the wall is.
        in->setCallback(
            [](double, std::vector<unsigned char> *message, void *self) {
                auto *me = static_cast<MidiRemote *>(self);
                // The bytes are copied into the queued call, so received does not depend on
                // RtMidi's buffer after the callback returns.
                QMetaObject::invokeMethod(me, [me, bytes = *message] { me->received(bytes); }, Qt::QueuedConnection);
            },
            this);
        // in_ is set only once the port is open and the callback set; an early return destroys the
        // local input instead.
        in_ = std::move(in);

        // The output falls back to the input's name; no match or no open port leaves out_ empty,
        // start still succeeds, and pads are just not lit.
        const QString outName = settings.output.trimmed().isEmpty() ? settings.input.trimmed() : settings.output.trimmed();
        auto out = std::make_unique<RtMidiOut>(apiNamed(settings.api), "Quelvora");
        out->setErrorCallback(&quiet);
        if (const int o = portNamed(*out, outName); o >= 0) {
            out->openPort(unsigned(o), "Quelvora out");
            if (out->isPortOpen())
                out_ = std::move(out);
        }
    } catch (const RtMidiError &e) {
        // out_ is moved in only by the last step of the try, so after a throw only the input needs
        // resetting.
        in_.reset();
        return fail(QStringLiteral("MIDI: ") + QString::fromStdString(e.getMessage()));
    }
    lit_.clear();
    // Lights the bound pads with the current state as soon as the ports are open.
    stateChanged();
    return true;
}

void MidiRemote::stop()
{
    if (in_) {
        // The callback is cancelled before the port closes, so no message from RtMidi's thread is
        // queued for an object about to go.
        in_->cancelCallback();
        in_->closePort();
    }
    in_.reset();
    if (out_) {
        // Dark pads: nothing stays lit by a program that no longer listens.
        for (const MidiBinding &b : std::as_const(settings_.bindings))
            if (lit_.value(midiTriggerText(b.trigger), kPadOff) != kPadOff)
                light(b.trigger, kPadOff);
        out_->closePort();
    }
    out_.reset();
    lit_.clear();
}

void MidiRemote::learn(std::function<void(const MidiTrigger &)> learned)
{
    learning_ = std::move(learned);
}

void MidiRemote::received(const std::vector<unsigned char> &bytes)
{
    const std::optional<MidiPress> press = readMidiMessage(bytes);
    if (!press || !press->pressed)
        return;
    if (learning_) {
        // learning_ is emptied before the call, so the callback may start another learn, and the
        // learned press does not also fire its binding.
        const auto learned = std::exchange(learning_, nullptr);
        learned(press->trigger);
        return;
    }
    // Every binding with a matching trigger runs, so one pad can do several actions; each refusal
    // reaches report with its trigger and action.
    for (const MidiBinding &b : std::as_const(settings_.bindings)) {
        if (b.trigger != press->trigger)
            continue;
        const QString refusal = execute ? execute(b.command) : QStringLiteral("Remote control is not wired");
        if (!refusal.isEmpty() && report)
            report(QStringLiteral("MIDI %1 (%2): %3").arg(midiTriggerText(b.trigger), b.action, refusal));
    }
}

void MidiRemote::stateChanged()
{
    if (!out_)
        return;
    for (const MidiBinding &b : std::as_const(settings_.bindings)) {
        int velocity = -1;
        // Only cart bindings on page 0 and jingle bindings are lit; any other binding keeps
        // velocity -1 and is skipped.
        if (b.command.action == RemoteAction::FireCart && b.command.page == 0 && cartLight)
            velocity = cartLight(b.command.n);
        else if (b.command.action == RemoteAction::FireJingle && jingleLight)
            velocity = jingleLight(b.command.n);
        if (velocity >= 0)
            light(b.trigger, velocity);
    }
}

void MidiRemote::light(const MidiTrigger &t, int velocity)
{
    const QString key = midiTriggerText(t);
    // The default -1 matches no velocity, so the first light of a trigger is always sent.
    if (lit_.value(key, -1) == velocity)
        return;
    lit_[key] = velocity;
    const std::vector<unsigned char> message = padMessage(t, velocity);
    try {
        // A failed send is ignored, and lit_ already holds the velocity, so it is sent again only
        // when the velocity changes.
        out_->sendMessage(&message);
    } catch (const RtMidiError &) {
    }
}

} // namespace qv
