#pragma once
// Column 7 holds a cart's duration in milliseconds written with the number
// format ".0": one decimal, the locale's decimal separator, no digit before
// the separator when the integer part is zero, no group separators.
#include <QLocale>
#include <QString>

#include <optional>

namespace qv {

QString formatDurationMs(double ms, const QLocale &locale = QLocale());

// Reads with the locale's number parser first. Scripts travel between
// studio machines, so a value written under the other decimal separator
// ("183000,0" read on an English system, or the reverse) is accepted too
// instead of counting the cart as zero. Empty or unreadable gives nullopt.
std::optional<double> parseDurationMs(const QString &text, const QLocale &locale = QLocale());

} // namespace qv
