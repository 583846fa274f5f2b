/*
 * Runs file checks on one background thread, with three queues, a cache map and counters shared
 * under one mutex. The thread loads the cache, then takes paths in order. An urgent path, asked
 * for by waveform(), decodes at once. Any other path is first only opened, and if it opens it
 * moves to the decode queue. Each result is stored with the file's size and mtime and announced
 * through checked on the object's thread. Work is paced by thread CPU time, resting after each
 * slice unless urgent. The map is saved when dirty: at most once a minute during long runs,
 * whenever the queues empty, and at shutdown.
 */
#include "analysis/file_checker.h"

#include "analysis/analysis_pass.h"
#include "analysis/loudness_sink.h"

#include <QDateTime>
#include <QFile>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

namespace qv {

namespace {

// Work is measured in slices of this much CPU time, each followed by its share of rest.
constexpr qint64 kSliceNs = 20'000'000;
// Applies only while work is queued; an idle worker saves as soon as nothing is left.
constexpr auto kSaveEvery = std::chrono::seconds(60);

// CPU time of this thread alone, so time spent resting or blocked does not count as work.
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

void lowerOwnPriority()
{
    // Below every normal thread: the players' decoders and the interface always come first.
    sched_param none{};
    // Both results are ignored; a thread that cannot lower itself runs at its usual priority.
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

} // namespace

FileChecker::FileChecker(CheckerOptions options, QObject *parent) : QObject(parent), options_(std::move(options))
{
    // The worker runs from here until the destructor sets stop_ and joins it.
    worker_ = std::thread([this] { work(); });
}

FileChecker::~FileChecker()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker's wait predicate cannot miss it; notify_all also ends a
        // throttle rest.
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

bool FileChecker::statFile(const QString &path, FileKey &key)
{
    struct stat sb {};
    // Only regular files count; a missing path or a directory yields no key.
    if (::stat(QFile::encodeName(path).constData(), &sb) != 0 || !S_ISREG(sb.st_mode))
        return false;
    key.size = sb.st_size;
    // Modification time in whole milliseconds, the unit stored in the cache.
    key.mtimeMs = qint64(sb.st_mtim.tv_sec) * 1000 + sb.st_mtim.tv_nsec / 1'000'000;
    return true;
}

CacheEntry *FileChecker::freshEntry(const QString &path, const FileKey &key)
{
    const auto it = map_.find(path);
    // An entry counts only while both size and mtime match; a changed file gets none and is
    // checked again.
    if (it == map_.end() || it->size != key.size || it->mtimeMs != key.mtimeMs)
        return nullptr;
    return &*it;
}

void FileChecker::enqueue(const QString &path, bool urgent)
{
    // The caller holds mutex_. Each queue has a set beside it so a waiting path is not queued
    // twice. urgentWaiting_ is what running background decodes watch in order to yield.
    if (urgent) {
        if (urgentSet_.contains(path))
            return;
        urgentSet_.insert(path);
        urgent_.push_back(path);
        ++urgentWaiting_;
    } else {
        if (queued_.contains(path))
            return;
        queued_.insert(path);
        toOpen_.push_back(path);
    }
    wake_.notify_one();
}

FileVerdict FileChecker::look(const QString &path)
{
    FileKey key;
    if (path.isEmpty() || !statFile(path, key))
        return {};
    std::lock_guard lock(mutex_);
    if (CacheEntry *e = freshEntry(path, key)) {
        // Touching lastUsed keeps files that are still looked at from being trimmed first.
        e->lastUsed = nowSeconds();
        return e->verdict;
    }
    enqueue(path, false);
    return {};
}

std::shared_ptr<const Envelope> FileChecker::waveform(const QString &path)
{
    FileKey key;
    if (path.isEmpty() || !statFile(path, key))
        return {};
    std::lock_guard lock(mutex_);
    if (const CacheEntry *e = freshEntry(path, key))
        return e->envelope;
    // An uncached waveform is queued as urgent, so it is decoded ahead of background checks.
    enqueue(path, true);
    return {};
}

bool FileChecker::busy() const
{
    std::lock_guard lock(mutex_);
    // running_ covers a job taken off a queue but not yet finished, so busy stays true in between.
    return running_ > 0 || !urgent_.empty() || !toOpen_.empty() || !toDecode_.empty();
}

void FileChecker::work()
{
    // Named, so top -H and the benchmark can tell it from the players' threads.
    pthread_setname_np(pthread_self(), "qv-check");
    if (options_.idlePriority)
        lowerOwnPriority();
    lastCpuNs_ = threadCpuNs();
    if (!options_.cacheFile.isEmpty()) {
        CacheMap loaded;
        // Loaded entries go in only where the map has none, so results stored before the load
        // completed stay.
        const bool ok = loadCache(options_.cacheFile, loaded, options_.cacheBytes);
        std::lock_guard lock(mutex_);
        for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
            if (!map_.contains(it.key())) {
                mapBytes_ += it->bytes(it.key());
                map_.insert(it.key(), *it);
            }
        }
        // A cache that did not check out is written again from what is known, never read twice.
        if (!ok && QFile::exists(options_.cacheFile))
            dirty_ = true;
    }
    throttle(false);
    for (;;) {
        QString path;
        bool urgent = false, decode = false;
        {
            std::unique_lock lock(mutex_);
            // dirty_ also wakes the worker, so stored results get saved even with empty queues.
            wake_.wait(lock, [this] {
                return stop_ || !urgent_.empty() || !toOpen_.empty() || !toDecode_.empty() || dirty_;
            });
            if (stop_)
                break;
            // A long run of checks keeps its results now and then, not only at its end.
            const bool saveDue = dirty_ && std::chrono::steady_clock::now() - lastSave_ > kSaveEvery;
            // A due save goes ahead of queued work, so a long run does not keep results only in
            // memory.
            if (saveDue) {
                // path stays empty: the save below comes first
            } else if (!urgent_.empty()) {
                path = urgent_.front();
                urgent_.pop_front();
                --urgentWaiting_;
                // Urgent jobs skip the open-only step and decode straight away.
                urgent = decode = true;
            } else if (!toOpen_.empty()) {
                path = toOpen_.front();
                toOpen_.pop_front();
            } else if (!toDecode_.empty()) {
                path = toDecode_.front();
                toDecode_.pop_front();
                decode = true;
            }
            if (!path.isEmpty())
                ++running_;
        }
        if (path.isEmpty()) {
            // Reached for a due save and when dirty_ alone woke the thread; save clears dirty_, so
            // the next wait sleeps.
            save(); // nothing left to check: keep what was found
            continue;
        }
        process(path, urgent, decode);
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
    }
    // After stop, unsaved results are written before the thread ends.
    std::unique_lock lock(mutex_);
    const bool unsaved = dirty_;
    lock.unlock();
    if (unsaved)
        save();
}

void FileChecker::finishJob(const QString &path, bool urgent)
{
    std::lock_guard lock(mutex_);
    (urgent ? urgentSet_ : queued_).remove(path);
}

void FileChecker::process(const QString &path, bool urgent, bool decode)
{
    FileKey key;
    if (!statFile(path, key)) {
        finishJob(path, urgent);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Another job may have stored this path meanwhile; its result is announced without reading
        // the file again.
        if (freshEntry(path, key)) {
            (urgent ? urgentSet_ : queued_).remove(path);
            publish(path);
            return;
        }
    }
    const std::string file = QFile::encodeName(path).toStdString();
    if (!decode) {
        const PassOutcome opened = openOnly(file);
        throttle(false);
        if (opened.opened) {
            std::lock_guard lock(mutex_);
            // A file that opens goes to the back of the decode queue. Its queued_ marker stays, so
            // the path is not queued again meanwhile.
            toDecode_.push_back(path);
            return;
        }
        CacheEntry e;
        e.verdict.state = FileVerdict::State::Damaged;
        e.verdict.reason = opened.damage;
        store(path, key, std::move(e));
        finishJob(path, urgent);
        publish(path);
        return;
    }

    EnvelopeSink envelope;
    LoudnessSink loudness;
    bool preempted = false;
    // Fresh sinks for each job; the callback runs on this thread between blocks.
    const PassOutcome out = runPass(file, {&envelope, &loudness}, [&](std::int64_t) {
        if (stop_)
            return false;
        // A background decode gives way as soon as an urgent path waits.
        if (!urgent && urgentWaiting_ > 0) {
            preempted = true;
            return false;
        }
        throttle(urgent);
        return !stop_;
    });
    throttle(urgent);
    if (!out.finished) {
        if (preempted) {
            std::lock_guard lock(mutex_);
            // The preempted path goes back to the front and is decoded again from the start; its
            // queued_ marker stays.
            toDecode_.push_front(path);
            return;
        }
        // Abandoned because of stop: the job is dropped without a result.
        finishJob(path, urgent);
        return;
    }
    // The file may have changed while it was read: what was found then belongs to no state of it.
    FileKey after;
    if (!statFile(path, after) || after.size != key.size || after.mtimeMs != key.mtimeMs) {
        finishJob(path, urgent);
        std::lock_guard lock(mutex_);
        // Re-queued on its own queue, so the file is checked as it now stands.
        enqueue(path, urgent);
        return;
    }
    CacheEntry e;
    e.verdict.state = out.damage.isEmpty() ? FileVerdict::State::Good : FileVerdict::State::Damaged;
    e.verdict.reason = out.damage;
    e.verdict.decodedMs = out.decodedMs();
    // Envelope and loudness are kept only when some audio decoded.
    if (out.opened && out.decodedFrames > 0) {
        e.envelope = envelope.result();
        e.verdict.loudness = loudness.result();
    }
    store(path, key, std::move(e));
    finishJob(path, urgent);
    publish(path);
}

void FileChecker::store(const QString &path, const FileKey &key, CacheEntry entry)
{
    entry.size = key.size;
    entry.mtimeMs = key.mtimeMs;
    entry.lastUsed = nowSeconds();
    std::lock_guard lock(mutex_);
    // The replaced entry's size is subtracted, clamped so the unsigned total cannot go below zero.
    if (const auto it = map_.constFind(path); it != map_.cend())
        mapBytes_ -= std::min(mapBytes_, it->bytes(path));
    mapBytes_ += entry.bytes(path);
    map_.insert(path, std::move(entry));
    if (mapBytes_ > std::size_t(options_.cacheBytes)) {
        // After a trim the total is counted again from the remaining entries, since trimCache
        // returns no total.
        trimCache(map_, options_.cacheBytes);
        mapBytes_ = 0;
        for (auto it = map_.cbegin(); it != map_.cend(); ++it)
            mapBytes_ += it->bytes(it.key());
    }
    // Marked for saving only when there is a cache file to write.
    dirty_ = !options_.cacheFile.isEmpty();
}

void FileChecker::publish(const QString &path)
{
    // Queued to this object's thread, so checked is emitted there rather than on the worker.
    QMetaObject::invokeMethod(this, [this, path] { emit checked(path); }, Qt::QueuedConnection);
}

void FileChecker::throttle(bool urgent)
{
    const qint64 now = threadCpuNs();
    busyNs_ += now - lastCpuNs_;
    lastCpuNs_ = now;
    // Urgent work, or a share of 1 or more, never rests and starts a fresh slice.
    if (urgent || options_.cpuShare >= 1.0) {
        busyNs_ = 0;
        return;
    }
    if (busyNs_ < kSliceNs)
        return;
    // Rest is proportional: with cpuShare 0.25, a 20 ms slice is followed by 20 × (4 − 1) = 60 ms
    // of rest, so the thread uses a quarter of a core.
    const auto rest = std::chrono::nanoseconds(qint64(double(busyNs_) * (1.0 / options_.cpuShare - 1.0)));
    busyNs_ = 0;
    std::unique_lock lock(mutex_);
    // The rest ends early on stop or when an urgent path arrives.
    wake_.wait_for(lock, rest, [this] { return stop_ || urgentWaiting_ > 0; });
    // The CPU clock restarts after the rest so the wait is not counted as work.
    lastCpuNs_ = threadCpuNs();
}

void FileChecker::save()
{
    CacheMap copy;
    {
        std::lock_guard lock(mutex_);
        if (!dirty_ || options_.cacheFile.isEmpty()) {
            dirty_ = false;
            return;
        }
        // Copied under the lock and written outside it, so lookups are not held up by the write.
        copy = map_;
        dirty_ = false;
    }
    lastSave_ = std::chrono::steady_clock::now();
    // A cache that cannot be written costs a re-check at the next start, nothing more.
    saveCache(options_.cacheFile, std::move(copy), options_.cacheBytes);
    // The save's own CPU time counts toward the current slice.
    throttle(false);
}

} // namespace qv
