#pragma once
// MIDI pad controllers as a way in: a pad's note or a button's controller does the action it
// is bound to, through the same code as a click; pads bound to carts and jingles are lit by
// what their cart is doing. The ports are RtMidi's (ALSA's sequencer, or JACK); messages
// arrive on RtMidi's thread and are handed to the window thread, which never waits on them.
#include "remote/midi_map.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class RtMidiIn;
class RtMidiOut;

namespace qv {

struct MidiSettings {
    QString input;  // part of the input port's name; empty: MIDI off
    QString output; // part of the port that lights the pads; empty: the input's name
    QString api;    // "alsa" (the default) or "jack"
    QList<MidiBinding> bindings;
};

class MidiRemote : public QObject {
    Q_OBJECT
public:
    explicit MidiRemote(QObject *parent = nullptr);
    ~MidiRemote() override;

    std::function<QString(const RemoteCommand &)> execute;
    // The velocity the pad of cart n (of the page shown) or jingle n should be lit with.
    std::function<int(int n)> cartLight;
    std::function<int(int n)> jingleLight;
    std::function<void(const QString &)> report;

    // Opens the ports the settings name; false (with why) when the input cannot be found.
    bool start(const MidiSettings &settings, QString *why = nullptr);
    void stop();

    // The ports there are to choose from.
    static QStringList inputPorts(const QString &api);

    // The next pad pressed is handed to `learned` instead of doing anything.
    void learn(std::function<void(const MidiTrigger &)> learned);
    void cancelLearning() { learning_ = nullptr; }

    // Something on the wall changed: pads whose light differs from what was sent are lit anew.
    void stateChanged();

    // A message as the input port delivers it (window thread); public for tests without ports.
    void received(const std::vector<unsigned char> &bytes);

private:
    void light(const MidiTrigger &t, int velocity);

    MidiSettings settings_;
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
    std::function<void(const MidiTrigger &)> learning_;
    QHash<QString, int> lit_; // trigger text -> velocity last sent
};

} // namespace qv
