/*
 * Ties the spool and its sender together: start() opens the spool before any sender exists, add()
 * spools each line and wakes the sender, and stop() ends the thread.
 */
#include "play_log_database.h"

namespace qv {

// spool_ reads config_ after the move, which works because config_ is declared before spool_.
PlayLogDatabase::PlayLogDatabase(PlayLogDatabaseConfig config)
    : config_(std::move(config)), spool_(config_.spoolFolder)
{
}

PlayLogDatabase::~PlayLogDatabase()
{
    stop(0);
}

bool PlayLogDatabase::start(QString *error)
{
    if (sender_)
        return true;
    if (!spool_.open(error))
        return false;
    sender_ = std::make_unique<PlayLogSender>(spool_, config_.conninfo.toUtf8(), config_.timing);
    sender_->start();
    return true;
}

void PlayLogDatabase::add(const QString &line, const QDateTime &when)
{
    if (!sender_)
        return;
    if (spool_.append(config_.studio, when, line))
        sender_->wake();
}

PlayLogSenderStatus PlayLogDatabase::status() const
{
    if (!sender_)
        return {};
    return sender_->status();
}

void PlayLogDatabase::stop(int flushMs)
{
    if (sender_)
        sender_->stop(flushMs);
}

} // namespace qv
