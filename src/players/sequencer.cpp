/*
 * Decides what the two main players do around item ends and keeps the MIX, FADE, Play2=Stop1 and
 * AUTO switches and the microphone duck. The constructor installs three callbacks in each player,
 * so a player calls tickRules while playing, afterEnd when an item ends and afterFadeStop after an
 * operator fade; these decide whether the other player pre-loads, starts, fades or takes the next
 * cart. Switch values live in cfg_ as "1"/"0" strings and in wall_.autoOn.
 * switches.stopAndPlayEnabled and stopAndPlayChoice_ let MIX and AUTO hold Play2=Stop1 off and
 * hand the operator's choice back afterwards.
 */
#include "sequencer.h"

#include "core/time_texts.h"

namespace qv {

Sequencer::Sequencer(CartWall &wall, Player &p1, Player &p2, Engine &engine, AppSettings &cfg, PlayerShared &shared,
                     IOperatorDialogs &dialogs, QObject *parent)
    : QObject(parent), wall_(wall), p1_(p1), p2_(p2), engine_(engine), cfg_(cfg), shared_(shared), dialogs_(dialogs)
{
    // The lambdas capture this, so the Sequencer must outlive any call the players make through
    // them.
    for (Player *p : {&p1_, &p2_}) {
        p->sequencing.tickRules = [this](Player &pl, qint64 elapsed) { tickRules(pl, elapsed); };
        p->sequencing.afterEnd = [this](Player &pl) { afterEnd(pl); };
        p->sequencing.afterFadeStop = [this](Player &pl) { afterFadeStop(pl); };
    }
}

bool Sequencer::isPlaying(Player &p)
{
    // A stream handle of 0 means nothing is loaded, and such a player is never playing.
    return p.stream() != 0 && engine_.state(p.stream()) == StreamState::Playing;
}

// ---------------------------------------------------------------- switches

void Sequencer::applySettings()
{
    // The choice is read before the handlers run because CHK_MIXClick writes stop_and_play. With
    // mix and stop_and_play both "1": the choice becomes true, MIX sets stop_and_play to "0" and
    // disables it, so the test below fails and the choice stays stored for later.
    stopAndPlayChoice_ = cfg_.stop_and_play == QStringLiteral("1");
    if (cfg_.mix == QStringLiteral("1"))
        CHK_MIXClick(true);
    if (cfg_.fade == QStringLiteral("1"))
        chk_fadeClick(true);
    if (cfg_.stop_and_play == QStringLiteral("1") && switches.stopAndPlayEnabled)
        ck_stop_and_playClick(true);
    // Player 2's NEXT tag is shown only when MIX is off.
    p2_.display.nextVisible = cfg_.mix != QStringLiteral("1");
    emit p2_.changed();
    emit changed();
}

// Turning MIX on forces Play2=Stop1 off and locks it. The NEXT tag follows MIX only on players
// that hold no cart; releaseStopAndPlay gives the operator's setting back only once AUTO is off
// too.
void Sequencer::CHK_MIXClick(bool checked)
{
    if (checked) {
        setStopAndPlay(false);
        switches.stopAndPlayEnabled = false;
        cfg_.mix = QStringLiteral("1");
    } else {
        cfg_.mix = QStringLiteral("0");
    }
    for (Player *p : {&p1_, &p2_}) {
        if (!p->holdsCart()) {
            p->display.nextVisible = !checked;
            emit p->changed();
        }
    }
    releaseStopAndPlay();
    emit changed();
}

void Sequencer::chk_fadeClick(bool checked)
{
    cfg_.fade = checked ? QStringLiteral("1") : QStringLiteral("0");
    emit changed();
}

void Sequencer::ck_stop_and_playClick(bool checked)
{
    stopAndPlayChoice_ = checked;
    setStopAndPlay(checked);
}

// Writes only the setting; stopAndPlayChoice_ is left alone, so a forced off does not lose the
// operator's choice.
void Sequencer::setStopAndPlay(bool on)
{
    cfg_.stop_and_play = on ? QStringLiteral("1") : QStringLiteral("0");
    emit changed();
}

// MIX and AUTO hold Play2=Stop1 off only while they are on: with both off again the
// operator's own choice comes back.
void Sequencer::releaseStopAndPlay()
{
    // Restores once, on the change to neither held nor already enabled.
    if (autoOn() || mixOn() || switches.stopAndPlayEnabled)
        return;
    switches.stopAndPlayEnabled = true;
    setStopAndPlay(stopAndPlayChoice_);
}

// With AUTO on and both players empty, lbl_total is computed from the cart given by
// procura_primeiro_cheio, and tempo_total is put back afterwards as it was before that call.
// Turning AUTO off shows tempo_total again and clears finishVisible on every cart of the page.
void Sequencer::CHK_AUTOClick(bool checked)
{
    wall_.autoOn = checked;
    if (checked) {
        setStopAndPlay(false);
        switches.stopAndPlayEnabled = false;
        if (!p1_.holdsCart() && !p2_.holdsCart()) {
            const double saved = wall_.tempo_total;
            wall_.lbl_total = ms_to_clock(wall_.calcula_timefinished(wall_.procura_primeiro_cheio(), 0));
            wall_.tempo_total = saved;
        }
    } else {
        wall_.lbl_total = ms_to_clock(wall_.tempo_total);
        for (int n = 1; n <= kCartsPerPage; ++n)
            wall_.cart(n).finishVisible = false;
    }
    releaseStopAndPlay();
    emit wall_.changed();
    emit changed();
}

// ---------------------------------------------------------------- microphone

void Sequencer::slideTo(Player &p, int percent, int ms)
{
    // A level below zero (the default -2000) is silence.
    const float target = std::clamp(percent, 0, 100) / 100.0f;
    // E.g. percent 75 gives a target of 0.75, and a negative ms becomes a slide of 0 ms.
    engine_.set_device(p.device());
    engine_.slide_volume(p.stream(), target, static_cast<std::uint32_t>(std::max(0, ms)));
}

// Ducking saves player 1's current volume to vol_inicial first. vol_final becomes 30 when it
// equals player 1's volume or is at least player 2's vol_max, so the slide is not to where the
// player already is. micOn turns true only if at least one player is playing; undoing slides the
// playing players back to vol_max and always clears micOn.
void Sequencer::bt_micClick()
{
    if (!shared_.micOn) {
        if (isPlaying(p1_)) {
            p1_.vol_inicial = p1_.display.volume;
            if (p1_.vol_inicial == cfg_.vol_final)
                cfg_.vol_final = 30;
            slideTo(p1_, cfg_.vol_final, cfg_.timefademic);
            shared_.micOn = true;
        }
        if (isPlaying(p2_)) {
            if (cfg_.vol_final >= p2_.vol_max)
                cfg_.vol_final = 30;
            slideTo(p2_, cfg_.vol_final, cfg_.timefademic);
            shared_.micOn = true;
        }
    } else {
        for (Player *p : {&p1_, &p2_}) {
            if (isPlaying(*p))
                slideTo(*p, p->vol_max, cfg_.timefademic);
        }
        shared_.micOn = false;
    }
    emit changed();
}

// Any n other than 1 counts as player 2. While the mic is on, the released level becomes the duck
// level; otherwise it becomes the player's vol_inicial.
void Sequencer::trackVolumeMouseUp(int n)
{
    Player &p = n == 1 ? p1_ : p2_;
    if (shared_.micOn)
        cfg_.vol_final = p.display.volume;
    else
        p.vol_inicial = p.display.volume;
}

// ---------------------------------------------------------------- sequencing

void Sequencer::mix_start(Player &to)
{
    // When to holds no cart, the search starts after the other player's cart and wraps from the
    // last cart to 1, so the last cart leads to cart 1 first. It looks at kCartsPerPage - 1 carts,
    // never the starting one. Nothing starts if no cart has a caption or the loaded item is
    // shorter than timefadeout.
    Player &from = otherOf(to);
    if (!to.holdsCart()) {
        // The next cart with a caption, whatever stopblank says.
        int found = 0;
        int candidate = from.cart_ch();
        for (int i = 0; i < kCartsPerPage - 1; ++i) {
            candidate = candidate >= kCartsPerPage ? 1 : candidate + 1;
            if (!wall_.cart(candidate).caption.isEmpty()) {
                found = candidate;
                break;
            }
        }
        if (found == 0)
            return;
        to.cart_ch() = found;
        to.carrega_nextplay();
        if (to.dur() < cfg_.timefadeout)
            return;
    }
    if (to.stream() != 0 && !isPlaying(to))
        to.bt_playClick();
}

// Rules a to d below are checked independently on every tick, in order, and more than one may act
// on the same tick.
void Sequencer::tickRules(Player &p, qint64 elapsed)
{
    Player &o = otherOf(p);
    const qint64 length = p.dur();
    const qint64 left = length - elapsed;
    const bool autoOn = wall_.autoOn;
    const bool mix = cfg_.mix == QStringLiteral("1");
    const bool fade = cfg_.fade == QStringLiteral("1");

    // a. Pre-load the next cart on the free player.
    const QString item = QString::fromStdString(p.inicio());
    // failedPreloadFor_ is indexed by player number (1 or 2) and holds the item whose pre-load
    // failed, so the load is not retried until p plays another item. Nothing is loaded when
    // next_cart gives p's own cart.
    if (autoOn && !o.holdsCart() && elapsed >= cfg_.time_mix && failedPreloadFor_[p.traits.n] != item) {
        o.cart_ch() = wall_.next_cart(p.cart_ch());
        if (o.cart_ch() != p.cart_ch() && o.carrega_nextplay() == Player::Preload::Failed)
            failedPreloadFor_[p.traits.n] = item;
    }
    // b. MIX with FADE.
    if (autoOn && mix && fade && !p.statusfade && length > cfg_.timefadeout) {
        if (left <= cfg_.timefadeout)
            p.startFadeOut();
        if (left <= cfg_.time_mix && o.stream() != 0 && !isPlaying(o))
            mix_start(o);
    }
    // c. MIX without FADE (or once the fade runs).
    if (autoOn && mix && (!fade || p.statusfade)) {
        if (o.stream() != 0 && !isPlaying(o) && length > cfg_.time_mix && left <= cfg_.time_mix)
            mix_start(o);
    }
    // d. Fade out at the end.
    if (fade && !p.statusfade && length > cfg_.timefadeout && left <= cfg_.timefadeout)
        p.startFadeOut();
}

// Three cases, first match wins: an item waiting on the other player starts; with AUTO, the next
// cart goes to an empty other player; otherwise the mouse pointer may move on. stop_manual is
// cleared after every end.
void Sequencer::afterEnd(Player &p)
{
    Player &o = otherOf(p);
    const bool autoOn = wall_.autoOn;
    const bool ended1 = p.traits.n == 1;

    if (o.nextplay && (autoOn || cfg_.stop_and_play == QStringLiteral("1"))) {
        // a. The item waiting on the other player goes on air.
        o.slot().colour = clRed;
        if (wall_.page == o.slot().page)
            wall_.markCart(o.traits.n, clRed);
        o.display.nextVisible = false;
        engine_.set_device(o.device());
        engine_.set_volume(o.stream(), o.vol_max / 100.0f);
        const QString result = o.AudioPlay();
        // AudioPlay returns the string "0" on success; any other text is shown in the message with
        // the title, and nextplay stays set.
        if (result == QStringLiteral("0")) {
            o.display.pressed = PressedButton::Play;
            o.nextplay = false;
        } else {
            dialogs_.message((ended1 ? QStringLiteral("E2705 - ") : QStringLiteral("E2822- ")) + result +
                             o.display.title);
        }
        emit o.changed();
    } else if (autoOn) {
        // b. The next cart of the page on the other player.
        if (!o.holdsCart())
            startNextCart(p, TimeEntries::Announce);
    } else {
        // c. Without AUTO the pointer moves on to the next cart, ready for the next click.
        const int ended = p.cart_ch();
        // Moves only when the operator did not stop the item and the mouse rests on the ended
        // cart. ended below the last cart keeps ended + 1 on the page; if no later cart has a
        // caption the pointer still goes to ended + 1.
        if (ended < kCartsPerPage && !p.stop_manual && pointerOverCart && pointerOverCart(ended)) {
            int next = ended + 1;
            for (int c = ended + 1; c <= kCartsPerPage; ++c) {
                if (!wall_.cart(c).caption.isEmpty()) {
                    next = c;
                    break;
                }
            }
            p.cart_ch() = next;
            if (movePointerToCart)
                movePointerToCart(next);
        }
    }
    p.stop_manual = false;
    emit wall_.changed();
}

// Walks forward from the ended cart with next_cart. An empty caption ends the walk; a time entry
// is announced or passed over and skipped; the first ordinary cart is focused, marked red and
// opened on the other player. The limit of kCartsPerPage + 1 looks stops a page of nothing but
// time entries.
void Sequencer::startNextCart(Player &ended, TimeEntries timeEntries)
{
    Player &o = otherOf(ended);
    const bool ended1 = ended.traits.n == 1;
    o.cart_ch() = wall_.next_cart(ended.cart_ch());
    for (int looked = 0; looked <= kCartsPerPage; ++looked) {
        const QString caption = wall_.cart(o.cart_ch()).caption;
        if (caption.isEmpty())
            break;
        if (caption == QStringLiteral("=== TIME ===")) {
            if (timeEntries == TimeEntries::Announce && !cfg_.pasta_time.isEmpty() && bt_clockClick)
                bt_clockClick();
            o.cart_ch() = wall_.next_cart(o.cart_ch());
            continue;
        }
        if (focusCart)
            focusCart(o.cart_ch());
        wall_.cart(o.cart_ch()).panelColour = clRed;
        o.AudioOpenPlay(o.cart_ch());
        // The error names the ended player's cart, and is shown only when nothing opened and
        // video_state is "0".
        if (o.stream() == 0 && shared_.video_state == QStringLiteral("0"))
            dialogs_.message((ended1 ? QStringLiteral("E2724- ") : QStringLiteral("E2842- ")) +
                             wall_.cart(ended.cart_ch()).caption);
        break;
    }
}

void Sequencer::continueFromChannel2()
{
    // A time entry met here is passed over, not announced: an announcement has just ended,
    // and the entry after channel 2's cart is often the very one announced (AUTO met it on
    // channel 1), which would otherwise start it again at each end, for ever.
    if (!p1_.holdsCart())
        startNextCart(p2_, TimeEntries::PassOver);
    emit wall_.changed();
}

void Sequencer::afterFadeStop(Player &p)
{
    // After an operator fade the other player takes over only when MIX and AUTO are both on.
    if (cfg_.mix == QStringLiteral("1") && wall_.autoOn)
        mix_start(otherOf(p));
}

} // namespace qv
