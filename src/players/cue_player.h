#pragma once
// The cue player: the operator pre-listens to one file on the cue device (channel 4 of the
// channel layer) while the on-air channels go on untouched. It has its own 50 ms tick,
// never touches channels 1 to 3 and writes nothing to the play log. The cue window shows
// it; the wall, the jingle pad and the browser hand it files while cue mode is on.
#include "audio/audio_channels.h"
#include "core/operator_dialogs.h"
#include "core/settings.h"
#include "core/ticker.h"
#include "players/player_display.h"

#include <QObject>
#include <QString>

namespace qv {

// What the cue window shows.
struct CueDisplay {
    QString file;                                // lblfile3: the name without its folder
    QString remain = QStringLiteral("00:00");    // lblPosition3: the time left
    int position = 0;                            // pbPosition3, 0..100
    int meterLeft = 0, meterRight = 0;           // VrIndicator31 / VrIndicator32, 0..100
    int volume = 100;                            // trackVolume_cue, 0..100
    PressedButton pressed = PressedButton::None; // play, pause, stop and backward: one shows pressed
    bool repeatPressed = false;
};

class CuePlayer : public QObject {
    Q_OBJECT
public:
    CuePlayer(Engine &engine, AudioChannels &channels, const AppSettings &cfg, IOperatorDialogs &dialogs,
              ITicker &timer, QObject *parent = nullptr);

    QString cueFile;       // the full path handed over, one per showing
    bool loop_cue = false; // repeat
    CueDisplay display;

    AudioHandle stream() const { return channels_.stream_cue; }
    int device() const { return cfg_.cue; }

    // The window's life: shown (open the cue file and play it), closed (the stream is
    // freed) and, at program end while the engine still lives, destroyed (the cue device
    // is released; the player then leaves the engine alone).
    void FormShow();
    void FormClose();
    void FormDestroy();

    // Starts or resumes the stream where it stands, with a fresh end notification.
    void AudioPlayCue();

    void bt_play3Click();
    void bt_pause3Click();
    void bt_stop3Click();
    void bt_back3Click();
    void bt_step3Click();
    void bt_repeat3Click(bool pressed);
    void pbPosition3MouseDown(int x, int barWidth);
    void trackVolume_cueChange(int position);

    // The 50 ms tick: the end of the file (also while paused), then the displays.
    void Timer_cueTimer();

signals:
    void changed();

private:
    bool hasStream() const { return !released_ && stream() != 0; }
    void selectDevice();
    void seekTo(qint64 bytes);
    void endOfFile();

    Engine &engine_;
    AudioChannels &channels_;
    const AppSettings &cfg_;
    IOperatorDialogs &dialogs_;
    ITicker &timer_;
    bool released_ = false;
};

} // namespace qv
