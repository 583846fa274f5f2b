#pragma once
// What the report benchmarks count and compare against: a year of play lines as the day
// files hold them, the same spin count done by awk over them as text, and the median of
// repeated timings.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <vector>

namespace qv::bench {

inline constexpr int kDays = 365;
inline constexpr int kLinesPerDay = 400;
inline constexpr int kTitles = 3000;

// Play line n of a day, at time t: one title in five is a live version of another.
inline QString playLine(int n, const QTime &t)
{
    const QString title = (n % 5 == 0) ? QStringLiteral("Song %1 (live)").arg(n % kTitles)
                                       : QStringLiteral("Song %1 – Artista Ção").arg(n % kTitles);
    const QString tm = t.toString(QStringLiteral("hh:mm:ss"));
    QString line = tm + QStringLiteral(" [CH%1] - ").arg(n % 2 + 1) + tm + QStringLiteral(" - ") + tm +
                   QStringLiteral(" - [03:%1] ").arg(n % 60, 2, 10, QChar('0')) + title;
    if (line.size() < 110)
        line += QString(110 - line.size(), u' ');
    return line + QStringLiteral(" (/srv/music/rotation/)");
}

// The same count in awk: title between "] " after the duration and the first "(".
inline const char *const kAwk = R"AWK(
{
  p = index($0, "[")
  if (p == 0) next
  tag = substr($0, p + 1, 3)
  if (tag != "CH1" && tag != "CH2") next
  rest = substr($0, p + 6, length($0) - p - 6)
  b1 = index(rest, "["); b2 = index(rest, "]"); o = index(rest, "(")
  if (b1 == 0 || b2 == b1 + 1) next
  t = substr(rest, b2 + 2, o - b2 - 2)
  gsub(/^[ \t]+|[ \t]+$/, "", t)
  if (t == "") next
  n[t]++; d[t] = substr(rest, b1 + 1, 5)
}
END { for (t in n) print t "\t" d[t] "\t" n[t] }
)AWK";

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// awk's count over `files`: its time in ms, and the titles it found in `titles`.
inline double timeAwk(const QStringList &files, int *titles)
{
    QProcess p;
    QStringList args = {kAwk};
    args += files;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("awk"), args);
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    *titles = static_cast<int>(p.readAllStandardOutput().count('\n'));
    return ms;
}

} // namespace qv::bench
