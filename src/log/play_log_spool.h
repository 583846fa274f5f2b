#pragma once
// The local spool between the day file and the station's database: every line bound for
// the database is appended here first and stays until the database has committed it, so
// a database that is down, or a program that is killed, loses nothing.
//
// Threads: append() runs on the UI thread and costs one write() into the page cache (which
// a killed process cannot lose); the sender thread makes the file durable with
// syncToDisk() before it sends, reads batches with pending() and hands back what the
// database committed with delivered(). A short mutex guards the list in memory only; no
// disk wait happens under it except the append's own write.
//
// On disk, in the spool folder: "playlog.spool", one record per line, each opened by a
// newline and checked by a CRC (a record cut short by a power loss is skipped, and cannot
// glue itself onto the next one); "playlog.sent", the keys the database has taken. Both
// are emptied whenever nothing is waiting. The folder is locked, so two programs never
// share one spool.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>
#include <mutex>

namespace qv {

struct SpooledLine {
    QString key;        // unique per line, made when it is spooled
    qint64 seq = 0;     // the order the lines were written in, across runs
    QString studio;
    QDateTime written;  // the moment the day file got the line; its date names the day
    QString line;
};

class PlayLogSpool {
public:
    explicit PlayLogSpool(QString folder);
    ~PlayLogSpool();
    PlayLogSpool(const PlayLogSpool &) = delete;
    PlayLogSpool &operator=(const PlayLogSpool &) = delete;

    // Opens (creating the folder and files) and takes up what an earlier run left
    // waiting. False with a reason when the spool cannot be used.
    bool open(QString *error);

    // UI thread. Gives the line its key and sequence number and appends it. False when
    // the disk did not take it (the line then stays only in the day file).
    bool append(const QString &studio, const QDateTime &written, const QString &line);

    // Sender thread.
    bool syncToDisk();
    QVector<SpooledLine> pending(int max) const;
    void delivered(const QVector<SpooledLine> &lines);

    qsizetype waiting() const;
    // Records found damaged when opening.
    qsizetype damaged() const { return damaged_; }
    QString folder() const { return folder_; }

private:
    bool appendRecord(int fd, const QByteArray &bytes);
    void emptyFilesLocked();

    QString folder_;
    int spoolFd_ = -1, sentFd_ = -1, lockFd_ = -1;
    mutable std::mutex mutex_;
    std::deque<SpooledLine> waiting_;
    qint64 lastSeq_ = 0;
    qsizetype damaged_ = 0;
};

} // namespace qv
