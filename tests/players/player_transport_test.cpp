/*
 * These tests drive a player's transport controls (open, play, pause, stop, back, step, eject,
 * repeat, operator fade) in a simulated studio whose time advances only through step. Every test
 * reads the outcome back from several places: the wall's channel slots and cart colours, the
 * player's display fields, the engine's stream state and volume, the play log and the dialog
 * messages. Fade, repeat and logging are switched through the studio's configuration before the
 * item is opened. The video cases route the file path to the player's showVideo callback and
 * follow the shared video_state value.
 */
#include "support/sim_studio.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <vector>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

using qv::PressedButton;
using qv::StreamState;
using qv::test::SimStudio;

// Each test gets a fresh studio. NoFadeInAfterStopOrBackToZero also builds one per case so that
// the cases do not share state.
class Transport : public ::testing::Test {
protected:
    SimStudio s;
};

TEST_F(Transport, FiringMarksOnAirAndTheEndClearsEverything)
{
    s.cfg.rec_log = "1";
    s.putTone(1, 1.0);
    s.p1->AudioOpenPlay(1);
    EXPECT_EQ(s.wall->cart(1).panelColour, qv::clRed);
    EXPECT_EQ(s.wall->cart(1).colour, qv::clRed);
    EXPECT_EQ(s.wall->canal[1].cart, 1);
    EXPECT_EQ(s.p1->display.pressed, PressedButton::Play);
    EXPECT_EQ(s.p1->display.title, s.wall->cart(1).caption);
    // A 1 s item shows "-00:01" remaining as soon as it opens.
    EXPECT_EQ(s.p1->display.remain, "-00:01");
    EXPECT_TRUE(s.timer1.isActive());

    // After 1.2 s the 1 s item has ended. Everything set at the open is undone: the stream is 0,
    // the title is a single blank, the colours are reset, the timer is stopped, and one line is
    // logged.
    s.step(1200);
    EXPECT_EQ(s.wall->canal[1].cart, 0);
    EXPECT_EQ(s.p1->stream(), 0u);
    EXPECT_EQ(s.p1->display.pressed, PressedButton::Eject);
    EXPECT_EQ(s.p1->display.title, " ");
    EXPECT_EQ(s.wall->cart(1).panelColour, qv::clBtnFace);
    EXPECT_EQ(s.wall->cart(1).colour, qv::kDesignedCartColour);
    EXPECT_FALSE(s.timer1.isActive());
    ASSERT_EQ(s.log.size(), 1);
    EXPECT_TRUE(s.log[0].startsWith("10:00:00 [CH1] - 10:00:00 - 10:00:01")) << s.log[0].toStdString();
}

TEST_F(Transport, PauseAndResume)
{
    s.putTone(1, 10.0);
    s.p1->AudioOpenPlay(1);
    s.step(1000);
    s.p1->bt_pauseClick();
    EXPECT_EQ(s.engine.state(s.p1->stream()), StreamState::Paused);
    EXPECT_EQ(s.wall->cart(1).panelColour, qv::clYellow);
    EXPECT_EQ(s.p1->display.pressed, PressedButton::Pause);
    const double at = s.positionMs(*s.p1);
    const QString elapsed = s.p1->display.elapsed;
    // A whole second of paused ticks must leave both the position and the elapsed text exactly
    // unchanged.
    s.step(1000);
    EXPECT_EQ(s.positionMs(*s.p1), at); // a paused item keeps its place ...
    EXPECT_EQ(s.p1->display.elapsed, elapsed); // ... and its displays

    // With FADE on a resume keeps the volume, unless the bar stands below 30.
    s.cfg.fade = "1";
    s.p1->trackVolumeChange(50);
    s.p1->bt_pauseClick();
    EXPECT_EQ(s.engine.state(s.p1->stream()), StreamState::Playing);
    EXPECT_FLOAT_EQ(s.volumeOf(*s.p1), 0.5f);
    EXPECT_EQ(s.wall->cart(1).panelColour, qv::clRed);
    s.p1->bt_pauseClick();
    // The bar stands at 20, below 30, so the resume plays at 1.0 instead of 0.2.
    s.p1->trackVolumeChange(20);
    s.p1->bt_pauseClick();
    EXPECT_FLOAT_EQ(s.volumeOf(*s.p1), 1.0f);
}

