/*
 * Writes and reads the duration column in milliseconds. Formatting prints one decimal with no
 * group separators, then drops a lone leading zero and keeps a minus sign: 0.5 becomes ".5", -0.5
 * becomes "-.5". Parsing tries the locale first. When that fails, it accepts plain digits with
 * either separator by turning a comma into a point and reading in the C locale.
 */
#include "carts/duration_number.h"

#include <QRegularExpression>

namespace qv {

QString formatDurationMs(double ms, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    QString s = l.toString(ms, 'f', 1);
    const QString zero = l.zeroDigit() + l.decimalPoint();
    const QString negZero = l.negativeSign() + zero;
    if (s.startsWith(negZero))
        s.remove(l.negativeSign().size(), l.zeroDigit().size());
    else if (s.startsWith(zero))
        s.remove(0, l.zeroDigit().size());
    return s;
}

std::optional<double> parseDurationMs(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = l.toDouble(t, &ok);
    if (ok)
        return v;
    // Digits with one '.' or ',' as the decimal separator, nothing else.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]*[.,]?[0-9]+$|^-?[0-9]+[.,]$"));
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    QString c = t;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    const double w = QLocale::c().toDouble(c, &ok);
    return ok ? std::optional<double>(w) : std::nullopt;
}

} // namespace qv
