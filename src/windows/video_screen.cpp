/*
 * Places and drives the black video screen. placeVideoScreen turns the monitor list, the chosen
 * 1-based monitor and the control window's ticks into a rectangle and frame flags. showFor applies
 * them when a file starts, adds the player's surface once, and keeps the result as the size to
 * come back to. A double click toggles full screen over the whole monitor, restoring the saved
 * geometry and state on the way back and keeping the control window's boxes in step. monitor_out
 * points at an int the video window shares.
 */
#include "video_screen.h"

#include "i18n/named_text.h"
#include "video/video_player.h"
#include "video_window.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace qv {

// Example: with three monitors, 3 gives 2, while 4 or 0 (i = -1) give 0, the first monitor.
int monitorIndex(const std::vector<MonitorArea> &monitors, int monitorOut)
{
    const int i = monitorOut - 1;
    return (i >= 0 && i < int(monitors.size())) ? i : 0;
}

ScreenPlacement placeVideoScreen(const std::vector<MonitorArea> &monitors, int monitorOut, bool originalSize,
                                 bool fullScreenTicked, int videoWindowHeight)
{
    ScreenPlacement p;
    // With no monitor known the screen gets a 320x240 frame at the origin, neither frameless nor
    // full screen.
    if (monitors.empty()) {
        p.rect = QRect(0, 0, 320, 240);
        return p;
    }
    const int idx = monitorIndex(monitors, monitorOut);
    const MonitorArea &m = monitors[size_t(idx)];
    // The monitor's own top: on a desktop whose monitors are stacked, 0 would be another one.
    const int left = m.geometry.left(), top = m.geometry.top();
    int width = 320, height = 240;
    if (!originalSize) {
        width = m.geometry.width();
        if (idx == 0 && fullScreenTicked) {
            p.frameless = true;
            height = m.geometry.height();
        } else if (idx == 0) {
            // Fills from the monitor's top to the work area's foot, leaving room for the control
            // window: top 0, available bottom 1039 and a 300-pixel window give 1040 - 300 = 740,
            // never less than 120.
            height = std::max(120, m.available.bottom() + 1 - top - videoWindowHeight);
        } else {
            height = m.available.bottom() + 1 - top;
        }
    }
    // Any monitor but the first is always covered: full screen, frameless and the monitor's whole
    // height, whatever the ticks said.
    if (idx != 0) {
        p.fullScreen = true;
        p.frameless = true;
        height = m.geometry.height();
    }
    p.rect = QRect(left, top, width, height);
    return p;
}

std::vector<MonitorArea> desktopMonitors()
{
    std::vector<MonitorArea> out;
    // One entry per screen in Qt's own order, which is the order monitor numbers index.
    for (QScreen *s : QGuiApplication::screens())
        out.push_back({s->geometry(), s->availableGeometry()});
    return out;
}

TTela::TTela(IVideoPlayer *player, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), player_(player)
{
    setObjectName(QStringLiteral("Tela"));
    setWindowTitle(QStringLiteral("Quelvora - video screen"));
    setAccessibleName(QStringLiteral("Video screen"));
    // Its title is the file's name; what a screen reader calls it comes from the language file.
    auto *name = new NamedText("tx_name", accessibleName(), this);
    connect(name, &NamedText::textChanged, this, &QWidget::setAccessibleName);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    // No margins, so the surface added later fills the whole black window.
    layout->setContentsMargins(0, 0, 0, 0);
    resize(640, 360);
}

int TTela::monitorNumber() const
{
    // A null monitor_out counts as monitor 1; the result is the monitor actually used, after the
    // fallback.
    return monitorIndex(monitors(), monitor_out ? *monitor_out : 1) + 1;
}

