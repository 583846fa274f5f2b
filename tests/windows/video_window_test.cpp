// The video window and screen against a fake player: what each notification and control
// does, and how closing hands the item back to the player that started it.
#include "support/fake_dialogs.h"
#include "support/fake_video_player.h"
#include "support/sim_studio.h"
#include "windows/video_screen.h"
#include "windows/video_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using qv::MonitorArea;
using qv::test::FakeVideoPlayer;

// Each entry is a monitor's full geometry followed by the area left for windows; here that area is
// 30 pixels shorter.
const std::vector<MonitorArea> kOneMonitor{{QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 738)}};
// The second monitor sits to the right of the first, at x = 1366, with its whole area free.
const std::vector<MonitorArea> kTwoMonitors{{QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 738)},
                                            {QRect(1366, 0, 1920, 1080), QRect(1366, 0, 1920, 1080)}};

class VideoWindow : public ::testing::Test {
protected:
    VideoWindow()
    {
        // The lambda reads the member at call time, so a test can swap monitors before showing a
        // video.
        screen.monitors = [this] { return monitors; };
        window.resize(600, 260);
    }
    ~VideoWindow() override { window.hide(); }

    // Shows a file and has it opened as the library would.
    void play(const QString &path, qint64 durationUs = 65'900'000, int w = 320, int h = 240)
    {
        window.showVideo(path);
        // Stands in for the library's notification that the file opened.
        player.reportOpened(w, h, durationUs);
    }

    std::vector<MonitorArea> monitors = kOneMonitor;
    FakeVideoPlayer player;
    qv::test::FakeDialogs dialogs;
    // Handed to the window by reference, and tests read it afterwards. Starting from "1", an end
    // gives "3"; from "2", an end or a stop gives "4". A start timeout gives "5".
    QString video_state = QStringLiteral("1");
    int monitor_out = 1;
    // Declared before the window, which is built with it.
    qv::TTela screen{&player};
    qv::Tform_video window{player, screen, video_state, monitor_out, dialogs};
};

TEST_F(VideoWindow, ShowingOpensTheFileWithNeutralPictureSettings)
{
    player.ratio = 16.0 / 9.0;
    player.flip = true;
    window.showVideo("/v/clip.mp4");
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(player.connected());
    // The neutral filter string is sent on every show.
    EXPECT_EQ(player.filters, "hue=b=0:s=1:h=0");
    EXPECT_EQ(player.calls.last(), "open /v/clip.mp4");
    EXPECT_EQ(window.trbSaturation->value(), 10);
    EXPECT_TRUE(window.chkVerticalFlip->isChecked());
    // The flip box and the aspect entry are taken from the player's current settings; 16:9 is
    // entry 3.
    EXPECT_EQ(window.cboAspectRatio->currentIndex(), 3);
    EXPECT_EQ(window.cb_monitor->count(), 1);
    // The window title carries the full file name, while the screen title drops the extension.
    EXPECT_EQ(window.windowTitle(), "Quelvora - clip.mp4");
    EXPECT_EQ(screen.windowTitle(), "clip");
}

TEST_F(VideoWindow, AspectEntryFollowsThePlayersRatio)
{
    // Ratio 0 is entry 0, -1 is entry 1, and the four fixed ratios follow. Any other ratio, such
    // as 1.5, falls back to entry 0. Choosing an entry sets the player's ratio back.
    const std::pair<double, int> cases[] = {{0, 0}, {-1, 1}, {4.0 / 3.0, 2}, {16.0 / 9.0, 3}, {1.85, 4}, {2.35, 5}, {1.5, 0}};
    for (const auto &[ratio, index] : cases) {
        player.ratio = ratio;
        window.showVideo("/v/clip.mp4");
        EXPECT_EQ(window.cboAspectRatio->currentIndex(), index) << ratio;
        // Closing between cases makes every show start from scratch.
        window.close();
    }
    window.showVideo("/v/clip.mp4");
    window.cboAspectRatio->activated(4);
    EXPECT_DOUBLE_EQ(player.ratio, 1.85);
    window.cboAspectRatio->activated(1);
    EXPECT_DOUBLE_EQ(player.ratio, -1);
}

