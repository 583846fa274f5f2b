#pragma once
// A video player that records what it is told and reports what a test makes it report.
#include "video/video_player.h"

#include <QStringList>
#include <QWidget>

namespace qv::test {

class FakeVideoPlayer : public IVideoPlayer {
public:
    bool isAvailable = true;
    QString error = QStringLiteral("The video library libmpv could not be loaded.");
    QStringList calls; // "open <path>", "pause", "resume", "toggle", "stop", "seek <us>", "volume <v>"
    QString filters;
    QList<QStringList> filterCommands;
    double ratio = 0;
    bool flip = false;

    bool available() const override { return isAvailable; }
    QString lastError() const override { return error; }
    QWidget *surface(QWidget *parent) override { return new QWidget(parent); }
    void setVideoFilters(const QString &chain) override { filters = chain; }
    void sendVideoFilterCommand(const QString &f, const QString &c, const QString &v) override { filterCommands.append({f, c, v}); }
    void open(const QString &path, bool paused) override { calls << QStringLiteral("open%1 %2").arg(paused ? " paused" : "", path); }
    void pause() override { calls << "pause"; }
    void resume() override { calls << "resume"; }
    void togglePause() override { calls << "toggle"; }
    void stop() override { calls << "stop"; }
    void seek(qint64 us) override { calls << QStringLiteral("seek %1").arg(us); }
    void setVolume(int v) override { calls << QStringLiteral("volume %1").arg(v); }
    void setAudioDevice(const QString &d) override { calls << QStringLiteral("audio-device ") + d; }
    void setAspectRatio(double r) override { ratio = r; }
    double aspectRatio() const override { return ratio; }
    void setVerticalFlip(bool on) override { flip = on; }
    bool verticalFlip() const override { return flip; }

    // The notifications, as the library would send them (copies: a handler may disconnect).
    void reportOpened(int w, int h, qint64 us)
    {
        if (auto f = events.opened)
            f(w, h, us);
    }
    void reportPosition(qint64 us)
    {
        if (auto f = events.position)
            f(us);
    }
    void reportEnd()
    {
        if (auto f = events.ended)
            f();
    }
    bool connected() const { return bool(events.opened) || bool(events.position) || bool(events.ended); }
};

} // namespace qv::test