TEST_F(Transport, StopLeavesTheItemLoadedAtZero)
{
    s.putTone(1, 10.0);
    s.p1->AudioOpenPlay(1);
    s.step(2000);
    s.p1->bt_stopClick();
    EXPECT_EQ(s.positionMs(*s.p1), 0);
    EXPECT_EQ(s.engine.state(s.p1->stream()), StreamState::Paused);
    // After a stop the displays show the full length again, while the channel keeps cart 1 and the
    // panel turns yellow as for a pause.
    EXPECT_EQ(s.p1->display.remain, "-00:10");
    EXPECT_EQ(s.p1->display.elapsed, "00:00");
    EXPECT_EQ(s.p1->display.position, 0);
    EXPECT_EQ(s.p1->display.pressed, PressedButton::Stop);
    EXPECT_EQ(s.wall->canal[1].cart, 1);
    EXPECT_EQ(s.wall->cart(1).panelColour, qv::clYellow);

    s.p1->bt_playClick();
    s.step(1000);
    // Play continues from 0, so one second later the position is within 60 ms of 1000.
    EXPECT_NEAR(s.positionMs(*s.p1), 1000, 60);
    EXPECT_EQ(s.wall->cart(1).panelColour, qv::clRed);
}

TEST_F(Transport, BackwardStopsAtZeroAndForwardRunsPastTheEnd)
{
    s.cfg.rec_log = "1";
    s.putTone(1, 10.0);
    s.p1->AudioOpenPlay(1);
    s.step(3200);
    // From 3.2 s, back lands on 0 and not below it.
    s.p1->bt_backClick();
    EXPECT_EQ(s.positionMs(*s.p1), 0);
    s.step(6000);
    s.p1->bt_backClick();
    // From 6 s, back lands at about 1 s, a jump of 5 s. The two steps below go forward the same
    // way, from about 1 s to about 11 s.
    EXPECT_NEAR(s.positionMs(*s.p1), 1000, 60);

    s.p1->bt_stepClick();
    s.p1->bt_stepClick(); // about 11 s: past the end
    // Stepping past the end does not free the channel at once. The ticks in the following 150 ms
    // end the item and write its one line.
    EXPECT_EQ(s.wall->canal[1].cart, 1);
    s.step(150);
    EXPECT_EQ(s.wall->canal[1].cart, 0); // the next ticks end it
    EXPECT_EQ(s.log.size(), 1);
}

TEST_F(Transport, FadeInOnAFreshStartOnly)
{
    s.cfg.fade = "1";
    s.cfg.timefadein = 4000;
    s.putTone(1, 20.0);
    s.p1->AudioOpenPlay(1);
    EXPECT_FLOAT_EQ(s.volumeOf(*s.p1), 0.0f);
    s.step(2000);
    // With a 4000 ms fade-in, 2 s in the volume is about halfway, 0.5.
    EXPECT_NEAR(s.volumeOf(*s.p1), 0.5f, 0.03f);
    s.step(2500);
    EXPECT_FLOAT_EQ(s.volumeOf(*s.p1), 1.0f);
    EXPECT_EQ(s.p1->display.volume, 100); // the bar follows the stream

    s.p1->bt_pauseClick();
    s.p1->bt_pauseClick();
    EXPECT_FLOAT_EQ(s.volumeOf(*s.p1), 1.0f); // no second fade-in on resume
}

