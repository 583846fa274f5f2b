#pragma once
// The display and transport controls of one main player. Object names follow the player
// (lblfile / lblfile2, bt_play1 / bt_play2, ...) so language files and tests find them.
#include "players/player.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QToolButton;

namespace qv {

struct Envelope;
class ElidedClickLabel;
class LevelBar;
class PositionBar;
class VolumeBar;

class PlayerView : public QWidget {
    Q_OBJECT
public:
    PlayerView(Player &player, QWidget *parent = nullptr);

    // The vertical volume bar; the main window places it in the volume column.
    VolumeBar *volumeBar() const { return volume_; }

    void refresh();
    // The waveform of a file, null while it is not known (the position bar stays plain).
    std::function<std::shared_ptr<const Envelope>(const QString &path)> waveformOf;
    PositionBar *positionBar() const { return bar_; }

    // The title's font size (points); the window's layout sets it as the panel grows.
    void setTitleFontSize(int points);
    int titleFontSize() const;

signals:
    // The mouse was released on the volume bar.
    void volumeReleased();

private:
    QToolButton *button(const char *base, const QString &hint, int icon, const QString &spoken);

    Player &player_;
    ElidedClickLabel *title_ = nullptr;
    QLabel *elapsed_ = nullptr;
    QLabel *remain_ = nullptr;
    QLabel *next_ = nullptr;
    QLabel *hover_ = nullptr;
    PositionBar *bar_ = nullptr;
    LevelBar *meterLeft_ = nullptr;
    LevelBar *meterRight_ = nullptr;
    VolumeBar *volume_ = nullptr;
    QToolButton *play_ = nullptr, *pause_ = nullptr, *stop_ = nullptr, *back_ = nullptr, *step_ = nullptr,
                *next_bt_ = nullptr, *eject_ = nullptr, *repeat_ = nullptr;
    bool refreshing_ = false;
    QString waveFile_;
};

} // namespace qv
