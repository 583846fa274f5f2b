#pragma once
// What one main player shows; the player widget renders it.
#include <QString>

namespace qv {

// The transport buttons that form one radio group: exactly one shows pressed.
enum class PressedButton { None, Play, Pause, Stop, Back, Eject };

struct PlayerDisplay {
    QString title;                            // lblfile / lblfile2
    QString file;                             // the audio item's full path, for its waveform; empty when none
    QString elapsed = QStringLiteral("00:00");
    QString remain = QStringLiteral("-00:00");
    int position = 0;                         // position bar 0..100
    int meterLeft = 0, meterRight = 0;        // 0..100
    int volume = 0;                           // volume bar 0..100
    bool nextVisible = false;                 // "NEXT"
    PressedButton pressed = PressedButton::None;
    bool repeatPressed = false;
    bool warning = false;                     // ending soon: time left and bar in the warning colour now
    QString hoverText;                        // lb_position1 / lb_position2
    bool hoverVisible = false;
};

} // namespace qv