// A stopped item is a paused one: whatever brings it back, it comes back at its volume,
// also when it stands at 0 again. Only a fresh start fades in.
TEST_F(Transport, NoFadeInAfterStopOrBackToZero)
{
    // park must leave the item paused at position 0, and resume must set it playing again.
    struct Case {
        const char *name;
        std::function<void(qv::Player &)> park;   // leaves the item paused
        std::function<void(qv::Player &)> resume;
    };
    const std::vector<Case> cases = {
        {"stop then play", [](qv::Player &p) { p.bt_stopClick(); }, [](qv::Player &p) { p.bt_playClick(); }},
        {"stop then pause", [](qv::Player &p) { p.bt_stopClick(); }, [](qv::Player &p) { p.bt_pauseClick(); }},
        {"pause, back to 0, play",
         [](qv::Player &p) {
             p.bt_pauseClick();
             p.bt_backClick();
         },
         [](qv::Player &p) { p.bt_playClick(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimStudio t;
        t.cfg.fade = "1";
        t.cfg.timefadein = 4000;
        t.putTone(1, 20.0);
        t.p1->AudioOpenPlay(1);
        t.step(4500);
        ASSERT_FLOAT_EQ(t.volumeOf(*t.p1), 1.0f);
        c.park(*t.p1);
        ASSERT_EQ(t.engine.state(t.p1->stream()), StreamState::Paused);
        ASSERT_EQ(t.positionMs(*t.p1), 0.0);
        c.resume(*t.p1);
        EXPECT_TRUE(t.playing(*t.p1));
        t.step(100);
        // A fresh fade-in of 4000 ms would be near 0.025 after 100 ms, so 1.0 shows that no fade
        // ran.
        EXPECT_FLOAT_EQ(t.volumeOf(*t.p1), 1.0f);
    }

    // A repeat starts the item afresh and fades in again.
    s.cfg.fade = "1";
    s.cfg.timefadein = 1000;
    s.cfg.timefadeout = 0;
    s.putTone(1, 2.0);
    s.p1->bt_repeatClick(true);
    s.p1->AudioOpenPlay(1);
    s.step(2100); // the end and the restart
    EXPECT_TRUE(s.playing(*s.p1));
    // The restart came about 100 ms ago; a new 1000 ms fade-in stands near 0.1 then, below 0.5.
    EXPECT_LT(s.volumeOf(*s.p1), 0.5f);
}

TEST_F(Transport, EjectEndsAndLogsButNotOnAClearedDisplay)
{
    s.cfg.rec_log = "1";
    s.putTone(1, 10.0);
    s.p1->AudioOpenPlay(1);
    s.step(500);
    s.p1->bt_ejectClick();
    EXPECT_EQ(s.p1->stream(), 0u);
    EXPECT_EQ(s.wall->canal[1].cart, 0);
    EXPECT_EQ(s.p1->display.pressed, PressedButton::Eject);
    ASSERT_EQ(s.log.size(), 1);
    EXPECT_TRUE(s.log[0].contains("tone_10")); // the title is in the line

    // With no pressed button on the display, a second eject changes nothing and writes no second
    // line.
    s.p1->display.pressed = PressedButton::None;
    s.p1->bt_ejectClick();
    EXPECT_EQ(s.p1->display.pressed, PressedButton::None);
    EXPECT_EQ(s.log.size(), 1);
}

TEST_F(Transport, RepeatRestartsTheItem)
{
    s.cfg.rec_log = "1";
    s.putTone(1, 1.0);
    s.p1->bt_repeatClick(true);
    s.p1->AudioOpenPlay(1);
    s.step(2600);
    EXPECT_EQ(s.wall->canal[1].cart, 1);
    // Loops write no line; the single line comes when the item ends after repeat is turned off.
    EXPECT_TRUE(s.log.isEmpty());
    s.p1->bt_repeatClick(false);
    s.step(1100);
    EXPECT_EQ(s.wall->canal[1].cart, 0);
    ASSERT_EQ(s.log.size(), 1);
    EXPECT_TRUE(s.log[0].startsWith("10:00:00 [CH1] - 10:00:00 L ")) << s.log[0].toStdString();
}

TEST_F(Transport, ManyResumesStillEndAndLogTheItem)
{
    s.cfg.rec_log = "1";
    s.putTone(1, 3.0, -1, 0.5, 0.25, 8000);
    s.p1->AudioOpenPlay(1);
    // Twelve pause and resume pairs 100 ms apart play 1.2 s of the 3 s item, so the 2 s step
    // passes its end.
    for (int i = 0; i < 12; ++i) {
        s.step(100);
        s.p1->bt_pauseClick();
        s.p1->bt_pauseClick();
    }
    EXPECT_TRUE(s.playing(*s.p1));
    s.step(2000);
    EXPECT_FALSE(s.p1->holdsCart());
    EXPECT_EQ(s.log.size(), 1);
}

TEST_F(Transport, StopDuringAFadeKeepsTheItem)
{
    s.cfg.fade = "1";
    s.cfg.timefadein = 1000;
    s.cfg.timefadeout = 2000;
    s.putTone(1, 20.0, -1, 0.5, 0.25, 8000);
    s.p1->AudioOpenPlay(1);
    s.step(2000);
    s.p1->btnStopClick(); // operator fade-out
    EXPECT_TRUE(s.p1->statusfade);
    s.step(500);
    s.p1->bt_stopClick(); // stopped mid-fade: loaded at 0
    EXPECT_FALSE(s.p1->statusfade);
    const float stoppedAt = s.volumeOf(*s.p1);
    // Stopped 500 ms into a 2000 ms fade-out, the level lies between 0.5 and 1.0, and playback
    // resumes at that level.
    EXPECT_GT(stoppedAt, 0.5f);
    EXPECT_LT(stoppedAt, 1.0f);
    s.p1->bt_playClick();
    s.step(4000); // past the old fade's length: it no longer ends the item nor moves its level
    EXPECT_TRUE(s.playing(*s.p1));
    EXPECT_FLOAT_EQ(s.volumeOf(*s.p1), stoppedAt);

    // An eject during a fade leaves the player able to fade the next item.
    s.p1->btnStopClick();
    s.step(200);
    // An eject in the middle of a fade clears statusfade, so the next opened item can start its
    // own fade.
    s.p1->bt_ejectClick();
    EXPECT_FALSE(s.p1->statusfade);
    s.p1->AudioOpenPlay(1);
    s.step(1500);
    s.p1->btnStopClick();
    EXPECT_TRUE(s.p1->statusfade);
    // The second item started 1.5 s ago with a 1000 ms fade-in. Its 2000 ms fade-out has ended
    // within 2.2 s, which frees the player.
    s.step(2200);
    EXPECT_FALSE(s.p1->holdsCart());
}

TEST_F(Transport, VideoCartWithoutAVideoWindowIsRefused)
{
    QFile(s.dir.path() + "/clip.mkv").open(QIODevice::WriteOnly);
    qv::writeCartRow(s.wall->shownTable(), 1,
                     qv::CartRow::media(1, s.dir.path() + "/", "clip.mkv", "00:10", 10000, {}, {}, qv::kDesignedCartColour));
    s.putTone(2, 5.0, -1, 0.5, 0.25, 8000);
    // No showVideo is assigned in this test. Opening the .mkv cart reports E1555[4] and leaves
    // video_state at "0".
    s.p1->AudioOpenPlay(1);
    EXPECT_EQ(s.shared.video_state, "0");
    ASSERT_EQ(s.dialogs.messages.size(), 1);
    EXPECT_TRUE(s.dialogs.messages[0].startsWith("E1555[4]- opening file: "));
    s.p2->AudioOpenPlay(2);
    s.p2->bt_pauseClick(); // the players still answer
    EXPECT_EQ(s.engine.state(s.p2->stream()), StreamState::Paused);
}

// A FIFO nobody writes to would hold the video library's open for ever and the channel with it.
TEST_F(Transport, VideoCartThatIsNoRegularFileIsRefusedBeforeTheWindowOpens)
{
    // The cases are a FIFO, a directory, a missing file and a symlink to an empty regular file.
    // Only the symlink reaches showVideo.
    const QString folder = s.dir.path() + "/";
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "fifo.mp4").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder + "folder.mkv"));
    QFile(folder + "real.mp4").open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(folder + "real.mp4", folder + "link.mp4"));
    QStringList shown;
    s.p1->showVideo = [&](const QString &path) { shown << path; };
    const struct {
        const char *file;
        QString message; // empty: handed to the window
    } cases[] = {
        {"fifo.mp4", "E1555[2]- opening file: " + folder + "fifo.mp4\nIt is not a regular file."},
        {"folder.mkv", "E1555[2]- opening file: " + folder + "folder.mkv\nIt is not a regular file."},
        {"gone.mp4", "E1555[1]- opening file: " + folder + "gone.mp4"},
        {"link.mp4", {}},
    };
    for (const auto &c : cases) {
        s.dialogs.messages.clear();
        // video_state is reset for each case, because an accepted case sets it to "1".
        s.shared.video_state = "0";
        qv::writeCartRow(s.wall->shownTable(), 1,
                         qv::CartRow::media(1, folder, c.file, "00:10", 10000, {}, {}, qv::kDesignedCartColour));
        s.p1->AudioOpenPlay(1);
        // shown is never cleared, so the refused cases can check that it is empty only while the
        // accepted case comes last.
        if (c.message.isEmpty()) {
            EXPECT_EQ(shown, QStringList{folder + c.file});
            EXPECT_EQ(s.shared.video_state, "1");
            continue;
        }
        EXPECT_EQ(s.shared.video_state, "0") << c.file;
        EXPECT_TRUE(shown.isEmpty()) << c.file;
        EXPECT_EQ(s.dialogs.messages, QStringList{c.message}) << c.file;
        EXPECT_EQ(s.wall->cart(1).panelColour, qv::clBtnFace) << c.file;
    }
}

