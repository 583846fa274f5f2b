#pragma once
// Publishes what goes on air to the world outside the studio: a text file the station's
// screens or RDS encoder read, and the title of the web stream on an Icecast server. All of
// it happens on a thread of its own: a slow disk or a dead server never holds up anything
// on air. Only the newest item is kept while one is being sent, so a burst of starts ends
// with the right title, not a queue of stale ones.
#include "nowplaying/icecast_title.h"
#include "nowplaying/now_playing_text.h"

#include <QObject>
#include <QSet>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace qv {

struct NowPlayingSettings {
    QString file;            // empty: no file
    QString templ;           // empty: the default
    bool jingles = false;    // jingles are published too
    IcecastTarget icecast;   // not configured: no stream title
    int timeoutMs = 3000;

    bool any() const { return !file.trimmed().isEmpty() || icecast.configured(); }
};

class NowPlayingPublisher : public QObject {
    Q_OBJECT
public:
    explicit NowPlayingPublisher(QObject *parent = nullptr);
    ~NowPlayingPublisher() override;
    NowPlayingPublisher(const NowPlayingPublisher &) = delete;
    NowPlayingPublisher &operator=(const NowPlayingPublisher &) = delete;

    // Called on the publishing thread to fill an item's artist and title from its file.
    std::function<void(const QString &path, QString &artist, QString &title)> readTags;
    // A failure, said once for each kind until that target works again (window thread).
    std::function<void(const QString &text)> report;

    void configure(const NowPlayingSettings &settings);
    // Returns at once; the item is published on the publishing thread.
    void publish(const NowPlayingItem &item);

signals:
    // After an item went out (or failed to): the line that was published.
    void published(const QString &text);

private:
    enum Kind { FileWrite = 1, IcecastBase = 16 };
    struct Outcome {
        QString text;
        QString fileError;
        IcecastOutcome icecast;
        bool icecastTried = false;
        bool fileTried = false;
    };
    void work();
    Outcome send(NowPlayingItem item, const NowPlayingSettings &settings);
    void settle(const Outcome &outcome); // window thread

    NowPlayingSettings settings_;
    QSet<int> reported_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::pair<NowPlayingItem, NowPlayingSettings>> pending_;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace qv
