#pragma once
// Reading back what the database holds, and waiting for a sender, in the database tests.
#include "log/pg_link.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <functional>
#include <libpq-fe.h>

namespace qv::test {

struct StoredRow {
    QString studio, day, kind, line;
};

// One studio's rows (every studio's when `studio` is empty), in the order they were written.
inline QVector<StoredRow> storedRows(const QString &conninfo, const QString &studio = {})
{
    PgLink link;
    QString error;
    QVector<StoredRow> rows;
    if (!link.connect(conninfo.toUtf8(), 10000, &error))
        return rows;
    QByteArray sql = "SELECT studio, day::text, kind, line FROM play_log";
    QVector<QByteArray> params;
    if (!studio.isEmpty()) {
        sql += " WHERE studio = $1";
        params << studio.toUtf8();
    }
    sql += " ORDER BY studio, seq";
    PgResult r = link.exec(sql, params, 60000, &error);
    if (!r)
        return rows;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        auto v = [&](int c) { return QString::fromUtf8(PQgetvalue(r.get(), i, c), PQgetlength(r.get(), i, c)); };
        rows.push_back({v(0), v(1), v(2), v(3)});
    }
    return rows;
}

inline QString joinedAsDayFile(const QVector<StoredRow> &rows)
{
    QString text;
    for (const StoredRow &r : rows)
        text += r.line + QStringLiteral("\r\n");
    return text;
}

// The statement's single value as text, or the error.
inline QString scalar(const QString &conninfo, const QByteArray &sql)
{
    PgLink link;
    QString error;
    if (!link.connect(conninfo.toUtf8(), 10000, &error))
        return error;
    PgResult r = link.exec(sql, 60000, &error);
    if (!r)
        return error;
    return PQntuples(r.get()) > 0 ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0)) : QString();
}

inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace qv::test
