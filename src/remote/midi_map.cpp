/*
 * Converts binding lines to MidiBinding and back, and raw three-byte channel messages to triggers
 * and back. parseMidiBinding checks the kind, channel and number itself, then hands the action to
 * parseOscCommand with "/quelvora/" in front, so a binding takes the same actions and numbers as
 * OSC. readMidiMessage reads a controller's message as a press or release; padMessage builds the
 * note-on or controller message that lights a pad.
 */
#include "remote/midi_map.h"

#include <QStringList>

#include <algorithm>

namespace qv {

namespace {

std::optional<MidiBinding> refuse(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return std::nullopt;
}

} // namespace

std::optional<MidiBinding> parseMidiBinding(const QString &text, QString *why)
{
    // simplified collapses runs of spaces: "note 1 36 cart/fire 5" gives note, 1, 36, cart/fire
    // and 5.
    const QStringList w = text.simplified().split(u' ', Qt::SkipEmptyParts);
    if (w.size() < 4)
        return refuse(why, QStringLiteral("A MIDI binding reads \"note|cc channel number action [numbers]\""));
    MidiBinding b;
    const QString kind = w[0].toLower();
    if (kind == QLatin1String("note"))
        b.trigger.kind = MidiKind::Note;
    else if (kind == QLatin1String("cc"))
        b.trigger.kind = MidiKind::Control;
    else
        return refuse(why, QStringLiteral("\"%1\" is neither note nor cc").arg(w[0].left(20)));
    bool ok1 = false, ok2 = false;
    b.trigger.channel = w[1].toInt(&ok1);
    b.trigger.number = w[2].toInt(&ok2);
    if (!ok1 || b.trigger.channel < 1 || b.trigger.channel > 16)
        return refuse(why, QStringLiteral("The MIDI channel is 1 to 16"));
    if (!ok2 || b.trigger.number < 0 || b.trigger.number > 127)
        return refuse(why, QStringLiteral("The note or controller is 0 to 127"));
    QList<int> args;
    // Every word from the fifth on must be an integer; "cart/fire 5" gives args [5].
    for (int i = 4; i < w.size(); ++i) {
        bool ok = false;
        args << w[i].toInt(&ok);
        if (!ok)
            return refuse(why, QStringLiteral("\"%1\" is not a number").arg(w[i].left(20)));
    }
    const ParsedCommand parsed = parseOscCommand(QStringLiteral("/quelvora/") + w[3], args);
    if (!parsed.command)
        return refuse(why, parsed.error);
    b.command = *parsed.command;
    // The action keeps the words from the fourth on joined by single spaces, so "NOTE 01 36
    // cart/fire  5" is written back by midiBindingText as "note 1 36 cart/fire 5".
    b.action = QStringList(w.mid(3)).join(u' ');
    return b;
}

QString midiTriggerText(const MidiTrigger &t)
{
    return QStringLiteral("%1 %2 %3").arg(t.kind == MidiKind::Note ? QStringLiteral("note") : QStringLiteral("cc")).arg(t.channel).arg(t.number);
}

QString midiBindingText(const MidiBinding &b)
{
    return midiTriggerText(b.trigger) + u' ' + b.action;
}

std::optional<MidiPress> readMidiMessage(const std::vector<unsigned char> &bytes)
{
    // Data bytes must have the top bit clear; fewer than three bytes is nothing, so two-byte
    // messages such as a program change are not read.
    if (bytes.size() < 3 || (bytes[1] & 0x80) || (bytes[2] & 0x80))
        return std::nullopt;
    const int status = bytes[0] & 0xF0;
    MidiPress p;
    // The low nibble is channel 0 to 15, shown as 1 to 16: 0x91 0x24 0x7F is note 36 on channel 2,
    // pressed.
    p.trigger.channel = (bytes[0] & 0x0F) + 1;
    p.trigger.number = bytes[1];
    switch (status) {
    case 0x90: // note-on; velocity 0 is a release
        p.trigger.kind = MidiKind::Note;
        p.pressed = bytes[2] > 0;
        return p;
    case 0x80:
        p.trigger.kind = MidiKind::Note;
        p.pressed = false;
        return p;
    case 0xB0:
        p.trigger.kind = MidiKind::Control;
        // A button sending 127 on press and 0 on release reads as pressed and released.
        p.pressed = bytes[2] >= 64;
        return p;
    default: return std::nullopt;
    }
}

std::vector<unsigned char> padMessage(const MidiTrigger &t, int velocity)
{
    // The reverse of readMidiMessage: channel 1, note 36 at kPadOnAir gives 0x90 0x24 0x7F, with
    // every value masked or clamped into seven bits.
    const auto channel = static_cast<unsigned char>((t.channel - 1) & 0x0F);
    const auto value = static_cast<unsigned char>(std::clamp(velocity, 0, 127));
    const auto number = static_cast<unsigned char>(t.number & 0x7F);
    return {static_cast<unsigned char>((t.kind == MidiKind::Note ? 0x90 : 0xB0) | channel), number, value};
}

} // namespace qv