// A video window closed by the operator ends the item and logs it; one closed because the
// video never started ends it as a failed open does, without a line that would count a play.
TEST_F(Transport, AVideoThatNeverStartedIsNotLoggedAsPlayed)
{
    s.cfg.rec_log = "1";
    QFile(s.dir.path() + "/clip.mp4").open(QIODevice::WriteOnly);
    qv::writeCartRow(s.wall->shownTable(), 1,
                     qv::CartRow::media(1, s.dir.path() + "/", "clip.mp4", "00:10", 10000, {}, {}, qv::kDesignedCartColour));
    s.p1->showVideo = [](const QString &) {};
    for (const bool started : {true, false}) {
        s.log.clear();
        s.p1->AudioOpenPlay(1);
        ASSERT_EQ(s.shared.video_state, "1");
        s.step(1000);
        // The test sets "3" or "5" itself. The next 100 ms of ticks return video_state to "0" and
        // free the channel in both cases, but only "3" writes a line.
        s.shared.video_state = started ? "3" : "5"; // what the window sets as it closes
        s.step(100);
        EXPECT_EQ(s.shared.video_state, "0");
        EXPECT_FALSE(s.p1->holdsCart());
        EXPECT_EQ(s.log.size(), started ? 1 : 0) << started;
    }
}

