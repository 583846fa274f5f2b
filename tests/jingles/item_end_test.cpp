// What the wall shows of an item's end, on the wall's widgets and the pad in simulated time:
// the countdown on the playing cart and jingle, the ending-soon flash and when it stops,
// and stop-all over both players and the jingle.
#include "carts/cart_wall_view.h"
#include "controls/torv_par_button.h"
#include "jingles/jingle_pad_view.h"
#include "pad_fixture.h"
#include "players/cue_player.h"
#include "players/stop_all.h"

#include <QLabel>
#include <QPushButton>

namespace qv::test {
namespace {

class ItemEnd : public Pad {
protected:
    ItemEnd()
    {
        s.cfg.endingSoonSeconds = 10;
        s.putTone(3, 20.0);
        view.resize(900, 600);
    }

    QString durationShown(int n) { return view.findChild<QLabel *>(QStringLiteral("lbl_duracao_%1").arg(n))->text(); }
    QString spoken(int n) { return view.cartButton(n)->accessibleName(); }
    // The colour the button is painted in, with the keyboard focus on it or not.
    qint32 cartColour(int n)
    {
        QWidget *b = view.cartButton(n);
        const QColor painted = b->grab().toImage().pixelColor(b->width() / 2, b->height() - 4);
        return rgbColour(painted.red(), painted.green(), painted.blue());
    }