TEST_F(VideoWindow, OpenedAndPositionNotificationsFillTheReadout)
{
    // 3,725,900,000 µs is 3725.9 s; whole seconds give 1:02:05.
    play("/v/clip.mp4", 3'725'900'000); // 1:02:05.9
    EXPECT_EQ(window.lb_size->text(), "(320 x 240)");
    EXPECT_EQ(window.lb_duration->text(), "1:02:05");
    EXPECT_EQ(window.lbl_time->text(), "0:00:00");
    EXPECT_EQ(window.TrackBar1->value(), 0);
    // The slider's range is its width in pixels, one step per pixel.
    EXPECT_EQ(window.TrackBar1->maximum(), window.TrackBar1->width());
    EXPECT_FALSE(player.calls.last().startsWith("seek")) << "setting the slider is no seek";

    player.reportPosition(65'400'000); // 1:05.4 of 1:02:05.9
    EXPECT_EQ(window.lbl_time->text(), "0:01:05");
    // After a position report, the duration label shows what is left.
    EXPECT_EQ(window.lb_duration->text(), "1:01:00"); // whole seconds: 3725 - 65
    // The selection marks the played share: position times maximum divided by length, in 64-bit
    // integers.
    EXPECT_EQ(window.TrackBar1->selectionEnd(), int(65'400'000LL * window.TrackBar1->maximum() / 3'725'900'000LL));
    EXPECT_EQ(window.TrackBar1->value(), 0) << "the thumb stays where the operator left it";

    // The operator moves the thumb: a seek to the same share of the length.
    const int max = window.TrackBar1->maximum();
    window.TrackBar1->setValue(max / 2);
    // A moved thumb seeks to value × length ÷ maximum, computed in integers.
    EXPECT_EQ(player.calls.last(), QStringLiteral("seek %1").arg(qint64(max / 2) * 3'725'900'000LL / max));
}

TEST_F(VideoWindow, PictureControlsSendFilterCommands)
{
    play("/v/clip.mp4");
    player.filterCommands.clear();
    window.trbBrightness->setValue(5);
    window.trbSaturation->setValue(-25);
    window.trbHue->setValue(90);
    window.btnSaturation->click();
    window.btnBrightness->click();
    // Brightness and saturation slider values are divided by 10 (5 → 0.5, -25 → -2.5), and hue is
    // sent in degrees. The reset buttons send s=1 and b=0 and put the saturation slider back to
    // 10.
    const QList<QStringList> expected{{"hue", "b", "0.5"}, {"hue", "s", "-2.5"}, {"hue", "h", "90"},
                                      {"hue", "s", "1"},   {"hue", "b", "0"}};
    EXPECT_EQ(player.filterCommands, expected);
    EXPECT_EQ(window.trbSaturation->value(), 10);
    EXPECT_EQ(window.FSaturation, 10);

    window.SoundLevel->setValue(40);
    EXPECT_EQ(player.calls.last(), "volume 40");
    window.chkVerticalFlip->click();
    EXPECT_EQ(player.flip, window.chkVerticalFlip->isChecked());
}

TEST_F(VideoWindow, RepeatRestartsAtEveryEndUntilReleased)
{
    play("/v/clip.mp4");
    window.bt_repeat->click();
    ASSERT_TRUE(window.bt_repeat->isChecked());
    // Three rounds show that repeat holds past the first end.
    for (int round = 0; round < 3; ++round) {
        player.calls.clear();
        // Calls are cleared again after this line because moving the slider itself sends a seek.
        window.TrackBar1->setValue(50); // the operator had moved it
        player.calls.clear();
        player.reportEnd();
        // A repeat restart is a seek to 0 followed by resume, with the thumb back at 0 and the
        // state unchanged.
        EXPECT_EQ(player.calls, QStringList({"seek 0", "resume"})) << round;
        EXPECT_EQ(window.TrackBar1->value(), 0);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(video_state, "1");
    }
    window.bt_repeat->click();
    // With repeat released, an end closes both windows, disconnects the player and sets state "3".
    player.reportEnd();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(video_state, "3");
    EXPECT_FALSE(player.connected());
}

TEST_F(VideoWindow, StopClosesAPictureButRewindsAVideo)
{
    play("/v/clip.mp4");
    player.calls.clear();
    window.bt_stop1->click();
    // On a video, stop pauses and rewinds, keeps the window open and checks the pause button.
    EXPECT_EQ(player.calls, QStringList({"pause", "seek 0"}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.bt_pause1->isChecked());
    window.close();

    video_state = "2";
    // A still picture opened with zero length and state "2": stop closes the window, sends stop
    // and sets "4".
    play("/v/slide.PNG", 0, 640, 360);
    window.bt_stop1->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(player.calls.last(), "stop");
    EXPECT_EQ(video_state, "4");
}

TEST_F(VideoWindow, BackRewindsAndShowsTheWholeLength)
{
    play("/v/clip.mp4", 125'000'000);
    player.reportPosition(60'000'000);
    player.calls.clear();
    window.bt_back1->click();
    EXPECT_EQ(player.calls, QStringList({"pause", "seek 0"}));
    EXPECT_EQ(window.lbl_time->text(), "0:00:00");
    // Back shows the full 125 s length again, as 0:02:05, and clears the played selection.
    EXPECT_EQ(window.lb_duration->text(), "0:02:05");
    EXPECT_EQ(window.TrackBar1->selectionEnd(), 0);
}

TEST_F(VideoWindow, ASecondVideoShowsItsOwnLengthAndClosesAtItsEnd)
{
    play("/v/first.mp4", 10'000'000);
    player.reportEnd();
    ASSERT_EQ(video_state, "3");

    // The same window is reused; the state set before showing decides which value the next end
    // leaves.
    video_state = "2";
    play("/v/second.mkv", 7'500'000);
    EXPECT_EQ(player.calls.last(), "open /v/second.mkv");
    EXPECT_EQ(window.lb_duration->text(), "0:00:07");
    player.reportPosition(3'000'000);
    EXPECT_EQ(window.lbl_time->text(), "0:00:03");
    // Seven whole seconds minus three: the remaining time counts whole seconds, not 4.5.
    EXPECT_EQ(window.lb_duration->text(), "0:00:04");
    player.reportEnd();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(video_state, "4");
}

TEST_F(VideoWindow, WithoutTheLibraryItSaysWhyAndOpensNothing)
{
    player.isAvailable = false;
    window.showVideo("/v/clip.mp4");
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message shown is the player's own error text, and no call reaches the player.
    EXPECT_EQ(dialogs.messages[0], player.error);
    EXPECT_TRUE(player.calls.isEmpty());
    window.close();
    EXPECT_EQ(video_state, "3") << "closing still hands the item back";
}

// A file whose first picture never comes (a stalled disk or share) ends like a failed open,
// so the channel is handed back; one that starts in time is left alone.
TEST_F(VideoWindow, AVideoThatDoesNotStartInTimeIsClosedAndHandedBack)
{
    // Shortened so the timeout fires within the test.
    window.startTimeoutMs = 50;
    window.showVideo("/v/stalled.mp4");
    ASSERT_TRUE(window.isVisible());
    // qWaitFor runs the event loop, letting the start timer fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    EXPECT_EQ(video_state, "5") << "handed back as never started";
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(player.calls.last(), "stop");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].endsWith("/v/stalled.mp4")) << dialogs.messages[0].toStdString();

    video_state = "1";
    play("/v/clip.mp4");
    // Four times the timeout passes after the open report, and the window stays, so a report in
    // time stops the timeout.
    QTest::qWait(200);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(video_state, "1");
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST(VideoScreenPlacement, ByMonitorAndOptions)
{
    struct Case {
        const char *name;
        std::vector<MonitorArea> monitors;
        int monitorOut;
        bool originalSize, fullScreenTicked;
        QRect rect;
        bool frameless, fullScreen;
    };
    // The last argument, 250, is taken off the first monitor's free height: 738 - 250 = 488.
    // Ticking full screen there covers all 1366 × 768 without a frame, but without the full-screen
    // flag. The second monitor is covered with both flags. A monitor number beyond the list falls
    // back to monitor 1.
    const Case cases[] = {
        {"monitor 1 above the window", kOneMonitor, 1, false, false, QRect(0, 0, 1366, 738 - 250), false, false},
        {"monitor 1 full screen ticked", kOneMonitor, 1, false, true, QRect(0, 0, 1366, 768), true, false},
        {"original size", kOneMonitor, 1, true, false, QRect(0, 0, 320, 240), false, false},
        {"second monitor covered", kTwoMonitors, 2, false, false, QRect(1366, 0, 1920, 1080), true, true},
        {"unplugged monitor falls back to 1", kOneMonitor, 3, false, false, QRect(0, 0, 1366, 738 - 250), false, false},
    };
    for (const Case &c : cases) {
        const qv::ScreenPlacement p = qv::placeVideoScreen(c.monitors, c.monitorOut, c.originalSize, c.fullScreenTicked, 250);
        EXPECT_EQ(p.rect, c.rect) << c.name;
        EXPECT_EQ(p.frameless, c.frameless) << c.name;
        EXPECT_EQ(p.fullScreen, c.fullScreen) << c.name;
    }
}

TEST_F(VideoWindow, OnASecondMonitorTheScreenOpensFullWithoutADoubleClick)
{
    monitors = kTwoMonitors;
    monitor_out = 2;
    window.showVideo("/v/clip.mp4");
    // On the second monitor the screen goes full screen on its own, and the tick box follows. The
    // monitor list's index 1 stands for monitor_out 2.
    EXPECT_TRUE(screen.fullScreen);
    EXPECT_TRUE(window.cb_fullscreen->isChecked());
    EXPECT_TRUE(screen.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(screen.geometry(), QRect(1366, 0, 1920, 1080));
    EXPECT_EQ(window.cb_monitor->count(), 2);
    EXPECT_EQ(window.cb_monitor->currentIndex(), 1);
    // A click there leaves the control window alone.
    screen.FormClick();
    EXPECT_TRUE(window.isVisible());
}

TEST_F(VideoWindow, ClicksAndDoubleClicksOnTheFirstMonitor)
{
    window.showVideo("/v/clip.mp4");
    const QRect placed = screen.geometry();
    // On monitor 1, each click toggles the control window.
    screen.FormClick();
    EXPECT_FALSE(window.isVisible());
    screen.FormClick();
    EXPECT_TRUE(window.isVisible());

    // A double click toggles full screen. Going back restores the earlier geometry and frame,
    // shows the controls again and unticks the box.
    screen.FormDblClick();
    EXPECT_TRUE(screen.fullScreen);
    EXPECT_EQ(screen.geometry(), kOneMonitor[0].geometry);
    EXPECT_FALSE(window.isVisible()) << "full screen on monitor 1 hides the controls";
    EXPECT_TRUE(window.cb_fullscreen->isChecked());
    screen.FormDblClick();
    EXPECT_FALSE(screen.fullScreen);
    EXPECT_EQ(screen.geometry(), placed);
    EXPECT_FALSE(screen.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.cb_fullscreen->isChecked());
}

TEST_F(VideoWindow, MonitorChoiceMovesTheScreenFullScreenThere)
{
    monitors = kTwoMonitors;
    play("/v/clip.mp4");
    // Entry 1 sets monitor_out to 2 and fills that monitor.
    window.cb_monitor->activated(1);
    EXPECT_EQ(monitor_out, 2);
    EXPECT_TRUE(screen.fullScreen);
    EXPECT_EQ(screen.geometry(), kTwoMonitors[1].geometry);
}

TEST_F(VideoWindow, OriginalSizeGivesTheFrameSizeAndBack)
{
    // Original size uses the frame size reported at open; a second click restores the size from
    // before.
    play("/v/clip.mp4", 1'000'000, 400, 300);
    const QSize before = screen.size();
    window.cb_originalsize->click();
    EXPECT_EQ(screen.size(), QSize(400, 300));
    EXPECT_FALSE(window.cb_fullscreen->isChecked());
    window.cb_originalsize->click();
    EXPECT_EQ(screen.size(), before);
}

// A video cart on channel 1: the player waits while the window shows, and closing the
// window ends the item with one video line in the play log.
TEST(VideoHandOver, ClosingTheWindowEndsTheChannelsItemWithOneVideoLine)
{
    qv::test::SimStudio s;
    // With rec_log set to "1", the finished item is expected to leave one line in the play log.
    s.cfg.rec_log = "1";
    FakeVideoPlayer player;
    int monitor_out = 1;
    qv::TTela screen(&player);
    qv::Tform_video window(player, screen, s.shared.video_state, monitor_out, s.dialogs);
    screen.monitors = [] { return kOneMonitor; };
    // Routes the player's video request to this window.
    s.p1->showVideo = [&](const QString &path) { window.showVideo(path); };
    const QString folder = s.dir.path() + "/";
    QFile(folder + "clip.mp4").open(QIODevice::WriteOnly); // the wall marks missing files
    qv::writeCartRow(s.wall->shownTable(), 1,
                     qv::CartRow::media(1, folder, "clip.mp4", "0:02", 2000, {}, {}, qv::kDesignedCartColour));
    // Applied to the wall's current page after the row is written and before cart 1 is played.
    s.wall->muda_pagina(s.wall->page);

    s.p1->AudioOpenPlay(1);
    EXPECT_EQ(s.shared.video_state, "1");
    EXPECT_EQ(player.calls.last(), "open " + folder + "clip.mp4");
    // The cart panel turns red while its video is on.
    EXPECT_EQ(s.wall->cart(1).panelColour, qv::clRed);
    s.step(500);
    // While the video shows, the player writes no log line and keeps timer1 running.
    EXPECT_TRUE(s.log.isEmpty());
    EXPECT_TRUE(s.timer1.isActive());

    // A second video on the other player waits its turn: nothing happens.
    s.p2->AudioOpenPlay(1);
    EXPECT_EQ(s.shared.video_state, "1");

    // The 500 ms step plus these 1.5 s give the log's 10:00:00 to 10:00:02 span.
    s.clock.advanceMs(1500);
    player.reportOpened(320, 240, 2'000'000);
    player.reportEnd();
    EXPECT_EQ(s.shared.video_state, "3");
    // The channel's next step turns state "3" into "0", writes the log line, clears the cart from
    // the channel and stops timer1.
    s.step(100);
    EXPECT_EQ(s.shared.video_state, "0");
    ASSERT_EQ(s.log.size(), 1);
    EXPECT_TRUE(s.log[0].startsWith("CH1v - 10:00:00 - 10:00:02 - [0:02] clip.mp4")) << s.log[0].toStdString();
    // The log line ends with the folder in brackets.
    EXPECT_TRUE(s.log[0].endsWith(" (" + folder + ")")) << s.log[0].toStdString();
    EXPECT_EQ(s.wall->canal[1].cart, 0);
    EXPECT_FALSE(s.timer1.isActive());
}

TEST(VideoHandOver, WithoutAVideoLibraryTheCartIsRefusedWithTheReason)
{
    qv::test::SimStudio s;
    // No window is wired; the unavailable reason alone must refuse the cart.
    s.p1->showVideo = [](const QString &) {};
    s.p1->videoUnavailable = [] { return QStringLiteral("The video library libmpv could not be loaded."); };
    qv::writeCartRow(s.wall->shownTable(), 1,
                     qv::CartRow::media(1, "/v/", "clip.mp4", "0:02", 2000, {}, {}, qv::kDesignedCartColour));
    s.wall->muda_pagina(s.wall->page);
    s.p1->AudioOpenPlay(1);
    EXPECT_EQ(s.shared.video_state, "0");
    ASSERT_EQ(s.dialogs.messages.size(), 1);
    // The message begins with its code and the file path and ends with the library's reason. The
    // state stays "0" and the panel keeps the button face colour.
    EXPECT_TRUE(s.dialogs.messages[0].startsWith("E1555[4]- opening file: /v/clip.mp4\n"));
    EXPECT_TRUE(s.dialogs.messages[0].endsWith("libmpv could not be loaded."));
    EXPECT_EQ(s.wall->cart(1).panelColour, qv::clBtnFace);
}

} // namespace
