/*
 * Derives an item's time left and warning flash from elapsed time and length alone, and formats
 * the time left.
 */
#include "carts/item_countdown.h"

#include "core/time_texts.h"

#include <algorithm>

namespace qv {

ItemTime itemTime(qint64 elapsedMs, qint64 lengthMs, int warnSeconds, bool fading)
{
    ItemTime t;
    // A length of 0 or less leaves remainingMs at -1.
    if (lengthMs <= 0)
        return t;
    t.remainingMs = std::max<qint64>(0, lengthMs - elapsedMs);
    t.endingSoon = !fading && warnSeconds > 0 && t.remainingMs > 0 && t.remainingMs <= qint64(warnSeconds) * 1000;
    // The flash starts on: the first warning frame shows the colour.
    t.flashOn = t.endingSoon && ((qint64(warnSeconds) * 1000 - t.remainingMs) / kFlashHalfPeriodMs) % 2 == 0;
    return t;
}

QString countdownText(qint64 remainingMs)
{
    return QStringLiteral("-") + DurtoStr(static_cast<std::int32_t>(std::max<qint64>(0, remainingMs)));
}

QString spokenTimeLeft(qint64 remainingMs)
{
    // E.g. 41500 ms gives 42 s, "0:42 left".
    const qint64 seconds = (std::max<qint64>(0, remainingMs) + 500) / 1000; // rounded as the displays round
    return QStringLiteral("%1:%2 left").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace qv
