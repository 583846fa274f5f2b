#pragma once
// Firing a cart from the wall: the double-click guard, the time entry, a second click that
// stops a playing cart, and which player gets a new cart (by MIX, Play2=Stop1 and FADE).
#include "players/player.h"

namespace qv {

class CartFiring {
public:
    CartFiring(CartWall &wall, Player &p1, Player &p2, Engine &engine, AppSettings &cfg, PlayerShared &shared,
               IOperatorDialogs &dialogs, ITicker &guardTimer);

    std::function<void()> bt_clockClick;     // announce the time
    std::function<void()> closeVideoWindow;  // a second click on a cart shown as video

    unsigned janela1 = 200; // ms since the last accepted click

    void bt_cart1Click(int n, bool ctrlHeld = false);
    // The double-click guard every firing key and button passes: false within 200 ms of
    // the last accepted press; otherwise it takes this press and starts again.
    bool takeGuard();
    void Timer_duploclickTimer(); // every 50 ms while the guard runs

private:
    void fadeOut(Player &p);

    CartWall &wall_;
    Player &p1_;
    Player &p2_;
    Engine &engine_;
    AppSettings &cfg_;
    PlayerShared &shared_;
    IOperatorDialogs &dialogs_;
    ITicker &guard_;
};

} // namespace qv
