#pragma once
// The video window: the control panel of a video or picture cart. The picture is drawn
// in the video screen; closing this window hands the end of the item back to the player
// that started it.
#include <QSlider>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace qv {

class IOperatorDialogs;
class IVideoPlayer;
class TTela;

// The position slider also shows how far the video has played (the selection).
class SelectionSlider : public QSlider {
    Q_OBJECT
public:
    using QSlider::QSlider;
    void setSelectionEnd(int value);
    int selectionEnd() const { return selEnd_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int selEnd_ = 0;
};

class Tform_video : public QWidget {
    Q_OBJECT
public:
    // `video_state` and `monitor_out` are the players' and the settings' own values.
    Tform_video(IVideoPlayer &player, TTela &screen, QString &video_state, int &monitor_out, IOperatorDialogs &dialogs,
                QWidget *parent = nullptr);

    // The player hands over the file and shows the window.
    void showVideo(const QString &path);

    // The player's notifications.
    void FFPlayerFileOpen(int frameWidth, int frameHeight, qint64 durationUs);
    void FFPlayerPosition(qint64 positionUs);
    void FFPlayerEnded();

    void bt_stopClick();
    void bt_back1Click();
    void cb_fullscreenClick();
    void cb_originalsizeClick();
    void cb_monitorSelect(int index);

    bool isPicture() const;

    QLabel *lbl_time = nullptr, *lb_duration = nullptr, *lb_size = nullptr;
    SelectionSlider *TrackBar1 = nullptr;
    QToolButton *bt_play1 = nullptr, *bt_pause1 = nullptr, *bt_stop1 = nullptr, *bt_back1 = nullptr, *bt_repeat = nullptr;
    QSlider *SoundLevel = nullptr;
    QComboBox *cb_monitor = nullptr;
    QSlider *trbBrightness = nullptr, *trbSaturation = nullptr, *trbHue = nullptr;
    QPushButton *btnBrightness = nullptr, *btnSaturation = nullptr, *btnHue = nullptr;
    QComboBox *cboAspectRatio = nullptr;
    QCheckBox *chkVerticalFlip = nullptr, *cb_fullscreen = nullptr, *cb_originalsize = nullptr;

    qint64 FDuration = 0;
    bool FTrackChanging = false;
    int videowidth = 0, videoheight = 0;
    int FBrightness = 0, FSaturation = 1, FHue = 0;

    QString videoFile() const { return file_; }

    // How long a file may take to show its first picture before the item is ended as a
    // file that could not be opened: a stalled open must not keep the channel.
    int startTimeoutMs = 8000;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void FormShow();
    void setTrack(int value);
    void connectPlayer(bool on);
    void startTimedOut();

    IVideoPlayer &player_;
    TTela &screen_;
    QString &video_state_;
    bool neverStarted_ = false; // closing because the video did not start in time
    int &monitor_out_;
    IOperatorDialogs &dialogs_;
    QString file_;
    QSize screenSizeBeforeOriginal_;
    QButtonGroup *transport_ = nullptr;
    QTimer *startGuard_ = nullptr;
};

} // namespace qv
