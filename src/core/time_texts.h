#pragma once
// The text forms of lengths and times used on displays, carts, the play log and reports,
// plus the small folder-text helpers. Their rounding differs on purpose: each display
// keeps the form operators and the log readers have always seen.
#include <QChar>
#include <QString>
#include <cstdint>

namespace qv {

// m:ss (hours in front from one hour up), rounded to the second; exactly .500 rounds down.
QString DurtoStr(int32_t miliseg);

struct ClockParts {
    uint16_t cH = 0;
    uint16_t cM = 0;
    uint16_t cS = 0;
};
// Always hh:mm:ss, truncated to the second; the parts are also returned.
QString ms_to_clock(double x, ClockParts *parts = nullptr);

// The hour a clock shows: as it is in 24-hour mode; in 12-hour mode 13 to 23 become 1 to
// 11 and 0 to 12 stay, so the hour after midnight reads 0 (the time files are named so too).
int clockHour(int hour, bool twentyFourHour);

// mm:ss with as many minute digits as needed, rounded to the second as DurtoStr.
QString LongTimeToStr(int64_t duracao);

// [hh:]mm:ss.mmm of a microsecond duration.
QString us_to_text(int64_t d);

// The text with the given decimal separator ("," -> every "." becomes ","; else every "," becomes ".").
QString converte(const QString &s, QChar decimalSeparator);
// The same with the decimal separator of the system's default locale.
QString converte(const QString &s);

// Folder texts use the native separator '/'.
QString addslash(const QString &s);
QString leaf_name(const QString &s);

// Delphi's FormatFloat("0.") rounding: to the nearest integer, halves away from zero.
int64_t roundHalfAwayFromZero(double x);

} // namespace qv
