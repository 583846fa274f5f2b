// The spin report over a year of day files (365 files of 400 play lines each) against awk
// doing the same count over the same files: cut each line at the duration's brackets,
// take the title up to its first "(", tally. Median of five warm runs each; prints the ratio.
//
//   bench_reports [folder]   (the files are made in a temporary folder unless one is named)
#include "spin_bench_lines.h"
#include "log/play_log.h"
#include "reports/spin_period.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qv::bench;

namespace {


void makeYear(const QString &folder, const QDate &first)
{
    quint32 seed = 12345;
    for (int d = 0; d < kDays; ++d) {
        QByteArray bytes = "\r\n=== START: x ===\r\n";
        bytes += qv::PlayLog::columnHeader().toUtf8() + "\r\n";
        QTime t(6, 0);
        for (int i = 0; i < kLinesPerDay; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes += playLine(static_cast<int>((seed >> 8) % 100000), t).toUtf8() + "\r\n";
            t = t.addSecs(180);
        }
        QFile f(qv::PlayLog::dayFilePath(folder, first.addDays(d)));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
    }
}


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    QDir().mkpath(folder);
    const QDate first(2025, 1, 1);
    makeYear(folder, first);
    QStringList files;
    for (int d = 0; d < kDays; ++d)
        files << qv::PlayLog::dayFilePath(folder, first.addDays(d));

    const QDateTime from(first, QTime(12, 0)), until(first.addDays(kDays - 1), QTime(12, 0));
    std::vector<double> ours, awk;
    qsizetype rows = 0;
    int awkRows = 0;
    for (int run = 0; run < 6; ++run) { // the first run of each warms the cache and is dropped
        QElapsedTimer t;
        t.start();
        const qv::SpinReport r = qv::buildSpinReport(folder, from, until);
        const double ms = t.nsecsElapsed() / 1e6;
        rows = r.rows.size();
        if (run > 0)
            ours.push_back(ms);

        const double awkMs = timeAwk(files, &awkRows);
        if (run > 0)
            awk.push_back(awkMs);
    }
    const double o = median(ours), a = median(awk);
    std::printf("spin report over %d day files of %d play lines (%d lines)\n", kDays, kLinesPerDay, kDays * kLinesPerDay);
    std::printf("  awk, the same count              %8.1f ms   (%d titles)\n", a, awkRows);
    std::printf("  report, read and counted         %8.1f ms   (%lld titles)   ratio %.2fx   (goal <= 2x)\n", o,
                static_cast<long long>(rows), o / a);
    return rows == awkRows ? 0 : 1;
}