TEST_F(Transport, OpenFailuresAreReportedAndLeaveThePlayerEmpty)
{
    s.putTone(2, 1.0);
    // A missing file.
    qv::writeCartRow(s.wall->shownTable(), 1,
                     qv::CartRow::media(1, "/nowhere/", "gone.wav", "00:01", 1000, {}, {}, qv::kDesignedCartColour));
    s.wall->muda_pagina(1);
    s.p1->AudioOpenPlay(1);
    ASSERT_EQ(s.dialogs.messages.size(), 1);
    // A missing file gives E1555[1] with its full path, and the channel and the panel stay empty.
    EXPECT_EQ(s.dialogs.messages[0], "E1555[1]- opening file: /nowhere/gone.wav");
    EXPECT_EQ(s.wall->canal[1].cart, 0);
    EXPECT_EQ(s.wall->cart(1).panelColour, qv::clBtnFace);

    // A length that is not a number: reported, and the opened stream is freed.
    s.wall->shownTable().setCell(qv::kColDurationMs, 2, "ten");
    s.p2->AudioOpenPlay(2);
    ASSERT_EQ(s.dialogs.messages.size(), 2);
    EXPECT_TRUE(s.dialogs.messages[1].startsWith("Invalid length \"ten\" in cart 2"));
    EXPECT_EQ(s.p2->stream(), 0u);
    EXPECT_EQ(s.wall->canal[2].cart, 0);
}

} // namespace
