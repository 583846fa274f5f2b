#pragma once
// The video window's number rules: times, the aspect list and filter values.
#include <QString>
#include <QStringList>

namespace qv {

// "h:mm:ss" of a time in microseconds, seconds truncated.
inline QString videoClockText(qint64 us)
{
    const qint64 s = us < 0 ? 0 : us / 1000000;
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

inline const QStringList &aspectRatioTexts()
{
    static const QStringList texts{QStringLiteral("keeping original (0)"), QStringLiteral("scaling to fit (-1)"), QStringLiteral("4:3"),
                                   QStringLiteral("16:9"), QStringLiteral("1.85:1"), QStringLiteral("2.35:1")};
    return texts;
}

inline double aspectRatioAt(int index)
{
    switch (index) {
    case 1: return -1;
    case 2: return 4.0 / 3.0;
    case 3: return 16.0 / 9.0;
    case 4: return 1.85;
    case 5: return 2.35;
    default: return 0;
    }
}

// The entry that shows a ratio: compared at two decimals, anything unknown is entry 0.
inline int aspectIndexFor(double ratio)
{
    const QString r = QString::number(ratio, 'f', 2);
    for (int i = 1; i <= 5; ++i)
        if (r == QString::number(aspectRatioAt(i), 'f', 2))
            return i;
    return 0;
}

// Filter values are read by libavfilter, which wants a dot whatever the desktop's locale.
inline QString filterValueText(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace qv
