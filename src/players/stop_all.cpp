/*
 * press makes one key a two-stage stop, with fadeEndsAt_ as its only state: a press after that
 * time fades both players and the jingle and sets it to now plus timefadeout, and a press before
 * it stops everything at once and sets it back to 0.
 */
#include "players/stop_all.h"

#include "players/cart_firing.h"
#include "players/sequencer.h"

namespace qv {

StopAll::StopAll(Player &p1, Player &p2, Sequencer &sequencer, CartFiring &firing, JingleOnAir jingle, IClock &clock,
                 const AppSettings &cfg)
    : p1_(p1), p2_(p2), sequencer_(sequencer), firing_(firing), jingle_(std::move(jingle)), clock_(clock), cfg_(cfg)
{
}

void StopAll::press()
{
    // If the firing guard is not taken, the press does nothing at all, not even turning AUTO off.
    if (!firing_.takeGuard())
        return;
    // AUTO first: an end during the fade must not start the next cart.
    if (sequencer_.autoOn())
        sequencer_.CHK_AUTOClick(false);
    const qint64 now = clock_.now().toMSecsSinceEpoch();
    const bool atOnce = now < fadeEndsAt_;
    for (Player *p : {&p1_, &p2_}) {
        if (atOnce)
            p->stopNow();
        else
            p->fade_stop();
    }
    const auto &jingleAction = atOnce ? jingle_.stopNow : jingle_.fadeOut;
    if (jingleAction)
        jingleAction();
    fadeEndsAt_ = atOnce ? 0 : now + cfg_.timefadeout;
}

} // namespace qv
