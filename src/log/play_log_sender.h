#pragma once
// Sends the spooled play-log lines to the station's database on a thread of its own. A
// database that is down, slow or refusing is tried again with a growing pause; each batch
// is one INSERT that skips lines already stored, so a batch sent again after its commit
// acknowledgement was lost adds nothing. Lines leave the spool only after the commit.
#include "play_log_spool.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv {

struct PlayLogSenderTiming {
    int connectTimeoutMs = 5000;
    int statementTimeoutMs = 10000;
    int firstRetryMs = 500;  // doubled after every failure...
    int maxRetryMs = 30000;  // ...up to this
    int batchLines = 500;
    int idleCheckMs = 15000; // how often an idle connection is looked at
};

struct PlayLogSenderStatus {
    bool connected = false;
    qsizetype waiting = 0;
    QString lastError;        // no password in it
    qint64 attempts = 0;      // batches tried
    qint64 rowsInserted = 0;  // rows the database took
    qint64 rowsSkipped = 0;   // rows it already had (a resend)
};

class PlayLogSender {
public:
    PlayLogSender(PlayLogSpool &spool, QByteArray conninfo, PlayLogSenderTiming timing = {});
    ~PlayLogSender(); // stop(0)

    void start();
    // A new line waits (UI thread; never blocks on the database).
    void wake();
    // Ends the thread. With a connection up, first gives it up to `flushMs` to deliver what
    // waits; whatever is left stays in the spool for the next start.
    void stop(int flushMs);

    PlayLogSenderStatus status() const;

private:
    void run();
    bool sendBatch();
    void setError(const QString &e);
    // Waits up to `ms` or until stopped; wakes do not shorten it.
    void pause(int ms);

    PlayLogSpool &spool_;
    QByteArray conninfo_;
    PlayLogSenderTiming timing_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    std::atomic<bool> stopping_{false}, cancel_{false};
    std::atomic<bool> connected_{false};
    std::atomic<qint64> attempts_{0}, inserted_{0}, skipped_{0};
    QString lastError_;
};

} // namespace qv