    CartWallView view{*s.wall};
};

TEST_F(ItemEnd, APlayingCartCountsDownAndSaysItsTimeLeftWhileTheLogKeepsItsLength)
{
    s.cfg.rec_log = "1";
    s.p1->AudioOpenPlay(3);
    s.step(8000);
    EXPECT_EQ(durationShown(3), "-00:12");
    EXPECT_TRUE(spoken(3).startsWith("Cart 3, on air, 0:12 left: ")) << spoken(3).toStdString();
    s.step(1000);
    EXPECT_EQ(durationShown(3), "-00:11");

    s.p1->lblfileClick(); // the operator's stop, FADE off
    EXPECT_EQ(durationShown(3), "00:20");
    EXPECT_FALSE(spoken(3).contains("left")) << spoken(3).toStdString();
    ASSERT_EQ(s.log.size(), 1);
    EXPECT_TRUE(s.log[0].contains("[00:20]")) << s.log[0].toStdString();

    s.cfg.cartCountdown = false;
    s.p1->AudioOpenPlay(3);
    s.step(2000);
    EXPECT_EQ(durationShown(3), "00:20");
    EXPECT_TRUE(spoken(3).startsWith("Cart 3, on air: ")) << spoken(3).toStdString();
}

// The cart, the player's time left and its bar flash in the last ten seconds; the flash ends
// with the item, at a stop and when the item fades out.
TEST_F(ItemEnd, TheEndingSoonFlashStartsInTheLastSecondsAndStopsAtTheEndAStopOrAFade)
{
    enum class Ending { PlaysOut, Stop, Fade };
    for (const Ending ending : {Ending::PlaysOut, Ending::Stop, Ending::Fade}) {
        SCOPED_TRACE(int(ending));
        s.p1->AudioOpenPlay(3);
        s.step(9900);
        EXPECT_FALSE(s.p1->display.warning);
        EXPECT_EQ(cartColour(3), clRed);
        s.step(200); // 9.9 s left
        EXPECT_TRUE(s.p1->display.warning);
        EXPECT_EQ(cartColour(3), kEndingSoonColour);
        view.cartButton(3)->setFocus(); // a focused button paints its state colour too
        EXPECT_EQ(cartColour(3), kEndingSoonColour);
        view.cartButton(3)->clearFocus();
        s.step(250); // 2 Hz: off for a quarter second, then on again
        EXPECT_FALSE(s.p1->display.warning);
        EXPECT_EQ(cartColour(3), clRed);
        s.step(250);
        EXPECT_TRUE(s.p1->display.warning);

        switch (ending) {
        case Ending::PlaysOut: s.step(10000); break;
        case Ending::Stop: s.p1->lblfileClick(); break;
        case Ending::Fade:
            s.p1->fade_stop();
            s.step(100);
            ASSERT_TRUE(s.playing(*s.p1)); // still fading out
            break;
        }
        for (int t = 0; t < 6; ++t, s.step(50))
            EXPECT_FALSE(s.p1->display.warning);
        EXPECT_NE(cartColour(3), kEndingSoonColour);
        s.step(5000);
        EXPECT_FALSE(s.playing(*s.p1));
    }
}

TEST_F(ItemEnd, AJingleCountsDownOnItsButtonAndFlashesAtItsEnd)
{
    JinglePadView pad(set, player);
    load(4, "four.wav", 12.0);
    player.AGB1Click(4);
    step(3000);
    pad.refresh();
    QPushButton *b = pad.jingleButton(4);
    EXPECT_TRUE(b->text().startsWith("[-00:09] four")) << b->text().toStdString();
    EXPECT_TRUE(b->accessibleName().startsWith("Jingle 4, on air, 0:09 left: ")) << b->accessibleName().toStdString();
    step(200);
    ASSERT_TRUE(player.time3.endingSoon);
    pad.refresh();
    EXPECT_EQ(player.time3.flashOn, b->styleSheet().contains(toQColor(kEndingSoonColour).name()));
    step(10000);
    pad.refresh();
    EXPECT_FALSE(player.down(4));
    EXPECT_TRUE(b->text().startsWith("[00:12] four")) << b->text().toStdString();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("[00:12] four")) << lines[0].toStdString();
}

// Stop all: both players and the jingle fade out and are logged once each, AUTO goes off so
// nothing follows, the cue plays on; a second press during the fade stops all at once.
TEST_F(ItemEnd, StopAllFadesBothPlayersAndTheJingleSwitchesAutoOffAndASecondPressStopsAtOnce)
{
    s.cfg.rec_log = "1";
    s.cfg.timefadeout = 2000;
    s.putTone(1, 30.0);
    s.putTone(2, 30.0);
    s.putTone(4, 30.0);
    load(5, "five.wav", 30.0);
    ManualTicker cueTimer;
    CuePlayer cue(s.engine, s.channels, s.cfg, s.dialogs, cueTimer);
    makeTone(s.dir.path(), "cue.wav", 30.0, 0.5, 0.5);
    cue.cueFile = s.dir.path() + "/cue.wav";
    JingleOnAir jingle{[this] { player.fadeOut(); }, [this] { player.stopNow(); }};
    StopAll stopAll(*s.p1, *s.p2, *s.seq, *s.firing, jingle, s.clock, s.cfg);

    for (const bool secondPress : {false, true}) {
        SCOPED_TRACE(secondPress);
        lines.clear();
        s.log.clear();
        s.p1->AudioOpenPlay(1);
        s.p2->AudioOpenPlay(2);
        player.AGB1Click(5);
        s.seq->CHK_AUTOClick(true);
        cue.FormShow();
        step(1000);
        ASSERT_TRUE(s.playing(*s.p1) && s.playing(*s.p2) && onAir());

        stopAll.press();
        EXPECT_FALSE(s.seq->autoOn());
        EXPECT_TRUE(s.p1->statusfade && s.p2->statusfade && player.fading3);
        stopAll.press(); // within the 200 ms guard: not a second press
        step(500);
        EXPECT_TRUE(s.playing(*s.p1) && s.playing(*s.p2) && onAir()) << "fading";
        EXPECT_LT(volume(), 0.9f);
        if (secondPress) {
            stopAll.press();
            EXPECT_FALSE(s.playing(*s.p1) || s.playing(*s.p2) || onAir());
        }
        step(3000);
        EXPECT_FALSE(s.p1->holdsCart() || s.p2->holdsCart() || onAir()) << "nothing follows with AUTO off";
        EXPECT_EQ(s.log.size(), 2);
        EXPECT_EQ(lines.size(), 1);
        EXPECT_EQ(s.engine.state(cue.stream()), StreamState::Playing);
        cue.FormClose();
        step(300); // past the guard
    }
}

} // namespace
} // namespace qv::test
