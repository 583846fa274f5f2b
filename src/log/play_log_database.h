#pragma once
// The play log's copy in the station's database: the spool and its sender under one
// name, fed by the play log after each line has gone into the day file.
#include "play_log_sender.h"
#include "play_log_spool.h"

#include <QString>
#include <memory>

namespace qv {

struct PlayLogDatabaseConfig {
    QString conninfo;    // a libpq connection string; the password comes from .pgpass / PGPASSFILE
    QString studio;      // the name this studio's rows carry
    QString spoolFolder; // on a local disk
    PlayLogSenderTiming timing;
};

class PlayLogDatabase {
public:
    explicit PlayLogDatabase(PlayLogDatabaseConfig config);
    ~PlayLogDatabase();

    // Opens the spool (taking up what an earlier run left) and starts sending. False with
    // a reason when the spool cannot be used; nothing is sent then.
    bool start(QString *error);
    // UI thread: the line the day file just got, and the moment it was written.
    void add(const QString &line, const QDateTime &when);
    PlayLogSenderStatus status() const;
    void stop(int flushMs);

private:
    PlayLogDatabaseConfig config_;
    PlayLogSpool spool_;
    std::unique_ptr<PlayLogSender> sender_;
};

} // namespace qv
