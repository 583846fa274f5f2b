/*
 * Decides what a click on cart n of the wall does: cue pre-listen, the time announcement, starting
 * a cart already loaded on a player, closing a video, stopping a cart that is playing, or giving
 * the cart to a player. The steps are checked in order, and the first that applies returns.
 * janela1 counts up in 50 ms guard ticks. takeGuard accepts a press only once janela1 has reached
 * 200, then resets it and starts the timer.
 */
#include "cart_firing.h"

namespace qv {

CartFiring::CartFiring(CartWall &wall, Player &p1, Player &p2, Engine &engine, AppSettings &cfg,
                       PlayerShared &shared, IOperatorDialogs &dialogs, ITicker &guardTimer)
    : wall_(wall), p1_(p1), p2_(p2), engine_(engine), cfg_(cfg), shared_(shared), dialogs_(dialogs), guard_(guardTimer)
{
}

void CartFiring::Timer_duploclickTimer()
{
    // Four ticks after an accepted press take janela1 from 0 to 200, which opens the guard and
    // stops the timer.
    janela1 += 50;
    if (janela1 >= 200)
        guard_.stop();
}

bool CartFiring::takeGuard()
{
    // janela1 starts at 200, so the first press is always taken.
    if (janela1 < 200)
        return false;
    janela1 = 0;
    guard_.start();
    return true;
}

void CartFiring::fadeOut(Player &p)
{
    // A fade needs both settings to be "1" and the player not already fading.
    if (cfg_.stop_and_play != QStringLiteral("1") || cfg_.fade != QStringLiteral("1") || p.statusfade)
        return;
    engine_.set_device(p.device());
    if (engine_.state(p.stream()) != StreamState::Playing)
        return;
    p.startFadeOut();
}

void CartFiring::bt_cart1Click(int n, bool ctrlHeld)
{
    // 1.-2.
    if (ctrlHeld || n < 1 || n > kCartsPerPage)
        return;
    // With the cue tool on, a cart is pre-listened whichever part of it is clicked; it
    // never goes on air.
    if (wall_.cueMode) {
        wall_.ncart_1Click(n);
        return;
    }
    if (!takeGuard())
        return;
    // 3.
    const QString caption = wall_.cart(n).caption;
    if (caption.isEmpty())
        return;
    // 4. A time entry announces the time.
    if (caption == QStringLiteral("=== TIME ===")) {
        if (!cfg_.pasta_time.isEmpty()) {
            // With no stream on player 2, the time cart is recorded as player 2's cart.
            if (p2_.stream() == 0)
                wall_.cart_ch2 = n;
            if (bt_clockClick)
                bt_clockClick();
        }
        return;
    }
    // 5.
    engine_.set_device(cfg_.canal1);
    const qint32 panel = wall_.cart(n).panelColour;
    // 6. A loaded cart starts on the player that waits with it.
    if (panel == clYellow) {
        // A yellow cart starts only on the player whose cart_ch equals n and whose stream exists
        // but is not playing. Otherwise the click does nothing.
        if (p1_.stream() != 0 && engine_.state(p1_.stream()) != StreamState::Playing && n == wall_.cart_ch1)
            p1_.bt_playClick();
        else if (p2_.stream() != 0 && engine_.state(p2_.stream()) != StreamState::Playing && n == wall_.cart_ch2)
            p2_.bt_playClick();
        return;
    }
    // 7. A cart shown as video: a click closes the video window.
    if (panel == clRed && (shared_.video_state == QStringLiteral("1") || shared_.video_state == QStringLiteral("2"))) {
        if (closeVideoWindow)
            closeVideoWindow();
        return;
    }
    // 8. A second click on a playing cart stops it.
    for (Player *p : {&p1_, &p2_}) {
        const int cart = p->cart_ch();
        // A player counts only if its slot's page is the page shown, so the same number on another
        // page falls through to step 9.
        if (p->stream() == 0 || engine_.state(p->stream()) != StreamState::Playing || n != cart
            || wall_.page != p->slot().page)
            continue;
        CartView &v = wall_.cart(cart);
        // The first match always returns, but only a red panel is reset and stopped.
        if (v.panelColour == clRed) {
            v.panelColour = clBtnFace;
            v.flatBorderColour = p->oldcolor();
            p->btnStopClick();
        }
        return;
    }
    // 9. Which player gets the cart.
    const bool busy1 = wall_.canal[1].cart != 0;
    const bool busy2 = wall_.canal[2].cart != 0;
    const bool stopAndPlay = cfg_.stop_and_play == QStringLiteral("1");
    const bool fade = cfg_.fade == QStringLiteral("1");
    if (busy1 && busy2) {
        // Both players taken: the operator is told about the cart on player 2, and nothing starts.
        dialogs_.message(wall_.stillPlayingText ? wall_.stillPlayingText(wall_.cart_ch2) : QString::number(wall_.cart_ch2));
        return;
    }
    if (!busy1 && !busy2) {
        // With both players free, player 1 always takes the cart.
        wall_.cart_ch1 = n;
        p1_.AudioOpenPlay(n);
        return;
    }
    // With MIX "0", the new cart goes to the free player. It goes through carrega_nextplay, unless
    // Play2=Stop1 is on without FADE, when it opens and plays at once after the other player is
    // stopped.
    if (cfg_.mix == QStringLiteral("0")) {
        Player &playing = busy1 ? p1_ : p2_;
        Player &free = busy1 ? p2_ : p1_;
        if (stopAndPlay) {
            playing.btnStopClick();
            free.cart_ch() = n;
            if (fade)
                free.carrega_nextplay();
            else
                free.AudioOpenPlay(n);
        } else {
            free.cart_ch() = n;
            free.carrega_nextplay();
        }
        return;
    }
    Player &playing = busy1 ? p1_ : p2_;
    Player &free = busy1 ? p2_ : p1_;
    // When mixing, the playing cart fades only if fadeOut's conditions hold. The free player
    // starts cart n at once either way.
    fadeOut(playing);
    free.cart_ch() = n;
    free.AudioOpenPlay(n);
}

} // namespace qv
