#pragma once
// Checks the audio files the wall, the jingle pad and the players hold, one after another
// on a thread of its own at the lowest priority and within a small share of one core, so
// a show never feels it: each file is opened first (a file that does not open is known
// at once), then decoded from start to end for its verdict, its waveform and its loudness.
// Results are kept beside the settings. Asking never waits: it says what is known and
// queues the rest.
#include "analysis/analysis_cache.h"
#include "core/file_verdict.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace qv {

struct CheckerOptions {
    QString cacheFile;      // empty: nothing is kept on disk
    double cpuShare = 0.04; // of one core, while checks run; 1 = as fast as the thread gets
    qint64 cacheBytes = 16 << 20;
    bool idlePriority = true;
};

class FileChecker : public QObject {
    Q_OBJECT
public:
    explicit FileChecker(CheckerOptions options, QObject *parent = nullptr);
    ~FileChecker() override;
    FileChecker(const FileChecker &) = delete;
    FileChecker &operator=(const FileChecker &) = delete;

    // What is known of the file as it is on disk now. Unknown for a file that is not there
    // (the missing mark says that); for one not checked in its present state, a check is
    // queued behind the others.
    FileVerdict look(const QString &path);
    // The file's waveform, or null while it is not known; a file asked for here (one a
    // player holds) goes before every other check and runs at full speed.
    std::shared_ptr<const Envelope> waveform(const QString &path);

    // Checks queued or running.
    bool busy() const;

signals:
    // A check of `path` ended (or was found done already); look() says what it found.
    void checked(const QString &path);

private:
    struct FileKey {
        qint64 size = -1;
        qint64 mtimeMs = 0;
    };
    static bool statFile(const QString &path, FileKey &key);
    CacheEntry *freshEntry(const QString &path, const FileKey &key); // under mutex_
    void enqueue(const QString &path, bool urgent);                              // under mutex_
    void work();
    void process(const QString &path, bool urgent, bool decode);
    void store(const QString &path, const FileKey &key, CacheEntry entry);
    void publish(const QString &path);
    void finishJob(const QString &path, bool urgent);
    void throttle(bool urgent);
    void save();

    const CheckerOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    CacheMap map_;
    std::size_t mapBytes_ = 0;
    bool dirty_ = false;
    std::deque<QString> urgent_, toOpen_, toDecode_;
    QSet<QString> queued_, urgentSet_;
    int running_ = 0;
    std::atomic<int> urgentWaiting_{0};
    std::atomic<bool> stop_{false};
    qint64 busyNs_ = 0;
    qint64 lastCpuNs_ = 0;
    std::chrono::steady_clock::time_point lastSave_ = std::chrono::steady_clock::now();
    std::thread worker_;
};

} // namespace qv
