/*
 * Drives libmpv for video carts: one mpv core is made on first need with fixed options, and its
 * pictures are drawn through a render context bound to MpvSurface's OpenGL context. open() keeps
 * the path pending until that render context exists, or until three seconds pass. loadPending()
 * then applies the filter chain and the pause state and issues loadfile. libmpv's wakeup callback
 * queues drainEvents() onto this object's thread, which turns file-loaded, reconfig, end-file and
 * property-change events into the opened, position and ended notifications. fileLoaded_ and
 * awaitingOpened_ gate seeks, filter commands and reports between a stop or a new open and the
 * next file-loaded event.
 */
#include "mpv_video_player.h"

#include "mpv_library.h"

#include <mpv/render_gl.h>

#include <QFileInfo>
#include <QOpenGLContext>
#include <QThreadPool>
#include <QTimer>
#include <clocale>

namespace qv {

namespace {

// Reply ids given to observe_property; drainEvents tells the two property changes apart by
// reply_userdata.
enum ObservedProperty : uint64_t { kTimePos = 1, kEofReached = 2 };

// Resolves GL functions for libmpv through whichever Qt context is current, which is why
// attachRenderer and render must run with the surface's context current; with none current it
// returns null.
void *glProcAddress(void *, const char *name)
{
    QOpenGLContext *ctx = QOpenGLContext::currentContext();
    return ctx ? reinterpret_cast<void *>(ctx->getProcAddress(name)) : nullptr;
}

// The label the filter chain is given, so commands can reach it: the first filter's name.
QString chainLabel(const QString &chain)
{
    // Everything before the first '=', trimmed: "hue=b=0:s=1:h=0" gives "hue". A chain without '='
    // is returned whole, and an empty chain gives an empty label.
    return chain.section(u'=', 0, 0).trimmed();
}

} // namespace

MpvSurface::MpvSurface(MpvVideoPlayer &player, QWidget *parent) : QOpenGLWidget(parent), player_(player)
{
    setObjectName(QStringLiteral("video_surface"));
    setAccessibleName(QStringLiteral("Video picture"));
    // Clicks belong to the screen window around it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The render context has to be freed while this widget's GL context is current, before the context
// goes away. This calls into the player, so the player must still be alive whenever the surface is
// destroyed.
MpvSurface::~MpvSurface()
{
    makeCurrent();
    player_.detachRenderer();
    doneCurrent();
}

void MpvSurface::initializeGL()
{
    // Qt calls this once the widget's context exists and is current. attachRenderer starts the
    // core if needed and then loads whatever open() left pending.
    player_.attachRenderer();
}

void MpvSurface::paintGL()
{
    // width() and height() are in device-independent pixels; scaling gives the framebuffer's real
    // size, e.g. 640x360 at a ratio of 1.5 gives 960x540, with int() truncating.
    const qreal dpr = devicePixelRatioF();
    // A QOpenGLWidget draws into its own framebuffer object rather than framebuffer 0, so its id
    // is passed on every paint.
    player_.render(int(defaultFramebufferObject()), int(width() * dpr), int(height() * dpr));
}

MpvVideoPlayer::MpvVideoPlayer()
{
    // Loading libmpv takes a noticeable part of a second: it is done beside the start-up,
    // and the first video waits for it only if it comes sooner.
    QThreadPool::globalInstance()->start([] { MpvLibrary::instance(); });
}

MpvVideoPlayer::~MpvVideoPlayer()
{
    // surface_ is a QPointer and reads null once the widget is gone, in which case its own
    // destructor has already freed the render context.
    if (surface_) {
        surface_->makeCurrent();
        detachRenderer();
        surface_->doneCurrent();
    }
    // The core is destroyed only after its render context, which depends on it, has been freed
    // above.
    if (mpv_)
        MpvLibrary::instance().terminate_destroy(mpv_);
}

bool MpvVideoPlayer::available() const
{
    // Also true before any core start has been tried, since error_ is empty until a start fails.
    return MpvLibrary::instance().loaded && error_.isEmpty();
}

QString MpvVideoPlayer::lastError() const
{
    const MpvLibrary &lib = MpvLibrary::instance();
    // Until the library loads, its own error explains why; afterwards the player's error_, which
    // is empty unless a start failed.
    return lib.loaded ? error_ : lib.error;
}

bool MpvVideoPlayer::ensureCore()
{
    // The core is made once; a failed attempt leaves mpv_ null, so the next call tries again.
    if (mpv_)
        return true;
    const MpvLibrary &lib = MpvLibrary::instance();
    if (!lib.loaded)
        return false;
    // libmpv refuses to start unless numbers are read the C way.
    std::setlocale(LC_NUMERIC, "C");
    mpv_ = lib.create();
    if (!mpv_) {
        error_ = QStringLiteral("The video library libmpv could not be started.");
        return false;
    }
    // Options set before initialize. vo=libmpv sends pictures only to the render API, and
    // keep-open stops a file from closing at its end. Image-display-duration=inf holds a still
    // picture. The input options and osc=no leave keys and on-screen controls to the window. Each
    // option's result is ignored.
    for (const auto &[k, v] : {std::pair{"vo", "libmpv"}, {"hwdec", "auto-safe"}, {"keep-open", "yes"},
                               {"image-display-duration", "inf"}, {"input-default-bindings", "no"},
                               {"input-vo-keyboard", "no"}, {"osc", "no"}, {"idle", "yes"}, {"terminal", "no"}})
        lib.set_option_string(mpv_, k, v);
    // On failure the half-made handle is destroyed and mpv_ reset, so a later call starts afresh.
    if (const int rc = lib.initialize(mpv_); rc < 0) {
        error_ = QStringLiteral("The video library libmpv could not be started: ") + QString::fromUtf8(lib.error_string(rc));
        lib.terminate_destroy(mpv_);
        mpv_ = nullptr;
        return false;
    }
    // Changes arrive as MPV_EVENT_PROPERTY_CHANGE carrying these reply ids and formats.
    lib.observe_property(mpv_, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    lib.observe_property(mpv_, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    // libmpv may call this from its own thread; it does no mpv work there and only queues
    // drainEvents onto this object's thread.
    lib.set_wakeup_callback(
        mpv_,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<MpvVideoPlayer *>(self), &MpvVideoPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
    return true;
}

QWidget *MpvVideoPlayer::surface(QWidget *parent)
{
    // Made on the first call only; later calls return the same widget and ignore parent.
    if (!surface_)
        surface_ = new MpvSurface(*this, parent);
    return surface_;
}

void MpvVideoPlayer::attachRenderer()
{
    // An existing render context is kept; without a core there is nothing to attach to.
    if (render_ || !ensureCore())
        return;
    const MpvLibrary &lib = MpvLibrary::instance();
    // The second field is the context pointer handed back to glProcAddress as its unused first
    // argument.
    mpv_opengl_init_params gl{glProcAddress, nullptr};
    // libmpv reads the list up to the MPV_RENDER_PARAM_INVALID entry.
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (const int rc = lib.render_context_create(&render_, mpv_, params); rc < 0) {
        error_ = QStringLiteral("The video library could not draw into the window: ") + QString::fromUtf8(lib.error_string(rc));
        // Kept null so render() and detachRenderer() do nothing, and a later initializeGL can try
        // again.
        render_ = nullptr;
        return;
    }
    // libmpv signals a new frame, possibly from another thread. The queued lambda asks the widget
    // to repaint, which reaches paintGL and render(). The surface_ check covers a widget destroyed
    // in the meantime.
    lib.render_context_set_update_callback(
        render_,
        [](void *self) {
            auto *p = static_cast<MpvVideoPlayer *>(self);
            QMetaObject::invokeMethod(
                p, [p] { if (p->surface_) p->surface_->update(); }, Qt::QueuedConnection);
        },
        this);
    // A file that open() stored while no context existed starts now.
    loadPending();
}

void MpvVideoPlayer::detachRenderer()
{
    if (!render_)
        return;
    // Called with the surface's context current, from both destructors.
    MpvLibrary::instance().render_context_free(render_);
    render_ = nullptr;
}

void MpvVideoPlayer::render(int fbo, int width, int height)
{
    if (!render_)
        return;
    // An internal format of 0 lets libmpv pick the framebuffer's format.
    mpv_opengl_fbo target{fbo, width, height, 0};
    // A framebuffer's rows run bottom-up; not flipping them is the vertical flip.
    int flipY = flip_ ? 0 : 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    MpvLibrary::instance().render_context_render(render_, params);
}

void MpvVideoPlayer::command(std::initializer_list<QByteArray> args)
{
    if (!mpv_)
        return;
    // libmpv takes a null-terminated array of C strings; the pointers point into args, which live
    // until this call returns.
    std::vector<const char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(a.constData());
    argv.push_back(nullptr);
    MpvLibrary::instance().command(mpv_, argv.data());
}

void MpvVideoPlayer::setFlag(const char *name, bool on)
{
    if (!mpv_)
        return;
    // MPV_FORMAT_FLAG is read from an int holding 1 or 0.
    int flag = on ? 1 : 0;
    MpvLibrary::instance().set_property(mpv_, name, MPV_FORMAT_FLAG, &flag);
}

void MpvVideoPlayer::setVideoFilters(const QString &chain)
{
    // Only stored; the chain reaches libmpv at the next loadPending.
    filters_ = chain;
}

void MpvVideoPlayer::sendVideoFilterCommand(const QString &filter, const QString &cmd, const QString &value)
{
    // Dropped until the file has loaded. filter must be the chain's label from loadPending, e.g.
    // "hue" for a chain starting "hue=".
    if (fileLoaded_)
        command({"vf-command", filter.toUtf8(), cmd.toUtf8(), value.toUtf8()});
}

void MpvVideoPlayer::open(const QString &path, bool paused)
{
    if (!ensureCore()) {
        // Nothing can show it; the window hears of an end so the channel is handed back.
        if (auto ended = events.ended)
            ended();
        return;
    }
    // The library opens a FIFO or a device and waits on it for ever, out of our reach: such a
    // path ends at once, as a file that could not be played.
    if (!QFileInfo(path).isFile()) {
        // Also drops an earlier pending path and halts whatever was playing.
        stop();
        QMetaObject::invokeMethod(
            this, [this] { if (auto ended = events.ended) ended(); }, Qt::QueuedConnection);
        return;
    }
    pendingPath_ = path;
    pendingPaused_ = paused;
    // The first frame needs somewhere to go: until the surface has a GL context the file
    // waits, but not for ever: without one it plays blind and still reaches its end.
    if (render_) {
        loadPending();
    } else {
        // Comparing with path makes a later open or stop, which replaces or clears pendingPath_,
        // cancel this fallback; after 3000 ms the file loads without a render context.
        QTimer::singleShot(3000, this, [this, path] {
            if (pendingPath_ == path)
                loadPending();
        });
    }
}

void MpvVideoPlayer::loadPending()
{
    // Nothing to do if no path is pending (already loaded, or stopped) or no core exists.
    if (pendingPath_.isEmpty() || !mpv_)
        return;
    const MpvLibrary &lib = MpvLibrary::instance();
    const QString label = chainLabel(filters_);
    // "hue=b=0:s=1:h=0" becomes "@hue:lavfi=[hue=b=0:s=1:h=0]"; the @label is the name vf-command
    // addresses. An empty chain sets an empty vf, dropping the previous file's filters.
    const QByteArray vf = filters_.isEmpty() ? QByteArray()
                                             : (QStringLiteral("@") + label + QStringLiteral(":lavfi=[") + filters_ + u']').toUtf8();
    lib.set_property_string(mpv_, "vf", vf.constData());
    // Set before loadfile, so a file opened paused does not start moving first.
    setFlag("pause", pendingPaused_);
    // Seeks, filter commands and position reports wait for this file's MPV_EVENT_FILE_LOADED.
    fileLoaded_ = false;
    awaitingOpened_ = false;
    // "replace" drops the current file; its end comes with a reason other than EOF or error, which
    // drainEvents does not report as ended.
    command({"loadfile", pendingPath_.toUtf8(), "replace"});
    pendingPath_.clear();
}

void MpvVideoPlayer::pause()
{
    setFlag("pause", true);
}

void MpvVideoPlayer::resume()
{
    setFlag("pause", false);
}

void MpvVideoPlayer::togglePause()
{
    // Flips whatever pause state libmpv holds, including one set by open().
    command({"cycle", "pause"});
}

void MpvVideoPlayer::stop()
{
    pendingPath_.clear();
    fileLoaded_ = false;
    awaitingOpened_ = false;
    // The resulting end event carries the stop reason, which drainEvents does not report as ended.
    command({"stop"});
}

void MpvVideoPlayer::seek(qint64 positionUs)
{
    // Microseconds to seconds with six decimals: 2500000 becomes "2.500000". absolute+exact goes
    // to that precise time rather than a nearby keyframe.
    if (fileLoaded_)
        command({"seek", QByteArray::number(double(positionUs) / 1e6, 'f', 6), "absolute+exact"});
}

void MpvVideoPlayer::setVolume(int volume0to100)
{
    if (!ensureCore())
        return;
    // Clamped, e.g. 150 becomes 100 and -5 becomes 0; mpv's volume property is a double.
    double v = qBound(0, volume0to100, 100);
    MpvLibrary::instance().set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &v);
}

void MpvVideoPlayer::setAudioDevice(const QString &device)
{
    if (!ensureCore())
        return;
    MpvLibrary::instance().set_property_string(mpv_, "audio-device", device.toUtf8().constData());
}

void MpvVideoPlayer::setAspectRatio(double ratio)
{
    // Stored first so aspectRatio() reports it even if no core can start.
    aspect_ = ratio;
    if (!ensureCore())
        return;
    const MpvLibrary &lib = MpvLibrary::instance();
    // -1 turns keepaspect off to stretch. A positive ratio is forced, e.g. 1.333 becomes
    // "1.333000". Anything else, such as 0, passes "-1" and keeps the file's own ratio.
    lib.set_property_string(mpv_, "keepaspect", ratio == -1 ? "no" : "yes");
    lib.set_property_string(mpv_, "video-aspect-override",
                            ratio > 0 ? QByteArray::number(ratio, 'f', 6).constData() : "-1");
}

void MpvVideoPlayer::setVerticalFlip(bool on)
{
    flip_ = on;
    // Only a repaint is needed; render() reads flip_ each frame.
    if (surface_)
        surface_->update();
}

void MpvVideoPlayer::tryReportOpened()
{
    const MpvLibrary &lib = MpvLibrary::instance();
    // Zeros stay if a get_property fails, so an unknown size reads as 0.
    int64_t w = 0, h = 0;
    double duration = 0;
    lib.get_property(mpv_, "width", MPV_FORMAT_INT64, &w);
    lib.get_property(mpv_, "height", MPV_FORMAT_INT64, &h);
    // A file without pictures reports no size; one with pictures only once the first is decoded.
    char *vid = nullptr;
    lib.get_property(mpv_, "vid", MPV_FORMAT_STRING, &vid);
    // vid reads "no" when no video track is selected; the string is allocated by libmpv and
    // released with its free.
    const bool hasVideo = vid && QByteArray(vid) != "no";
    if (vid)
        lib.free(vid);
    // With video but no size yet, it waits; awaitingOpened_ stays true and the next
    // MPV_EVENT_VIDEO_RECONFIG tries again. A file without pictures is reported as 0x0.
    if (hasVideo && (w <= 0 || h <= 0))
        return;
    // Seconds to microseconds, e.g. 12.5 becomes 12500000; an unknown duration stays 0.
    lib.get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &duration);
    // Cleared before the handler runs, so each loaded file is reported once.
    awaitingOpened_ = false;
    if (auto opened = events.opened)
        opened(int(w), int(h), qint64(duration * 1e6));
}

void MpvVideoPlayer::drainEvents()
{
    // Events can still be queued after a failed start left mpv_ null.
    if (!mpv_)
        return;
    const MpvLibrary &lib = MpvLibrary::instance();
    for (;;) {
        // A timeout of 0 returns at once, with MPV_EVENT_NONE when the queue is empty; one wakeup
        // can stand for several events, so all are drained.
        mpv_event *e = lib.wait_event(mpv_, 0);
        if (e->event_id == MPV_EVENT_NONE)
            break;
        switch (e->event_id) {
        case MPV_EVENT_FILE_LOADED:
            fileLoaded_ = true;
            // Set so that a later video reconfig can finish the report if the size is not yet
            // known.
            awaitingOpened_ = true;
            tryReportOpened();
            break;
        case MPV_EVENT_VIDEO_RECONFIG:
            if (awaitingOpened_)
                tryReportOpened();
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(e->data);
            // A stop or a replacing open is ours; an error means nothing will ever show.
            if (end->reason == MPV_END_FILE_REASON_ERROR || end->reason == MPV_END_FILE_REASON_EOF) {
                fileLoaded_ = false;
                awaitingOpened_ = false;
                if (auto ended = events.ended)
                    ended();
            }
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *p = static_cast<mpv_event_property *>(e->data);
            // Values from before the file loaded are ignored. MPV_FORMAT_NONE means the property
            // has no value, and then data must not be read.
            if (!fileLoaded_ || p->format == MPV_FORMAT_NONE)
                break;
            // Copies: a handler may disconnect the notifications while it runs.
            if (auto position = events.position; e->reply_userdata == kTimePos && position)
                position(qint64(*static_cast<double *>(p->data) * 1e6));
            else if (auto ended = events.ended; e->reply_userdata == kEofReached && *static_cast<int *>(p->data) && ended)
                ended();
            break;
        }
        default:
            break;
        }
    }
}

} // namespace qv
