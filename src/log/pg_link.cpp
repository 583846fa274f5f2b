/*
 * Drives libpq in non-blocking mode, so each wait while connecting or querying goes through
 * waitSocket. waitSocket polls the socket in slices of at most 100 ms against an absolute deadline
 * from nowMs and gives up once the cancel flag is set. connect screens the connection string for
 * its password, connectTo runs libpq's connect polling loop, and exec sends one query, flushes it
 * and collects every result. Results are owned by PgResult, which frees them with PQclear. A
 * failure that could leave a reply in flight closes the connection.
 */
#include "pg_link.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <cerrno>

namespace qv {

namespace {

// A monotonic millisecond count started on first use. The static is initialised once, so every
// deadline here uses one clock that wall-clock changes do not move.
qint64 nowMs()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

QString lastError(PGconn *c)
{
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

} // namespace

void PgResultFree::operator()(pg_result *r) const
{
    PQclear(r);
}

QString conninfoForDisplay(const QString &conninfo)
{
    // For a string libpq cannot parse, only a fixed text is returned, so nothing of the string,
    // password included, is shown.
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(conninfo.toUtf8().constData(), &err);
    if (!opts) {
        PQfreemem(err);
        return QStringLiteral("(a connection string that cannot be read)");
    }
    QStringList parts;
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        if (key == QLatin1String("password"))
            continue;
        QString value = QString::fromUtf8(o->val);
        // Each value is quoted with its backslashes and quotes escaped, so the result reads back
        // as a connection string: the value a'b becomes 'a\'b'.
        value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        parts << key + QStringLiteral("='") + value + u'\'';
    }
    PQconninfoFree(opts);
    return parts.join(u' ');
}

PgLink::~PgLink()
{
    close();
}

void PgLink::close()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

bool PgLink::waitSocket(bool forWrite, qint64 deadlineMs, const std::atomic<bool> *cancel) const
{
    pollfd p{PQsocket(conn_), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    for (;;) {
        if (cancel && cancel->load())
            return false;
        // With 250 ms left, poll waits in slices of 100, 100 and 50 ms, and the cancel flag is
        // checked before each one.
        const qint64 left = deadlineMs - nowMs();
        if (left <= 0)
            return false;
        // Short slices, so a cancel is seen soon.
        const int r = ::poll(&p, 1, static_cast<int>(std::min<qint64>(left, 100)));
        if (r > 0)
            return true;
        // A zero return is a slice that ran out and EINTR is a signal, so both go round again; any
        // other poll error ends the wait.
        if (r < 0 && errno != EINTR)
            return false;
    }
}

namespace {

// The password a connection string holds, if any; false when the string cannot be read
// (libpq's own message would quote it, password and all).
bool readablePassword(const QByteArray &conninfo, QString *password)
{
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(conninfo.constData(), &err);
    if (!opts) {
        PQfreemem(err);
        return false;
    }
    for (PQconninfoOption *o = opts; o->keyword; ++o)
        if (o->val && std::strcmp(o->keyword, "password") == 0)
            *password = QString::fromUtf8(o->val);
    PQconninfoFree(opts);
    return true;
}

} // namespace

bool PgLink::connect(const QByteArray &conninfo, int timeoutMs, QString *error, const std::atomic<bool> *cancel)
{
    QString password;
    if (!readablePassword(conninfo, &password)) {
        *error = QStringLiteral("the connection string cannot be read: %1").arg(conninfoForDisplay(QString::fromUtf8(conninfo)));
        return false;
    }
    const bool ok = connectTo(conninfo, timeoutMs, error, cancel);
    // No server message is known to quote a password; this makes sure none does.
    if (!ok && !password.isEmpty())
        error->replace(password, QStringLiteral("***"));
    return ok;
}

bool PgLink::connectTo(const QByteArray &conninfo, int timeoutMs, QString *error, const std::atomic<bool> *cancel)
{
    // Any earlier connection is finished first, so calling connect again never leaves an old
    // handle open.
    close();
    const qint64 deadline = nowMs() + timeoutMs;
    const char *const keys[] = {"dbname", "fallback_application_name", nullptr};
    const char *const values[] = {conninfo.constData(), "quelvora", nullptr};
    // With expand_dbname set to 1, libpq reads the dbname value as the whole connection string;
    // the fallback application name applies only when that string names none.
    conn_ = PQconnectStartParams(keys, values, 1);
    if (!conn_) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    if (PQstatus(conn_) == CONNECTION_BAD) {
        *error = lastError(conn_);
        close();
        return false;
    }
    // Starting as WRITING follows libpq's connect procedure, in which the first wait is for the
    // socket to become writable.
    PostgresPollingStatusType st = PGRES_POLLING_WRITING;
    while (st != PGRES_POLLING_OK) {
        if (st == PGRES_POLLING_FAILED) {
            *error = lastError(conn_);
            close();
            return false;
        }
        if (!waitSocket(st == PGRES_POLLING_WRITING, deadline, cancel)) {
            *error = QStringLiteral("no answer from the server within %1 ms").arg(timeoutMs);
            close();
            return false;
        }
        st = PQconnectPoll(conn_);
    }
    // The server's notices ("already exists, skipping") are no one's business here.
    PQsetNoticeProcessor(conn_, [](void *, const char *) {}, nullptr);
    // Non-blocking mode keeps the send and flush calls from stalling on a slow server, so exec's
    // own deadline governs every wait.
    if (PQsetnonblocking(conn_, 1) != 0) {
        *error = lastError(conn_);
        close();
        return false;
    }
    return true;
}

PgResult PgLink::exec(const QByteArray &sql, const QVector<QByteArray> &params, int timeoutMs, QString *error,
                      const std::atomic<bool> *cancel)
{
    if (!conn_) {
        *error = QStringLiteral("not connected");
        return nullptr;
    }
    const qint64 deadline = nowMs() + timeoutMs;
    // The pointers point into params, which outlive the call; a null QByteArray becomes a null
    // pointer, which libpq sends as SQL NULL.
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const QByteArray &p : params)
        values.push_back(p.isNull() ? nullptr : p.constData());
    // Without parameters the simple protocol, which also takes several statements at once.
    const int sent = values.empty() ? PQsendQuery(conn_, sql.constData())
                                    : PQsendQueryParams(conn_, sql.constData(), static_cast<int>(values.size()), nullptr,
                                                        values.data(), nullptr, nullptr, 0);
    if (!sent) {
        *error = lastError(conn_);
        close();
        return nullptr;
    }
    auto fail = [&](const QString &why) {
        *error = why;
        close(); // a reply still on its way would be read as the next statement's
        return nullptr;
    };
    // PQflush returns 1 while output is still queued, so the loop waits for the socket to become
    // writable until PQflush reports 0.
    for (;;) {
        const int f = PQflush(conn_);
        if (f == 0)
            break;
        if (f < 0 || !waitSocket(true, deadline, cancel))
            return fail(f < 0 ? lastError(conn_) : QStringLiteral("no answer from the server within %1 ms").arg(timeoutMs));
    }
    PgResult last, failed;
    // PQgetResult is called until it returns null, so the connection is free for the next query.
    // Input is read whenever PQisBusy says the next result is still incomplete.
    for (;;) {
        while (PQisBusy(conn_)) {
            if (!waitSocket(false, deadline, cancel))
                return fail(QStringLiteral("no answer from the server within %1 ms").arg(timeoutMs));
            if (!PQconsumeInput(conn_))
                return fail(lastError(conn_));
        }
        PGresult *r = PQgetResult(conn_);
        if (!r)
            break;
        const ExecStatusType st = PQresultStatus(r);
        // The first failing result is kept for its message and later failures are freed. Of the
        // successes only the last is kept, so "CREATE ...; SELECT ..." returns the SELECT's rows.
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && !failed)
            failed.reset(r);
        else if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            last.reset(r);
        else
            PQclear(r);
    }
    if (failed) {
        *error = QString::fromUtf8(PQresultErrorMessage(failed.get())).trimmed();
        if (error->isEmpty())
            *error = lastError(conn_);
        // A statement error leaves the connection open for the next call; it is closed only when
        // libpq reports the connection itself broken.
        if (PQstatus(conn_) == CONNECTION_BAD)
            close();
        return nullptr;
    }
    // No result of either kind came back, which is treated as a failure of the connection and
    // closes it.
    if (!last)
        return fail(lastError(conn_));
    return last;
}

} // namespace qv
