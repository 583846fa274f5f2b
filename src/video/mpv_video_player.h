#pragma once
// The video player on libmpv: decoding, A/V sync and scaling are the library's; the
// pictures are drawn through its render API into an OpenGL widget, which works on X11
// and Wayland alike.
#include "video_player.h"

#include <QObject>
#include <QOpenGLWidget>
#include <QPointer>

struct mpv_handle;
struct mpv_render_context;

namespace qv {

class MpvVideoPlayer;

class MpvSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    MpvSurface(MpvVideoPlayer &player, QWidget *parent);
    ~MpvSurface() override;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    MpvVideoPlayer &player_;
};

class MpvVideoPlayer : public QObject, public IVideoPlayer {
    Q_OBJECT
public:
    MpvVideoPlayer();
    ~MpvVideoPlayer() override;

    bool available() const override;
    QString lastError() const override;
    QWidget *surface(QWidget *parent) override;
    void setVideoFilters(const QString &chain) override;
    void sendVideoFilterCommand(const QString &filter, const QString &command, const QString &value) override;
    void open(const QString &path, bool paused) override;
    void pause() override;
    void resume() override;
    void togglePause() override;
    void stop() override;
    void seek(qint64 positionUs) override;
    void setVolume(int volume0to100) override;
    void setAudioDevice(const QString &device) override;
    void setAspectRatio(double ratio) override;
    double aspectRatio() const override { return aspect_; }
    void setVerticalFlip(bool on) override;
    bool verticalFlip() const override { return flip_; }

private:
    friend class MpvSurface;
    bool ensureCore();
    void attachRenderer(); // with the surface's GL context current
    void detachRenderer();
    void render(int fbo, int width, int height);
    void loadPending();
    void drainEvents();
    void tryReportOpened();
    void setFlag(const char *name, bool on);
    void command(std::initializer_list<QByteArray> args);

    mpv_handle *mpv_ = nullptr;
    mpv_render_context *render_ = nullptr;
    QPointer<MpvSurface> surface_;
    QString error_; // why the player cannot work, once the library has loaded
    QString filters_;
    QString pendingPath_;
    bool pendingPaused_ = false;
    bool awaitingOpened_ = false;
    bool fileLoaded_ = false;
    bool flip_ = false;
    double aspect_ = 0;
};

} // namespace qv
