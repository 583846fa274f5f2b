#pragma once
// What the two players do around the end of an item: pre-loading the next cart on the
// free player, handing over with MIX, fading with FADE, the AUTO sequence through the
// page, Play2=Stop1, the four switches and the microphone button.
#include "players/player.h"

#include <array>

namespace qv {

// What the check boxes show beyond their values (MIX, FADE and Play2=Stop1 are the
// settings values, AUTO is the wall's): whether Play2=Stop1 may be changed.
struct SequencerSwitches {
    bool stopAndPlayEnabled = true;
};

class Sequencer : public QObject {
    Q_OBJECT
public:
    Sequencer(CartWall &wall, Player &p1, Player &p2, Engine &engine, AppSettings &cfg, PlayerShared &shared,
              IOperatorDialogs &dialogs, QObject *parent = nullptr);

    std::function<void()> bt_clockClick;                  // announce the time
    std::function<bool(int cart)> pointerOverCart;        // the mouse rests on that cart's button
    std::function<void(int cart)> movePointerToCart;      // put the mouse on that cart's button
    std::function<void(int cart)> focusCart;              // give that cart's button the focus

    SequencerSwitches switches;
    bool mixOn() const { return cfg_.mix == QStringLiteral("1"); }
    bool fadeOn() const { return cfg_.fade == QStringLiteral("1"); }
    bool stopAndPlayOn() const { return cfg_.stop_and_play == QStringLiteral("1"); }
    bool autoOn() const { return wall_.autoOn; }

    // The switches as the settings have them at start (boxes checked run their handlers).
    void applySettings();
    void CHK_MIXClick(bool checked);
    void chk_fadeClick(bool checked);
    void CHK_AUTOClick(bool checked);
    void ck_stop_and_playClick(bool checked);
    // Play2=Stop1 as the operator set it, whether or not MIX or AUTO holds it off now: what
    // the settings keep.
    bool stopAndPlayChoice() const { return stopAndPlayChoice_; }

    // Microphone: duck the playing players to vol_final, or bring them back.
    void bt_micClick();
    // Mouse released on player n's volume bar (3: the jingle bar, which counts for player 2).
    void trackVolumeMouseUp(int n);

    // Make sure player `to` holds the next item and start it (hand-over from the other).
    void mix_start(Player &to);

    // Rules a-d of the tick, the follow-up of an end, the hand-over after an operator fade.
    void tickRules(Player &p, qint64 elapsed);
    void afterEnd(Player &p);
    void afterFadeStop(Player &p);
    // What follows an end on channel 2 with AUTO (the next cart of the page on channel 1),
    // for the end of a time announcement with both players empty.
    void continueFromChannel2();

signals:
    void changed();

private:
    void setStopAndPlay(bool on);
    void releaseStopAndPlay();
    bool stopAndPlayChoice_ = false;
    Player &otherOf(Player &p) { return &p == &p1_ ? p2_ : p1_; }
    bool isPlaying(Player &p);
    enum class TimeEntries { Announce, PassOver };
    // After `ended`: the next cart of the page on the other player.
    void startNextCart(Player &ended, TimeEntries timeEntries);
    void slideTo(Player &p, int percent, int ms);

    CartWall &wall_;
    Player &p1_;
    Player &p2_;
    Engine &engine_;
    AppSettings &cfg_;
    PlayerShared &shared_;
    IOperatorDialogs &dialogs_;
    // A pre-load that failed is not tried again while the same item plays.
    std::array<QString, 3> failedPreloadFor_;
};

} // namespace qv
