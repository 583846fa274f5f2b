#pragma once
// One connection to PostgreSQL through libpq, where every wait has a time limit and can
// be called off: a server that is down, hangs or drops the line never holds the caller
// longer than it asked for. Not for the UI thread (a host name's lookup can still wait).
#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

struct pg_conn;
struct pg_result;

namespace qv {

struct PgResultFree {
    void operator()(pg_result *r) const;
};
using PgResult = std::unique_ptr<pg_result, PgResultFree>;

// A connection string as it may be shown or logged: any password taken out.
QString conninfoForDisplay(const QString &conninfo);

class PgLink {
public:
    PgLink() = default;
    ~PgLink();
    PgLink(const PgLink &) = delete;
    PgLink &operator=(const PgLink &) = delete;

    // `cancel`, when given, is looked at while waiting; setting it ends the wait as a failure.
    bool connect(const QByteArray &conninfo, int timeoutMs, QString *error, const std::atomic<bool> *cancel = nullptr);
    bool isOpen() const { return conn_ != nullptr; }
    void close();

    // One statement with text parameters (a null QByteArray is SQL NULL). Null on failure
    // (with the reason); a failure that leaves the connection unusable also closes it.
    PgResult exec(const QByteArray &sql, const QVector<QByteArray> &params, int timeoutMs, QString *error,
                  const std::atomic<bool> *cancel = nullptr);
    PgResult exec(const QByteArray &sql, int timeoutMs, QString *error, const std::atomic<bool> *cancel = nullptr)
    {
        return exec(sql, {}, timeoutMs, error, cancel);
    }

private:
    bool connectTo(const QByteArray &conninfo, int timeoutMs, QString *error, const std::atomic<bool> *cancel);
    // Waits until the socket is readable (or writable); false on time-out or cancel.
    bool waitSocket(bool forWrite, qint64 deadlineMs, const std::atomic<bool> *cancel) const;

    pg_conn *conn_ = nullptr;
};

} // namespace qv
