/*
 * Hands each item from the calling thread to one worker thread, which renders its line, rewrites
 * the now-playing file and sends the Icecast title, then queues the outcome back to this object's
 * thread. The worker takes the single pending slot under the mutex and does the slow work outside
 * the lock. settle keeps reported_, so each failure kind is said once until that target works
 * again.
 */
#include "nowplaying/now_playing_publisher.h"

#include "core/file_replace.h"

#include <QMetaObject>

namespace qv {

// worker_ is declared last, so mutex_, wake_, pending_ and stop_ are already built when work()
// first runs.
NowPlayingPublisher::NowPlayingPublisher(QObject *parent) : QObject(parent), worker_([this] { work(); }) {}

NowPlayingPublisher::~NowPlayingPublisher()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // join waits for any send in progress, which can take up to its timeout.
    wake_.notify_all();
    worker_.join();
}

void NowPlayingPublisher::configure(const NowPlayingSettings &settings)
{
    settings_ = settings;
    reported_.clear(); // new settings: their failures are worth saying again
}

void NowPlayingPublisher::publish(const NowPlayingItem &item)
{
    // Channel 3 is the jingle pad.
    if (!settings_.any() || (item.channel == 3 && !settings_.jingles))
        return;
    {
        std::lock_guard lock(mutex_);
        // Settings are copied with the item, so a later configure does not change a job already
        // queued.
        pending_.emplace(item, settings_);
    }
    wake_.notify_one();
}

void NowPlayingPublisher::work()
{
    for (;;) {
        std::pair<NowPlayingItem, NowPlayingSettings> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || pending_; });
            // stop_ is checked first, so an item still pending at shutdown is dropped.
            if (stop_)
                return;
            job = std::move(*pending_);
            pending_.reset();
        }
        const Outcome outcome = send(std::move(job.first), job.second);
        // The outcome is copied into the queued call, so settle and report run on this object's
        // thread, not the worker's.
        QMetaObject::invokeMethod(this, [this, outcome] { settle(outcome); }, Qt::QueuedConnection);
    }
}

NowPlayingPublisher::Outcome NowPlayingPublisher::send(NowPlayingItem item, const NowPlayingSettings &settings)
{
    Outcome out;
    // Tags are read only when both artist and title are empty.
    if (readTags && !item.path.isEmpty() && item.artist.isEmpty() && item.title.isEmpty())
        readTags(item.path, item.artist, item.title);
    out.text = renderNowPlaying(settings.templ, item);
    if (!settings.file.trimmed().isEmpty()) {
        out.fileTried = true;
        // Replaced whole: a reader never sees half a title.
        const ReplaceResult r = replaceFile(settings.file.trimmed(), out.text.toUtf8() + '\n');
        if (!r.ok)
            out.fileError = r.error;
    }
    if (settings.icecast.configured()) {
        out.icecastTried = true;
        out.icecast = sendIcecastTitle(settings.icecast, out.text, settings.timeoutMs);
    }
    return out;
}

void NowPlayingPublisher::settle(const Outcome &outcome)
{
    const auto said = [this](int kind, const QString &text) {
        if (reported_.contains(kind))
            return;
        reported_.insert(kind);
        if (report)
            report(text);
    };
    if (outcome.fileTried) {
        if (outcome.fileError.isEmpty())
            reported_.remove(FileWrite);
        else
            said(FileWrite, QStringLiteral("The now-playing file cannot be written: ") + outcome.fileError);
    }
    if (outcome.icecastTried) {
        if (outcome.icecast.failure == IcecastFailure::None) {
            // Success clears every Icecast kind, IcecastBase+0 to IcecastBase+4 (Rejected), so the
            // next failure of any kind is said again.
            for (int k = IcecastBase; k <= IcecastBase + int(IcecastFailure::Rejected); ++k)
                reported_.remove(k);
        } else {
            said(IcecastBase + int(outcome.icecast.failure), outcome.icecast.detail);
        }
    }
    emit published(outcome.text);
}

} // namespace qv
