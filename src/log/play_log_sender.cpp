#include "play_log_sender.h"

#include "pg_link.h"
#include "play_log_table.h"

#include <QElapsedTimer>

#include <libpq-fe.h>

namespace qv {

PlayLogSender::PlayLogSender(PlayLogSpool &spool, QByteArray conninfo, PlayLogSenderTiming timing)
    : spool_(spool), conninfo_(std::move(conninfo)), timing_(timing)
{
}

PlayLogSender::~PlayLogSender()
{
    stop(0);
}

void PlayLogSender::start()
{
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
}

void PlayLogSender::wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_one();
}

void PlayLogSender::stop(int flushMs)
{
    if (!thread_.joinable())
        return;
    if (flushMs > 0 && connected_.load()) {
        QElapsedTimer t;
        t.start();
        while (spool_.waiting() > 0 && connected_.load() && t.elapsed() < flushMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cancel_ = true;
    cv_.notify_one();
    thread_.join();
}

PlayLogSenderStatus PlayLogSender::status() const
{
    PlayLogSenderStatus s;
    s.connected = connected_.load();
    s.waiting = spool_.waiting();
    s.attempts = attempts_.load();
    s.rowsInserted = inserted_.load();
    s.rowsSkipped = skipped_.load();
    std::lock_guard lock(mutex_);
    s.lastError = lastError_;
    return s;
}

void PlayLogSender::setError(const QString &e)
{
    std::lock_guard lock(mutex_);
    lastError_ = e;
}

void PlayLogSender::pause(int ms)
{
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

void PlayLogSender::run()
{
    PgLink link;
    int retryMs = timing_.firstRetryMs;
    auto failed = [&](const QString &why) {
        connected_ = false;
        setError(why);
        pause(retryMs);
        retryMs = std::min(retryMs * 2, timing_.maxRetryMs);
    };
    while (!stopping_.load()) {
        QString error;
        if (spool_.waiting() == 0 && link.isOpen()) {
            bool woken;
            {
                std::unique_lock lock(mutex_);
                woken = cv_.wait_for(lock, std::chrono::milliseconds(timing_.idleCheckMs),
                                     [this] { return woken_ || stopping_.load(); });
                woken_ = false;
            }
            // While nothing is sent, a look now and then keeps the top bar honest about
            // a server that went away.
            if (!woken && !link.exec("SELECT 1", timing_.statementTimeoutMs, &error, &cancel_)) {
                link.close();
                failed(error);
            }
            continue;
        }
        if (!link.isOpen()) {
            // Connected even with nothing waiting, so the top bar can tell the operator
            // the database is reachable before the first line.
            if (!link.connect(conninfo_, timing_.connectTimeoutMs, &error, &cancel_) ||
                !link.exec(playLogSchemaSql(), timing_.statementTimeoutMs, &error, &cancel_)) {
                link.close();
                failed(error);
                continue;
            }
            connected_ = true;
            setError({});
            retryMs = timing_.firstRetryMs;
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            woken_ = false;
        }
        const QVector<SpooledLine> batch = spool_.pending(timing_.batchLines);
        if (batch.isEmpty())
            continue;
        // What is sent is on the disk first, whatever happens to the program meanwhile.
        spool_.syncToDisk();
        QVector<QByteArray> params;
        params.reserve(batch.size() * kPlayLogColumns);
        for (const SpooledLine &l : batch)
            appendPlayLogInsertParams(l, params);
        ++attempts_;
        PgResult r = link.exec(playLogInsertSql(static_cast<int>(batch.size())), params, timing_.statementTimeoutMs,
                               &error, &cancel_);
        if (!r) {
            // A lost connection or a refusal: the lines stay and go again after the pause;
            // if the commit did happen, the resend is skipped row by row.
            link.close();
            failed(error);
            continue;
        }
        const qint64 took = QByteArray(PQcmdTuples(r.get())).toLongLong();
        inserted_ += took;
        skipped_ += batch.size() - took;
        spool_.delivered(batch);
        retryMs = timing_.firstRetryMs;
    }
    connected_ = false;
}

} // namespace qv
