#pragma once
// What an item on air shows of its end: the time left counting down on the cart or jingle
// that plays it, and the ending-soon warning that flashes in its last seconds. Worked out
// from the time left alone, so every display of one item flashes in step and a test with
// a manual clock sees exactly what the operator sees.
#include <QString>
#include <QtGlobal>

namespace qv {

struct ItemTime {
    qint64 remainingMs = -1; // -1: the item is not counting down
    bool endingSoon = false; // within the warning time, playing, not fading
    bool flashOn = false;    // the warning colour shows now (2 Hz)

    bool operator==(const ItemTime &) const = default;
};

// The warning turns the flash on and off every this many ms.
inline constexpr qint64 kFlashHalfPeriodMs = 250;

// `warnSeconds` 0 switches the warning off; a fading item never warns.
ItemTime itemTime(qint64 elapsedMs, qint64 lengthMs, int warnSeconds, bool fading);

// "-mm:ss" as the players show the time left.
QString countdownText(qint64 remainingMs);
// "0:42 left" for a screen reader; whole seconds, so it changes once a second at most.
QString spokenTimeLeft(qint64 remainingMs);

} // namespace qv
