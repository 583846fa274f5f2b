#pragma once
// The black window the video player draws into: above the video window on the program's
// monitor, or covering a second monitor or projector.
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

namespace qv {

class IVideoPlayer;
class Tform_video;

struct MonitorArea {
    QRect geometry;  // the whole monitor
    QRect available; // without task bars and panels
};

struct ScreenPlacement {
    QRect rect;
    bool frameless = false;
    bool fullScreen = false; // the full-screen flag is set by the placement itself
};

// Where the screen goes when it is shown for a file. `monitorOut` is 1-based; one that
// is no longer plugged in falls back to the first monitor.
ScreenPlacement placeVideoScreen(const std::vector<MonitorArea> &monitors, int monitorOut, bool originalSize,
                                 bool fullScreenTicked, int videoWindowHeight);

// 0-based index of a 1-based monitor number, the first monitor when it is not there.
int monitorIndex(const std::vector<MonitorArea> &monitors, int monitorOut);

std::vector<MonitorArea> desktopMonitors();

class TTela : public QWidget {
    Q_OBJECT
public:
    // `player` may be null in tests: the screen then stays black.
    explicit TTela(IVideoPlayer *player, QWidget *parent = nullptr);

    void setControls(Tform_video *controls) { controls_ = controls; }

    // Placement and titles, then shown.
    void showFor(const QString &path);

    void FormClick();
    void FormDblClick();

    // Shared with the video window.
    int *monitor_out = nullptr;
    bool fullScreen = false;

    std::function<std::vector<MonitorArea>()> monitors = desktopMonitors;

    QRect rememberedGeometry() const { return remembered_; }
    // Moves it over a rectangle of monitor `monitorIdx` (0-based).
    void placeOnMonitor(int monitorIdx, const QRect &rect);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int monitorNumber() const;
    void setFrameless(bool on);

    IVideoPlayer *player_ = nullptr;
    bool surfaceAdded_ = false;
    Tform_video *controls_ = nullptr;
    QRect remembered_;
    Qt::WindowStates rememberedState_;
    bool releaseEndsDoubleClick_ = false;
};

} // namespace qv
