#pragma once
// One main player (channel 1 or channel 2: the same class twice, told apart by its traits).
// It opens carts of the wall as streams of its channel, starts, pauses, stops, seeks,
// repeats and ejects them, runs its 50 ms tick and ends items. The automatic sequence
// (pre-load, hand-over, the follow-up after an end) plugs in through `sequencing`.
#include "players/end_watch.h"
#include "audio/audio_channels.h"
#include "carts/cart_wall.h"
#include "core/clock.h"
#include "core/operator_dialogs.h"
#include "core/settings.h"
#include "core/ticker.h"
#include "players/player_display.h"
#include "players/stream_readout.h"

#include <QObject>
#include <functional>

namespace qv {

// What differs between channel 1 and channel 2.
struct PlayerTraits {
    int n = 1;                 // channel number
    QString openError;         // "E1555[" / "E1851["
    QString startError;        // "E1583- " / "E1880- "
    QString repeatError;       // "E2912- " / "E2988- "
    QString playFailure;       // "play1[" / "play2["
    QString syncFailure;       // "lsync1[" / "lsync2["
    QString videoPrefix;       // "CH1v - " / "CH2v - "
    QString preloadError;      // "E3491[" / "E3540["
    bool pressesPauseOnPreload = true;    // player 1 shows pause on a pre-loaded item
    bool panelResetAfterMessage = false;  // player 2 keeps the cart's panel until the message is read
    bool emptyPathFails = true;           // player 1 reports an empty path as an open failure
    bool needsCartForPlayPause = false;   // player 2's play and pause need a cart
    bool nextAfterClearNeedsOtherCart = true; // player 1 shows NEXT on clearing only when player 2 holds a cart

    static PlayerTraits channel1();
    static PlayerTraits channel2();
};

// Shared by both players and the rest of the main window.
struct PlayerShared {
    QString video_state = QStringLiteral("0");
    bool micOn = false; // the microphone button
};

// The sequencing of the two players (AUTO, MIX, FADE): filled in by the sequencer.
struct PlayerSequencing {
    // Tick rules a to d, with the elapsed milliseconds of this tick.
    std::function<void(class Player &, qint64 elapsed)> tickRules;
    // OnEndPlayChan step 7: what follows the end of an item.
    std::function<void(class Player &)> afterEnd;
    // An operator fade-out may hand over to the other player at once.
    std::function<void(class Player &)> afterFadeStop;
};

class Player : public QObject {
    Q_OBJECT
public:
    Player(PlayerTraits traits, Engine &engine, AudioChannels &channels, CartWall &wall, AppSettings &cfg,
           PlayerShared &shared, IOperatorDialogs &dialogs, IClock &clock, ITicker &timer, QObject *parent = nullptr);

    const PlayerTraits traits;
    Player *other = nullptr;
    PlayerSequencing sequencing;
    std::function<void(const QString &line)> writeLogLine; // the play log
    std::function<void(const QString &path)> showVideo;    // the video window
    std::function<QString()> videoUnavailable;             // why videos cannot be shown now, or empty
    std::function<bool(const QString &path)> isVbrMp3;     // pre-scan VBR MP3s when pre-loading
    std::function<void(Player &, const QString &path)> wentOnAir; // an item's first start, not a resume

    // Player fields.
    bool loop = false;
    bool nextplay = false;
    bool stop_manual = false;
    bool statusfade = false;
    EndWatch endWatch;
    int vol_inicial = 0;
    int vol_max = 100;
    int conta_50ms = 0; // ticks counted for the finish-time forecast
    bool itemStarted = false; // the item in the player has been started once (fade-in done)
    bool aired = false;       // the item has gone on air; a repeat's new start does not clear it
    PlayerDisplay display;

    // The channel's values in the channel layer and the wall.
    AudioHandle &stream();
    std::int32_t &dur();
    std::atomic<bool> &fimplay();
    AudioHandle &sync();
    std::string &inicio();
    std::string &local();
    ChannelSlot &slot() { return wall_.canal[traits.n]; }
    int &cart_ch() { return traits.n == 1 ? wall_.cart_ch1 : wall_.cart_ch2; }
    qint32 &oldcolor() { return traits.n == 1 ? wall_.oldcolor1 : wall_.oldcolor2; }
    int device() const { return traits.n == 1 ? cfg_.canal1 : cfg_.canal2; }
    bool holdsCart() const { return wall_.canal[traits.n].cart != 0; }
    bool videoOnScreen() const;

    // Opening and starting.
    void AudioOpenPlay(int indice);
    // Pre-loads cart `cart_ch()` as the NEXT item (paused at 0, marked yellow).
    enum class Preload { Loaded, NotLoaded, Failed };
    Preload carrega_nextplay();
    QString AudioPlay();

    // Buttons.
    void bt_playClick();
    void bt_pauseClick();
    void bt_stopClick();
    void bt_backClick();
    void bt_stepClick();
    void bt_nextClick();
    void lblfileClick();
    void bt_ejectClick();
    void bt_repeatClick(bool pressed);
    void btnStopClick(); // the operator stop
    // Ends the item now, fading or not, as the operator stop without FADE does; false when
    // nothing was on air.
    bool stopNow();

    // Displays and marking.
    void Limpa_display();
    void markOnAir();
    void markWaiting();

    // Ends and fades.
    void OnEndPlayChan();
    void finaliza();
    void startFadeOut();
    void fade_stop();

    // The 50 ms tick.
    void TimerTick();

    // Position bar and volume bar.
    void pbPositionMouseDown(int x, int barWidth);
    void pbPositionMouseEnter();
    void pbPositionMouseMove(int x, int barWidth);
    void pbPositionMouseLeave();
    void trackVolumeChange(int position);

    // The play-log line of the item in the player (without writing it).
    QString playLine();
    // Logging is on and the item went on air: a pre-loaded item ejected or cleared before
    // it ever started was not played, and a play line would count it as played.
    bool logsItsEnd() const;

signals:
    void changed();

private:
    void setDeviceCurrent();
    void showElapsed(qint64 elapsedMs);
    void logEnd();

    Engine &engine_;
    AudioChannels &channels_;
    CartWall &wall_;
    AppSettings &cfg_;
    PlayerShared &shared_;
    IOperatorDialogs &dialogs_;
    IClock &clock_;
    ITicker &timer_;
};

} // namespace qv
