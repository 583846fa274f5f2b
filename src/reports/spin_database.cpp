/*
 * Reads play-log lines from the PostgreSQL play_log table and counts plays with parseSpinLine and
 * SpinCounter. playLogStudios lists the distinct studios; buildSpinReportFromDatabase opens a
 * read-only transaction, declares a cursor over the period's days (and one studio when given) and
 * fetches in batches so the whole period is never held at once. Each line's seq column is its
 * order, so the latest play's duration wins whatever order the rows arrive in.
 */
#include "spin_database.h"

#include "log/pg_link.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace qv {

namespace {

constexpr int kConnectMs = 10000;
constexpr int kStatementMs = 120000;
// Rows per fetch: large enough that the round trips do not count, small enough to keep
// a year of lines out of memory at once.
constexpr int kFetchRows = 50000;

bool connectTo(PgLink &link, const QString &conninfo, QString *error)
{
    // A blank connection string fails with its own message and no connection is tried.
    if (conninfo.trimmed().isEmpty()) {
        *error = QStringLiteral("no database is configured");
        return false;
    }
    return link.connect(conninfo.toUtf8(), kConnectMs, error);
}

} // namespace

QStringList playLogStudios(const QString &conninfo, QString *error)
{
    PgLink link;
    if (!connectTo(link, conninfo, error))
        return {};
    // Walks the key's index from one studio to the next instead of reading every row.
    PgResult r = link.exec("WITH RECURSIVE s(studio) AS ("
                           " SELECT min(studio) FROM play_log"
                           " UNION ALL SELECT (SELECT min(studio) FROM play_log WHERE studio > s.studio)"
                           " FROM s WHERE s.studio IS NOT NULL)"
                           " SELECT studio FROM s WHERE studio IS NOT NULL",
                           kStatementMs, error);
    if (!r)
        return {};
    QStringList studios;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        studios << QString::fromUtf8(PQgetvalue(r.get(), i, 0), PQgetlength(r.get(), i, 0));
    return studios;
}

SpinReport buildSpinReportFromDatabase(const QString &conninfo, const QDateTime &from, const QDateTime &until,
                                       const QString &studio, QString *error)
{
    SpinReport report;
    // With no days in the period the report stays unbuilt and no connection is made.
    const QVector<QDate> days = periodDays(from, until);
    if (days.isEmpty())
        return report;
    // Set before connecting, so a failed connection or query returns a built report with no rows.
    report.built = true;
    report.first = from.date();
    report.last = until.date();

    PgLink link;
    if (!connectTo(link, conninfo, error))
        return report;
    // The first and last day as ISO dates; BETWEEN includes both.
    QVector<QByteArray> params{days.first().toString(Qt::ISODate).toUtf8(), days.last().toString(Qt::ISODate).toUtf8()};
    QByteArray select = "DECLARE lines NO SCROLL CURSOR FOR SELECT line, seq FROM play_log WHERE day BETWEEN $1 AND $2";
    // An empty studio means every studio.
    if (!studio.isEmpty()) {
        select += " AND studio = $3";
        params << studio.toUtf8();
    }
    // The cursor is declared inside the transaction, as PostgreSQL needs for a cursor without WITH
    // HOLD.
    if (!link.exec("BEGIN READ ONLY", kStatementMs, error) || !link.exec(select, params, kStatementMs, error))
        return report;
    SpinCounter counter;
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(kFetchRows) + " FROM lines";
    for (;;) {
        PgResult r = link.exec(fetch, kStatementMs, error);
        if (!r)
            return report;
        const int n = PQntuples(r.get());
        for (int i = 0; i < n; ++i) {
            const QString line = QString::fromUtf8(PQgetvalue(r.get(), i, 0), PQgetlength(r.get(), i, 0));
            if (std::optional<SpinEntry> e = parseSpinLine(line))
                counter.add(*e, std::strtoll(PQgetvalue(r.get(), i, 1), nullptr, 10));
        }
        // A short batch means the cursor is used up; a last batch of exactly kFetchRows costs one
        // more, empty fetch.
        if (n < kFetchRows)
            break;
    }
    link.exec("COMMIT", kStatementMs, error);
    // Cleared after COMMIT, so a reason that COMMIT leaves does not reach the caller.
    error->clear();
    report.rows = counter.rows();
    return report;
}

} // namespace qv
