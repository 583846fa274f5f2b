// What the players (and, when asked, the jingle pad) put on air goes out as now-playing:
// to a file and to the web stream's title, on the publisher's own thread.
#include "main_form.h"

#include "browser/media_probe.h"
#include "jingles/jingle_player.h"
#include "nowplaying/now_playing_publisher.h"

namespace qv {

NowPlayingSettings TMainForm::nowPlayingSettings() const
{
    NowPlayingSettings s;
    s.file = cfg.nowPlayingFile;
    s.templ = cfg.nowPlayingTemplate;
    s.jingles = cfg.nowPlayingJingles;
    s.icecast = {cfg.icecastHost, cfg.icecastPort, cfg.icecastMount, cfg.icecastUser, cfg.icecastPassword};
    return s;
}

void TMainForm::startNowPlaying()
{
    if (!nowPlaying_) {
        nowPlaying_ = new NowPlayingPublisher(this);
        nowPlaying_->readTags = [](const QString &path, QString &artist, QString &title) {
            const MediaFacts facts = probeMedia(path);
            artist = facts.artist;
            title = facts.title;
        };
        nowPlaying_->report = [this](const QString &text) {
            ctx_.dialogs.status(QStringLiteral("now-playing"), text, false);
        };
        for (Player *p : {player1_.get(), player2_.get()}) {
            p->wentOnAir = [this](Player &player, const QString &path) {
                NowPlayingItem item;
                item.path = path;
                item.caption = QString(player.display.title).trimmed();
                item.durationMs = player.dur();
                item.channel = player.traits.n;
                // The item waiting on the other player is what comes next.
                if (Player *o = player.other; o && o->holdsCart() && engine_->state(o->stream()) != StreamState::Playing)
                    item.next = QString(o->display.title).trimmed();
                nowPlaying_->publish(item);
            };
        }
        jinglePlayer_->wentOnAir = [this](int n) {
            NowPlayingItem item;
            item.path = jingleSet_->row(n).fullPath();
            item.caption = jingleSet_->button(n).caption;
            item.channel = 3;
            nowPlaying_->publish(item);
        };
    }
    nowPlaying_->configure(nowPlayingSettings());
}

} // namespace qv
