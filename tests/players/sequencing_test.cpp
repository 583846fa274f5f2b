// The automatic sequence in simulated time: AUTO, MIX, FADE, Play2=Stop1, stopblank,
// time entries, repeat and the microphone, read back from the players and the play log.
#include "support/sim_studio.h"

#include <gtest/gtest.h>

namespace {

using qv::test::SimStudio;

class Sequencing : public ::testing::Test {
protected:
    // Carts 1..count of `seconds` each (8 kHz mono-like tones keep the files small).
    void fill(int count, double seconds)
    {
        for (int n = 1; n <= count; ++n)
            s.putTone(n, seconds, -1, 0.5, 0.25, 8000);
    }
    SimStudio s;
};

TEST_F(Sequencing, AutoWithoutMixPreloadsAndStartsAtTheEnd)
{
    fill(3, 10.0);
    s.seq->CHK_AUTOClick(true);
    s.p1->AudioOpenPlay(1);
    s.step(3950);
    EXPECT_FALSE(s.p2->holdsCart());
    s.step(100); // time_mix (4 s) into the item: cart 2 waits on player 2
    EXPECT_EQ(s.wall->canal[2].cart, 2);
    EXPECT_TRUE(s.p2->nextplay);
    EXPECT_TRUE(s.p2->display.nextVisible);
    EXPECT_EQ(s.wall->cart(2).panelColour, qv::clYellow);
    EXPECT_FALSE(s.playing(*s.p2));

    s.step(6000); // cart 1 ends: cart 2 begins at once
    EXPECT_FALSE(s.p1->holdsCart());
    EXPECT_TRUE(s.playing(*s.p2));
    EXPECT_EQ(s.wall->cart(2).panelColour, qv::clRed);
    EXPECT_FALSE(s.p2->nextplay);
    s.step(4100); // and cart 3 follows time_mix into it
    EXPECT_EQ(s.wall->canal[1].cart, 3);
    EXPECT_TRUE(s.p1->nextplay);
}

TEST_F(Sequencing, AutoWithMixOverlapsTheLastFourSeconds)
{
    fill(2, 60.0);
    s.cfg.stopblank = "1"; // the sequence ends after cart 2
    s.seq->CHK_AUTOClick(true);
    s.seq->CHK_MIXClick(true);
    EXPECT_FALSE(s.seq->switches.stopAndPlayEnabled);
    s.p1->AudioOpenPlay(1);
    s.step(55900);
    EXPECT_FALSE(s.playing(*s.p2));
    s.step(200); // 4 s left: player 2 starts
    EXPECT_TRUE(s.playing(*s.p2));
    EXPECT_TRUE(s.playing(*s.p1));
    s.step(3700); // both play together ...
    EXPECT_TRUE(s.playing(*s.p1));
    s.step(300); // ... until player 1's item ends
    EXPECT_FALSE(s.p1->holdsCart());
    EXPECT_TRUE(s.playing(*s.p2));
}

TEST_F(Sequencing, AutoMixAndFadeSlideOutAndHandOver)
{
    fill(2, 20.0);
    s.cfg.stopblank = "1";
    s.cfg.timefadein = 0;
    s.seq->CHK_AUTOClick(true);
    s.seq->CHK_MIXClick(true);
    s.seq->chk_fadeClick(true);
    s.p1->AudioOpenPlay(1);
    s.step(15900);
    EXPECT_FALSE(s.p1->statusfade);
    s.step(150);
    EXPECT_TRUE(s.p1->statusfade);
    EXPECT_TRUE(s.playing(*s.p2));
    s.step(2000);
    EXPECT_NEAR(s.volumeOf(*s.p1), 0.5f, 0.05f);
    s.step(2100);
    EXPECT_FALSE(s.p1->holdsCart());
}

TEST_F(Sequencing, AFadeOutLongerThanWhatIsLeftStillEndsTheItem)
{
    // The fade starts between two ticks' worth before timefadeout is left, so the file
    // runs out a little before the slide would reach 0.
    s.cfg.rec_log = "1";
    s.putTone(1, 10.03, -1, 0.5, 0.25, 8000);
    s.seq->chk_fadeClick(true);
    s.cfg.timefadein = 0;
    s.p1->AudioOpenPlay(1);
    s.step(6100);
    EXPECT_TRUE(s.p1->statusfade);
    s.step(4100);
    EXPECT_FALSE(s.p1->holdsCart());
    EXPECT_EQ(s.log.size(), 1);
}

TEST_F(Sequencing, ShortItemsNeitherFadeNorHandOverByTheTimer)
{
    s.putTone(1, 4.0, -1, 0.5, 0.25, 8000);
    s.putTone(2, 3.0, -1, 0.5, 0.25, 8000);
    s.putTone(3, 10.0, -1, 0.5, 0.25, 8000);
    s.cfg.timefadein = 0;
    s.seq->CHK_AUTOClick(true);
    s.seq->CHK_MIXClick(true);
    s.seq->chk_fadeClick(true);
    s.p1->AudioOpenPlay(1);
    s.step(3500);
    EXPECT_FALSE(s.p1->statusfade);
    EXPECT_FALSE(s.p2->holdsCart()); // 4 s is not past time_mix before the end
    s.step(600); // the 4 s item ends; AUTO opens cart 2 on player 2
    EXPECT_TRUE(s.playing(*s.p2));
    EXPECT_EQ(s.wall->canal[2].cart, 2);

    // A hand-over that reaches an item shorter than timefadeout pre-loads it but does not start it.
    s.p1->cart_ch() = 2;
    s.seq->mix_start(*s.p1);
    EXPECT_EQ(s.wall->canal[1].cart, 3);
    s.p1->bt_ejectClick();
    s.p2->cart_ch() = 1;
    s.p2->bt_ejectClick();
    s.p1->cart_ch() = 1;
    s.seq->mix_start(*s.p2);
    EXPECT_EQ(s.wall->canal[2].cart, 2);
    EXPECT_FALSE(s.playing(*s.p2));
}

QStringList titlesPlayed(const QStringList &lines)
{
    QStringList titles;
    for (const QString &l : lines)
        titles << l.mid(47, 63).trimmed();
    return titles;
}

TEST_F(Sequencing, StopBlankEndsTheSequenceOrSkipsTheGap)
{
    s.cfg.rec_log = "1";
    for (int n : {1, 2, 4})
        s.putTone(n, 1.0 + n / 10.0, -1, 0.5, 0.25, 8000);
    const QString c1 = s.wall->cart(1).caption, c2 = s.wall->cart(2).caption, c4 = s.wall->cart(4).caption;
    s.seq->CHK_AUTOClick(true);
    s.cfg.stopblank = "1";
    s.p1->AudioOpenPlay(1);
    s.step(8000);
    EXPECT_EQ(titlesPlayed(s.log), (QStringList{c1, c2}));
    EXPECT_FALSE(s.p1->holdsCart());
    EXPECT_FALSE(s.p2->holdsCart());

    s.log.clear();
    s.cfg.stopblank = "0";
    s.p1->AudioOpenPlay(1);
    while (s.log.size() < 10)
        s.step(500);
    EXPECT_EQ(titlesPlayed(s.log), (QStringList{c1, c2, c4, c1, c2, c4, c1, c2, c4, c1}));
}

TEST_F(Sequencing, TimeEntriesAreAnnouncedOrSkipped)
{
    int announced = 0;
    s.seq->bt_clockClick = [&] { ++announced; };
    s.putTone(1, 5.0, -1, 0.5, 0.25, 8000);
    qv::writeCartRow(s.wall->shownTable(), 2, qv::CartRow::timeEntry(2, qv::kDesignedCartColour));
    s.putTone(3, 5.0, -1, 0.5, 0.25, 8000);
    s.seq->CHK_AUTOClick(true);

    // Without a time folder the pre-load skips the entry.
    s.p1->AudioOpenPlay(1);
    s.step(4100);
    EXPECT_EQ(s.wall->canal[2].cart, 3);
    s.p1->bt_ejectClick();
    s.p2->bt_ejectClick();

    // With one, the pre-load stops at it, and the end announces it and goes on.
    s.cfg.pasta_time = s.dir.path();
    s.p1->AudioOpenPlay(1);
    s.step(4100);
    EXPECT_FALSE(s.p2->holdsCart());
    s.step(1100);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(s.wall->canal[2].cart, 3);
    EXPECT_TRUE(s.playing(*s.p2));
}

TEST_F(Sequencing, OperatorStopWithFadeThenHandOver)
{
    fill(2, 30.0);
    s.cfg.rec_log = "1";
    s.cfg.timefadein = 0;
    s.seq->chk_fadeClick(true);
    s.p1->AudioOpenPlay(1);
    s.step(2000);
    s.p1->btnStopClick();
    EXPECT_TRUE(s.p1->statusfade);
    s.step(3900);
    EXPECT_TRUE(s.p1->holdsCart()); // still fading, not logged yet
    EXPECT_TRUE(s.log.isEmpty());
    s.step(250);
    EXPECT_FALSE(s.p1->holdsCart());
    EXPECT_EQ(s.log.size(), 1);

    // With MIX and AUTO the next item starts at the moment of the stop.
    s.seq->CHK_AUTOClick(true);
    s.seq->CHK_MIXClick(true);
    s.p1->AudioOpenPlay(1);
    s.step(1000);
    s.p1->btnStopClick();
    EXPECT_TRUE(s.playing(*s.p2));
    EXPECT_EQ(s.wall->canal[2].cart, 2);
}

TEST_F(Sequencing, PlayTwoStopOneStartsTheQueuedItemWithoutAuto)
{
    fill(2, 30.0);
    s.seq->ck_stop_and_playClick(true);
    s.seq->chk_fadeClick(true);
    s.cfg.timefadeout = 1000;
    s.firing->bt_cart1Click(1);
    s.step(300);
    s.firing->bt_cart1Click(2); // channel 1 fades out, cart 2 waits on channel 2
    EXPECT_TRUE(s.p2->nextplay);
    s.step(1200);
    EXPECT_FALSE(s.p1->holdsCart());
    EXPECT_TRUE(s.playing(*s.p2));
}

TEST_F(Sequencing, MicrophoneDucksAndRestores)
{
    fill(2, 30.0);
    s.cfg.vol_final = 20;
    s.cfg.timefademic = 2000;
    s.seq->CHK_MIXClick(true);
    s.p1->AudioOpenPlay(1);
    s.p2->AudioOpenPlay(2);
    s.step(100);
    s.p1->trackVolumeChange(70);
    s.step(100);
    s.seq->bt_micClick();
    EXPECT_TRUE(s.shared.micOn);
    s.step(2100);
    EXPECT_NEAR(s.volumeOf(*s.p1), 0.2f, 0.001f);
    EXPECT_NEAR(s.volumeOf(*s.p2), 0.2f, 0.001f);
    EXPECT_EQ(s.p1->vol_inicial, 69); // the bar settled where the read-back truncates 0.7
    s.seq->bt_micClick();
    EXPECT_FALSE(s.shared.micOn);
    s.step(2100);
    EXPECT_FLOAT_EQ(s.volumeOf(*s.p1), 1.0f);
    EXPECT_FLOAT_EQ(s.volumeOf(*s.p2), 1.0f);

    // A negative level is silence; the bar learns the ducked level while the microphone is on.
    s.cfg.vol_final = -2000;
    s.seq->bt_micClick();
    s.step(2100);
    EXPECT_FLOAT_EQ(s.volumeOf(*s.p1), 0.0f);
    s.p2->display.volume = 15;
    s.seq->trackVolumeMouseUp(2);
    EXPECT_EQ(s.cfg.vol_final, 15);
}

TEST_F(Sequencing, ManualEndMovesThePointerToTheNextCart)
{
    fill(1, 1.0);
    s.putTone(4, 1.0, -1, 0.5, 0.25, 8000);
    int movedTo = 0;
    s.seq->pointerOverCart = [](int cart) { return cart == 1; };
    s.seq->movePointerToCart = [&](int cart) { movedTo = cart; };
    s.p1->AudioOpenPlay(1);
    s.step(1200);
    EXPECT_EQ(movedTo, 4);
    EXPECT_EQ(s.wall->cart_ch1, 4);

    movedTo = 0;
    s.p1->AudioOpenPlay(1);
    s.step(100);
    s.p1->btnStopClick(); // an operator stop leaves the pointer alone
    EXPECT_EQ(movedTo, 0);
}

} // namespace
