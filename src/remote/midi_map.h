#pragma once
// MIDI pads and buttons bound to the remote actions: a binding names a note or a controller
// on a channel and the action it does ("note 1 36 cart/fire 5"), as the settings file keeps
// it. A pad bound to a cart or a jingle is lit back by the velocity of a note sent to it.
#include "remote/remote_command.h"

#include <optional>
#include <vector>

namespace qv {

enum class MidiKind { Note, Control };

struct MidiTrigger {
    MidiKind kind = MidiKind::Note;
    int channel = 1; // 1..16
    int number = 0;  // 0..127
    bool operator==(const MidiTrigger &) const = default;
};

struct MidiBinding {
    MidiTrigger trigger;
    QString action; // the OSC address without "/quelvora/" and its numbers: "cart/fire 5"
    RemoteCommand command;
};

// False (with why) for a line that is not "<note|cc> <channel> <number> <action> [numbers]"
// or names an action the remote control does not take.
std::optional<MidiBinding> parseMidiBinding(const QString &text, QString *why = nullptr);
QString midiBindingText(const MidiBinding &b);
QString midiTriggerText(const MidiTrigger &t); // "note 1 36"

// One message from a controller: which pad or button, and whether it was pressed (a note-on
// with a velocity, a controller at 64 or more). Anything else (clock, sysex) is nothing.
struct MidiPress {
    MidiTrigger trigger;
    bool pressed = false;
};
std::optional<MidiPress> readMidiMessage(const std::vector<unsigned char> &bytes);

// Velocities that light a pad: many controllers map them to colours or brightness.
inline constexpr int kPadOff = 0, kPadFault = 8, kPadReady = 32, kPadWaiting = 64, kPadOnAir = 127;

// The message that lights the pad of `t` at `velocity` (a note-on, or the controller's value).
std::vector<unsigned char> padMessage(const MidiTrigger &t, int velocity);

} // namespace qv
