/*
 * Drives cart clicks through a simulated studio and checks which player takes a cart, whether it
 * plays, waits loaded (yellow, paused) or fades, and how the other channel is treated under the
 * mix, stop_and_play and fade settings. Clicks are spaced with step() so the double-click guard
 * accepts them. A table test covers the channel choice for cart 3 with neither, one or the other
 * player busy. The last test covers a time entry, which only acts once a time folder is set.
 */
#include "support/sim_studio.h"

#include <gtest/gtest.h>

namespace {

using qv::StreamState;
using qv::test::SimStudio;

class Firing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Carts 1 to 4 are each a 30 s tone.
        for (int n = 1; n <= 4; ++n)
            s.putTone(n, 30.0);
    }
    // A stream of 0 means the player holds nothing, so it is never counted as playing.
    bool playing(qv::Player &p) { return p.stream() != 0 && s.engine.state(p.stream()) == StreamState::Playing; }
    SimStudio s;
};

TEST_F(Firing, DoubleClickGuard)
{
    s.firing->bt_cart1Click(1);
    EXPECT_TRUE(playing(*s.p1));
    s.step(100); // a second click 100-150 ms later is dropped
    s.firing->bt_cart1Click(1);
    EXPECT_TRUE(playing(*s.p1));
    // A click 300 ms after the first is accepted. On the cart that is playing, it stops it, and
    // canal[1].cart returns to 0.
    s.step(200); // 300 ms after the first: accepted, and it stops the cart
    s.firing->bt_cart1Click(1);
    EXPECT_EQ(s.p1->stream(), 0u);
    EXPECT_EQ(s.wall->canal[1].cart, 0);

    s.step(300);
    s.firing->bt_cart1Click(2, /*ctrlHeld=*/true);
    EXPECT_EQ(s.wall->canal[1].cart, 0);
}

TEST_F(Firing, WithoutMixASecondCartQueuesOrReplaces)
{
    // Settings are the strings "0" and "1".
    s.cfg.mix = "0";
    s.cfg.stop_and_play = "0";
    s.firing->bt_cart1Click(1);
    s.step(300);
    s.firing->bt_cart1Click(2); // queued on channel 2, channel 1 untouched
    EXPECT_TRUE(playing(*s.p1));
    EXPECT_EQ(s.wall->canal[2].cart, 2);
    // With mix and stop_and_play off, cart 2 waits on channel 2 as the next item: paused, yellow
    // and marked nextplay.
    EXPECT_TRUE(s.p2->nextplay);
    EXPECT_EQ(s.wall->cart(2).panelColour, qv::clYellow);
    EXPECT_EQ(s.engine.state(s.p2->stream()), StreamState::Paused);

    // A click on the loaded yellow cart starts it.
    s.step(300);
    s.firing->bt_cart1Click(2);
    EXPECT_TRUE(playing(*s.p2));
    EXPECT_EQ(s.wall->cart(2).panelColour, qv::clRed);

    // Both busy: the message names channel 2's cart.
    s.step(300);
    s.firing->bt_cart1Click(3);
    ASSERT_EQ(s.dialogs.messages.size(), 1);
    // The exact wording is compared, including the double space before the cart number.
    EXPECT_EQ(s.dialogs.messages[0], QString::fromUtf8("O cartucho nº  2 ainda está tocando. Aguarde-o parar."));
}

TEST_F(Firing, PlayTwoStopsOne)
{
    s.cfg.mix = "0";
    s.cfg.stop_and_play = "1";
    s.cfg.fade = "0";
    s.firing->bt_cart1Click(1);
    s.step(300);
    s.firing->bt_cart1Click(2);
    // stop_and_play without fade clears channel 1 at once and starts cart 2 on channel 2.
    EXPECT_EQ(s.wall->canal[1].cart, 0);
    EXPECT_TRUE(playing(*s.p2));
    EXPECT_EQ(s.wall->canal[2].cart, 2);
}

TEST_F(Firing, MixWithFadeFadesTheOtherOut)
{
    s.cfg.mix = "1";
    s.cfg.stop_and_play = "1";
    s.cfg.fade = "1";
    s.cfg.timefadein = 0;
    s.cfg.timefadeout = 4000;
    s.firing->bt_cart1Click(1);
    s.step(1000);
    s.firing->bt_cart1Click(2);
    EXPECT_TRUE(playing(*s.p2));
    EXPECT_TRUE(s.p1->statusfade);
    s.step(2000);
    float v = -1;
    s.engine.volume(s.p1->stream(), v);
    // After 2000 ms of a 4000 ms fade-out, the volume is expected near 0.5, halfway down.
    EXPECT_NEAR(v, 0.5f, 0.03f);
    // 2000 + 2200 = 4200 ms is past the 4000 ms slide, so the faded cart is gone from channel 1.
    s.step(2200); // the slide ends, and the next tick ends the item
    EXPECT_EQ(s.wall->canal[1].cart, 0);
    EXPECT_TRUE(playing(*s.p2));
}