void TTela::showFor(const QString &path)
{
    // The picture's surface is made when the first file shows, not at start-up.
    if (player_ && !surfaceAdded_ && player_->available()) {
        layout()->addWidget(player_->surface(this));
        surfaceAdded_ = true;
    }
    const bool originalSize = controls_ && controls_->cb_originalsize->isChecked();
    const bool ticked = controls_ && controls_->cb_fullscreen->isChecked();
    const ScreenPlacement p =
        placeVideoScreen(monitors(), monitor_out ? *monitor_out : 1, originalSize, ticked, controls_ ? controls_->frameGeometry().height() : 0);
    // The placement only ever sets the flag; when it does not, the flag keeps its value.
    if (p.fullScreen) {
        fullScreen = true;
        if (controls_)
            controls_->cb_fullscreen->setChecked(true);
    }
    setFrameless(p.frameless);
    placeOnMonitor(monitorIndex(monitors(), monitor_out ? *monitor_out : 1), p.rect);
    // The placement becomes what leaving full screen by double click returns to.
    remembered_ = p.rect;
    rememberedState_ = Qt::WindowNoState;
    const QFileInfo file(path);
    if (controls_)
        controls_->setWindowTitle(QStringLiteral("Quelvora - ") + file.fileName());
    setWindowTitle(file.completeBaseName());
    show();
}

void TTela::FormClick()
{
    // Only on the first monitor, where the controls sit below the screen, does a click show or
    // hide them.
    if (!controls_ || monitorNumber() != 1)
        return;
    controls_->setVisible(!controls_->isVisible());
}

void TTela::FormDblClick()
{
    fullScreen = !fullScreen;
    const std::vector<MonitorArea> all = monitors();
    const int number = monitorNumber();
    if (fullScreen) {
        // Geometry and state are saved before anything changes, for the way back.
        remembered_ = geometry();
        rememberedState_ = windowState();
        if (controls_) {
            controls_->cb_fullscreen->setChecked(true);
            controls_->cb_originalsize->setChecked(false);
            if (number == 1)
                controls_->hide();
        }
        setFrameless(true);
        // number - 1 is a valid index here, since monitorNumber falls back to the first monitor.
        if (!all.empty())
            placeOnMonitor(number - 1, all[size_t(number - 1)].geometry);
    } else {
        setFrameless(false);
        setWindowState(rememberedState_);
        setGeometry(remembered_);
        if (controls_) {
            controls_->cb_fullscreen->setChecked(false);
            if (number == 1)
                controls_->show();
        }
    }
}

void TTela::placeOnMonitor(int monitorIdx, const QRect &rect)
{
    // Separate X screens do not share one coordinate space: the window has to be moved
    // to the monitor's own screen as well as to its rectangle.
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The screen is switched only when Qt's list matches the monitor list one to one, so the index
    // names the same monitor in both; otherwise only the geometry is set.
    if (monitorIdx >= 0 && monitorIdx < screens.size() && screens.size() == int(monitors().size())) {
        // create() makes the native window, so its screen can be set before the first show.
        if (!windowHandle())
            create();
        if (windowHandle()->screen() != screens[monitorIdx])
            windowHandle()->setScreen(screens[monitorIdx]);
    }
    setGeometry(rect);
}

void TTela::setFrameless(bool on)
{
    if (bool(windowFlags() & Qt::FramelessWindowHint) == on)
        return;
    const bool visible = isVisible();
    // Changing a window flag hides a shown widget, so it is shown again only if it was visible.
    setWindowFlag(Qt::FramelessWindowHint, on);
    if (visible)
        show();
}

void TTela::mouseReleaseEvent(QMouseEvent *event)
{
    // The release that ends a double click is not a click of its own.
    if (releaseEndsDoubleClick_) {
        releaseEndsDoubleClick_ = false;
    } else if (event->button() == Qt::LeftButton) {
        FormClick();
    }
    QWidget::mouseReleaseEvent(event);
}

void TTela::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the left button toggles; the base handler is not called.
    if (event->button() == Qt::LeftButton) {
        releaseEndsDoubleClick_ = true;
        FormDblClick();
    }
}

} // namespace qv
