#pragma once
// The cue window: the cue player's title, time left, position bar, meters, volume and
// transport. It stays on top of the other windows and never blocks them; closing it
// frees the cue stream.
#include "core/ticker.h"
#include "players/cue_player.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QSlider;
class QToolButton;

namespace qv {

class LevelBar;
class PositionBar;
struct Envelope;

class Tfm_cue : public QWidget {
    Q_OBJECT
public:
    // Plays through the main window's engine and channel layer, on the device `cfg.cue`
    // names at each opening. `mainWindow` is what it opens centred on and stays above (not
    // its parent: it lives for the whole run). The engine must outlive every call but
    // FormDestroy's last.
    Tfm_cue(Engine &engine, AudioChannels &channels, const AppSettings &cfg, IOperatorDialogs &dialogs,
            QWidget *mainWindow = nullptr);
    ~Tfm_cue() override;

    CuePlayer &player() { return *player_; }
    // The waveform of a file, null while it is not known (the position bar stays plain).
    std::function<std::shared_ptr<const Envelope>(const QString &path)> waveformOf;
    PositionBar *positionBar() const { return pbPosition3_; }
    // Shows the waveform of the file the cue holds once it is known.
    void lookForWaveform();

    // A file handed over by the wall, the jingle pad or the browser: the window closes if
    // it shows, keeps the path and shows again with it. An empty path only closes it.
    void showFile(const QString &path);

    // Program end, while the engine still lives: frees the stream and releases the cue
    // device. The window does nothing with the engine afterwards.
    void FormDestroy();

    QTimer *Timer_cue = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QToolButton *button(const char *name, const QString &hint, const QString &accessible, int icon);
    void refresh();

    std::unique_ptr<QtTicker> ticker_;
    std::unique_ptr<CuePlayer> player_;
    QPointer<QWidget> mainWindow_;
    QLabel *lblfile3_ = nullptr;
    QLabel *lblPosition3_ = nullptr;
    PositionBar *pbPosition3_ = nullptr;
    LevelBar *VrIndicator31_ = nullptr;
    LevelBar *VrIndicator32_ = nullptr;
    QSlider *trackVolume_cue_ = nullptr;
    QToolButton *bt_play3_ = nullptr, *bt_pause3_ = nullptr, *bt_stop3_ = nullptr, *bt_back3_ = nullptr,
                *bt_step3_ = nullptr, *bt_repeat3_ = nullptr;
    class NamedText *cueFileText_ = nullptr, *timeLeftText_ = nullptr;
    bool refreshing_ = false;
    QString waveFile_;
};

} // namespace qv