TEST_F(Firing, PausedYellowCartOnChannelTwoResumes)
{
    s.cfg.mix = "1";
    s.firing->bt_cart1Click(1);
    s.step(300);
    s.firing->bt_cart1Click(2); // MIX: straight onto channel 2
    EXPECT_TRUE(playing(*s.p2));
    // A paused cart shows yellow like a queued one, and a second click on it resumes it.
    s.p2->bt_pauseClick();
    EXPECT_EQ(s.wall->cart(2).panelColour, qv::clYellow);
    s.step(300);
    s.firing->bt_cart1Click(2);
    EXPECT_TRUE(playing(*s.p2));
}

// The channel-choice table, row by row: what a click on cart 3 does with one player busy.
TEST(FiringTable, ChannelChoice)
{
    enum class Busy { None, One, Two };
    enum class State { Free, Playing, Fading, Loaded, Ended };
    struct Row {
        const char *mix, *stopAndPlay, *fade;
        Busy busy;
        // How each player is judged after the click on cart 3.
        State ch1, ch2; // afterwards
    } rows[] = {
        {"0", "1", "0", Busy::None, State::Playing, State::Free},
        {"0", "1", "0", Busy::One, State::Ended, State::Playing},
        {"0", "1", "1", Busy::One, State::Fading, State::Loaded},
        {"0", "0", "0", Busy::One, State::Playing, State::Loaded},
        {"0", "1", "0", Busy::Two, State::Playing, State::Ended},
        {"0", "1", "1", Busy::Two, State::Loaded, State::Fading},
        {"0", "0", "1", Busy::Two, State::Loaded, State::Playing},
        {"1", "1", "1", Busy::One, State::Fading, State::Playing},
        {"1", "0", "1", Busy::One, State::Playing, State::Playing},
        {"1", "1", "0", Busy::Two, State::Playing, State::Playing},
        {"1", "1", "1", Busy::Two, State::Playing, State::Fading},
    };
    for (const Row &r : rows) {
        SimStudio s;
        for (int n = 1; n <= 3; ++n)
            s.putTone(n, 30.0, -1, 0.5, 0.25, 8000);
        s.cfg.mix = r.mix;
        s.cfg.stop_and_play = r.stopAndPlay;
        s.cfg.fade = r.fade;
        s.cfg.timefadein = 0;
        // Occupy player 1 or player 2 before the click, as the row's busy column says.
        if (r.busy == Busy::One)
            s.p1->AudioOpenPlay(1);
        if (r.busy == Busy::Two)
            s.p2->AudioOpenPlay(2);
        s.step(300);
        s.firing->bt_cart1Click(3);
        // A player without a cart counts as Ended only if it has no stream and was the busy one.
        // Otherwise it is Free. A player with a cart counts as Fading, then Playing or Loaded.
        auto state = [&](qv::Player &p) {
            if (!p.holdsCart())
                return p.stream() == 0 && (&p == s.p1.get() ? r.busy == Busy::One : r.busy == Busy::Two) ? State::Ended
                                                                                                           : State::Free;
            if (p.statusfade)
                return State::Fading;
            return s.playing(p) ? State::Playing : State::Loaded;
        };
        const std::string row = std::string("mix ") + r.mix + " s&p " + r.stopAndPlay + " fade " + r.fade + " busy " +
                                std::to_string(static_cast<int>(r.busy));
        EXPECT_EQ(state(*s.p1), r.ch1) << row;
        EXPECT_EQ(state(*s.p2), r.ch2) << row;
        // The new cart is the one that plays or waits on the free player.
        qv::Player &got = r.busy == Busy::One ? *s.p2 : *s.p1;
        EXPECT_EQ(got.slot().cart, 3) << row;
        EXPECT_TRUE(s.dialogs.messages.isEmpty()) << row;
    }
}

TEST_F(Firing, TimeEntry)
{
    int announced = 0;
    // Counts announcements instead of playing them.
    s.firing->bt_clockClick = [&] { ++announced; };
    qv::writeCartRow(s.wall->shownTable(), 5, qv::CartRow::timeEntry(5, qv::kDesignedCartColour));
    s.wall->muda_pagina(1);
    s.firing->bt_cart1Click(5);
    // While pasta_time is unset, the time entry does nothing at all.
    EXPECT_EQ(announced, 0); // no time folder: nothing
    s.cfg.pasta_time = "/time/";
    s.step(300);
    s.firing->bt_cart1Click(5);
    EXPECT_EQ(announced, 1);
    // Once the time folder is set, the entry is announced once, cart_ch2 is set to 5, and channel
    // 1 stays empty.
    EXPECT_EQ(s.wall->cart_ch2, 5);
    EXPECT_EQ(s.wall->canal[1].cart, 0);
}

} // namespace
