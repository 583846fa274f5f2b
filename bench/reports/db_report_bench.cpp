// The spin report counted from the station database: a year of five studios (5 x 365 days
// x 400 play lines) in a PostgreSQL server of the bench's own, against awk doing the same
// count over the same lines as text. Median of five warm runs each; prints the ratio (goal:
// the database count takes at most twice awk's time).
//
// Also the time the UI thread spends writing one play-log line with the database copy on,
// with the server up and with it stopped (goal: never more than 5 ms).
//
//   bench_reports_db     (needs the PostgreSQL server binaries; runs as root through `postgres`)
#include "spin_bench_lines.h"
#include "log/play_log.h"
#include "log/play_log_database.h"
#include "log/play_log_table.h"
#include "reports/spin_database.h"
#include "../../tests/support/fake_dialogs.h"
#include "../../tests/support/pg_server.h"
#include "../../tests/support/play_log_rows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

using namespace qv::bench;

namespace {

constexpr int kStudios = 5;

// COPY's text format: backslash, tab and line breaks escaped; \N for NULL.
void copyField(QByteArray &out, const QByteArray &v)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    for (char c : v) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// The year goes in by COPY, row for row as the sender makes its rows; the lines also go
// into one text file per studio and day for awk.
bool loadYear(const QString &conninfo, const QString &textFolder, const QDate &first, QStringList *files)
{
    qv::PgLink link;
    QString error;
    if (!link.connect(conninfo.toUtf8(), 10000, &error) || !link.exec(qv::playLogSchemaSql(), 60000, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    PQclear(PQexec(c, "COPY play_log (studio, line_key, seq, day, written_at, kind, channel, open_time, play_time, "
                      "end_time, duration, title, folder, line) FROM STDIN"));
    quint32 seed = 12345;
    qint64 seq = 1;
    for (int s = 0; s < kStudios; ++s) {
        const QString studio = QStringLiteral("studio-%1").arg(s + 1);
        for (int d = 0; d < kDays; ++d) {
            QByteArray copy, text;
            QTime t(6, 0);
            for (int i = 0; i < kLinesPerDay; ++i) {
                seed = seed * 1103515245u + 12345u;
                qv::SpooledLine l{QUuid::createUuid().toString(QUuid::WithoutBraces), seq++, studio,
                                  QDateTime(first.addDays(d), t), playLine(static_cast<int>((seed >> 8) % 100000), t)};
                QVector<QByteArray> params;
                qv::appendPlayLogInsertParams(l, params);
                for (qsizetype k = 0; k < params.size(); ++k) {
                    if (k)
                        copy += '\t';
                    copyField(copy, params[k]);
                }
                copy += '\n';
                text += l.line.toUtf8() + "\r\n";
                t = t.addSecs(180);
            }
            PQputCopyData(c, copy.constData(), static_cast<int>(copy.size()));
            const QString file = textFolder + QStringLiteral("/%1-%2.txt").arg(studio).arg(d);
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
                return false;
            *files << file;
        }
    }
    PQputCopyEnd(c, nullptr);
    PGresult *r = PQgetResult(c);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "COPY: %s\n", PQresultErrorMessage(r));
    PQclear(r);
    PQclear(PQexec(c, "VACUUM ANALYZE play_log"));
    PQfinish(c);
    return ok;
}


// The longest and the 99th-percentile time of one line written by the UI thread.
void lineWrites(const char *what, qv::PlayLog &log, int lines)
{
    std::vector<double> us;
    for (int i = 0; i < lines; ++i) {
        QElapsedTimer t;
        t.start();
        log.grava_log(playLine(i, QTime(12, 0)));
        us.push_back(t.nsecsElapsed() / 1e3);
    }
    std::sort(us.begin(), us.end());
    std::printf("  one line written, %-22s median %6.0f us   p99 %6.0f us   longest %6.0f us   (goal <= 5000 us)\n", what,
                us[us.size() / 2], us[us.size() * 99 / 100], us.back());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qv::test::PgServer server;
    if (const QString e = server.start(); !e.isEmpty()) {
        std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(e));
        return 1;
    }
    QTemporaryDir tmp;
    const QDate first(2025, 1, 1);
    QStringList files;
    QElapsedTimer load;
    load.start();
    if (!loadYear(server.conninfo(), tmp.path(), first, &files))
        return 1;
    std::printf("loaded %d rows in %.1f s\n", kStudios * kDays * kLinesPerDay, load.elapsed() / 1e3);

    const QDateTime from(first, QTime(12, 0)), until(first.addDays(kDays - 1), QTime(12, 0));
    std::vector<double> ours, one, awk;
    qsizetype rows = 0;
    int awkRows = 0;
    for (int run = 0; run < 6; ++run) { // the first run of each warms the caches and is dropped
        QElapsedTimer t;
        t.start();
        QString error;
        const qv::SpinReport r = qv::buildSpinReportFromDatabase(server.conninfo(), from, until, {}, &error);
        const double ms = t.nsecsElapsed() / 1e6;
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        rows = r.rows.size();
        t.restart();
        qv::buildSpinReportFromDatabase(server.conninfo(), from, until, QStringLiteral("studio-3"), &error);
        const double oneMs = t.nsecsElapsed() / 1e6;

        const double awkMs = timeAwk(files, &awkRows);
        if (run > 0) {
            ours.push_back(ms);
            one.push_back(oneMs);
            awk.push_back(awkMs);
        }
    }
    const double o = median(ours), a = median(awk);
    std::printf("spin report over a year of %d studios (%d days x %d play lines each, %d lines)\n", kStudios, kDays,
                kLinesPerDay, kStudios * kDays * kLinesPerDay);
    std::printf("  awk over the same lines as text   %8.1f ms   (%d titles)\n", a, awkRows);
    std::printf("  database, every studio            %8.1f ms   (%lld titles)   ratio %.2fx   (goal <= 2x)\n", o,
                static_cast<long long>(rows), o / a);
    std::printf("  database, one studio              %8.1f ms\n", median(one));

    // The UI thread's share of a line: the day file, then the spool.
    qv::SystemClock clock;
    qv::test::FakeDialogs dialogs;
    QTemporaryDir logs, spool;
    qv::PlayLog log(clock, dialogs, [&] { return logs.path(); });
    qv::PlayLogDatabase db({server.conninfo(), QStringLiteral("bench"), spool.path(), {}});
    QString error;
    if (!db.start(&error))
        return 1;
    log.alsoTo = [&db](const QString &line, const QDateTime &when) { db.add(line, when); };
    lineWrites("server up:", log, 2000);
    server.stop();
    lineWrites("server stopped:", log, 2000);
    server.startAgain();
    qv::test::waitFor([&] { return db.status().waiting == 0; }, 60000);
    std::printf("  after the restart: %lld lines waiting\n", static_cast<long long>(db.status().waiting));
    return rows == awkRows && o <= 2 * a ? 0 : 1;
}
