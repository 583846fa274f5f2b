/*
 * Builds the text forms of lengths and clock times, plus a few string helpers. DurtoStr and
 * LongTimeToStr share roundedSeconds, so both round the same way. ms_to_clock instead rounds its
 * input to whole milliseconds with roundHalfAwayFromZero and then truncates to the second. Hours
 * and minutes are split off by integer division and padded by twoDigits.
 */
#include "time_texts.h"

#include <QLocale>
#include <cmath>

namespace qv {

namespace {

// Values 0 to 9 get one leading zero; 10 and above are written as they are, so 125 stays "125".
QString twoDigits(int64_t v)
{
    return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
}

// Seconds of a millisecond count: the remainder, taken as an unsigned 16-bit value,
// rounds up only when it is above 500.
int64_t roundedSeconds(int64_t ms)
{
    // Example: 1500 ms leaves a remainder of 500 and stays 1 s; 1501 ms gives 2 s.
    int64_t seconds = ms / 1000;
    const auto rest = static_cast<uint16_t>(ms % 1000);
    if (rest > 500)
        ++seconds;
    return seconds;
}

} // namespace

int64_t roundHalfAwayFromZero(double x)
{
    // std::round already rounds halves away from zero: 2.5 -> 3 and -2.5 -> -3.
    return static_cast<int64_t>(std::round(x));
}

QString DurtoStr(int32_t miliseg)
{
    // Example: 3 725 400 ms -> 3725 s -> h 1, m 2, s 5 -> "01:02:05"; 65 000 ms -> "01:05".
    const auto seconds = static_cast<int32_t>(roundedSeconds(miliseg));
    const auto h = static_cast<uint16_t>(seconds / 3600);
    const auto m = static_cast<uint16_t>((seconds % 3600) / 60);
    const auto s = static_cast<uint16_t>(seconds % 60);
    if (h == 0)
        return twoDigits(m) + u':' + twoDigits(s);
    return twoDigits(h) + u':' + twoDigits(m) + u':' + twoDigits(s);
}

QString ms_to_clock(double x, ClockParts *parts)
{
    // t / 1000 truncates, so 59 999 ms shows "00:00:59"; the whole hours are subtracted in seconds
    // to leave minutes and seconds.
    const auto t = static_cast<int32_t>(roundHalfAwayFromZero(x));
    ClockParts p;
    p.cH = static_cast<uint16_t>(t / 3600000);
    const int32_t rest = t / 1000 - p.cH * 3600;
    p.cM = static_cast<uint16_t>(rest / 60);
    p.cS = static_cast<uint16_t>(rest % 60);
    if (parts)
        *parts = p;
    return twoDigits(p.cH) + u':' + twoDigits(p.cM) + u':' + twoDigits(p.cS);
}

int clockHour(int hour, bool twentyFourHour)
{
    return !twentyFourHour && hour > 12 ? hour - 12 : hour;
}

QString LongTimeToStr(int64_t duracao)
{
    // 64-bit throughout: a length beyond 2^31 ms or 65535 minutes must not wrap into a wrong text.
    const int64_t seconds = roundedSeconds(duracao);
    // Minutes are not wrapped at 60: 3 900 000 ms -> 3900 s -> "65:00".
    return twoDigits(seconds / 60) + u':' + twoDigits(seconds % 60);
}

QString us_to_text(int64_t d)
{
    // Milliseconds are the truncated fraction: 3 723 456 789 us -> 3723 s and 456 ms ->
    // "01:02:03.456". %.2lld pads to two digits.
    const int64_t s = d / 1000000;
    const int64_t f = d % 1000000;
    const int64_t ms = f * 1000 / 1000000;
    if (s / 60 / 60 > 0)
        return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(s / 3600),
                                 static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60),
                                 static_cast<long long>(ms));
    return QString::asprintf("%.2lld:%.2lld.%.3lld", static_cast<long long>((s / 60) % 60),
                             static_cast<long long>(s % 60), static_cast<long long>(ms));
}

QString converte(const QString &s, QChar decimalSeparator)
{
    QString r = s;
    // Example: "1.5" with ',' gives "1,5". A thousands separator is not told apart from a decimal
    // one.
    if (decimalSeparator == u',')
        r.replace(u'.', u',');
    else
        r.replace(u',', u'.');
    return r;
}

QString converte(const QString &s)
{
    // The locale's decimal point is a text; its first character is used, or '.' when it is empty.
    const QString dp = QLocale::system().decimalPoint();
    return converte(s, dp.isEmpty() ? QChar(u'.') : dp.front());
}

QString addslash(const QString &s)
{
    if (s.endsWith(u'/'))
        return s;
    return s + u'/';
}

QString leaf_name(const QString &s)
{
    // With no '/' at all the result is "--" rather than the input; a trailing '/' gives an empty
    // name.
    const qsizetype i = s.lastIndexOf(u'/');
    if (i < 0)
        return QStringLiteral("--");
    return s.mid(i + 1);
}

} // namespace qv
