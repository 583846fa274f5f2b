#include "support/sim_studio.h"

#include <gtest/gtest.h>

namespace {

using qv::test::SimStudio;

TEST(PlayerDisplay, MulDivRoundsToNearest)
{
    EXPECT_EQ(qv::mulDiv(100, 16384, 32768), 50);
    EXPECT_EQ(qv::mulDiv(100, 16383, 32768), 50); // 49.997
    EXPECT_EQ(qv::mulDiv(100, 163, 32768), 0);    // 0.497
    EXPECT_EQ(qv::mulDiv(100, 164, 32768), 1);    // 0.5005
    EXPECT_EQ(qv::mulDiv(100, 32768, 32768), 100);
}

TEST(PlayerDisplay, TickShowsTimesBarAndMeters)
{
    SimStudio s;
    s.putTone(1, 10.0, -1, 0.5, 0.25);
    s.p1->AudioOpenPlay(1);
    s.step(2500);
    // 2500 ms heard: 2.5 s rounds down, 7.5 s remaining rounds down, bar 25 %.
    ASSERT_EQ(s.positionMs(*s.p1), 2500);
    EXPECT_EQ(s.p1->display.elapsed, "00:02");
    EXPECT_EQ(s.p1->display.remain, "-00:07");
    EXPECT_EQ(s.p1->display.position, 25);
    EXPECT_EQ(s.p1->display.meterLeft, 50);
    EXPECT_EQ(s.p1->display.meterRight, 25);
    s.step(100);
    EXPECT_EQ(s.p1->display.elapsed, "00:03"); // 2.6 s
}

TEST(PlayerDisplay, StoredLengthShorterThanTheFile)
{
    SimStudio s;
    s.putTone(1, 6.0, 3000);
    s.p1->AudioOpenPlay(1);
    EXPECT_EQ(s.p1->display.remain, "-00:03");
    s.step(2000);
    EXPECT_EQ(s.p1->display.remain, "-00:01");
    s.step(2000); // 4 s: past the stored length
    EXPECT_EQ(s.p1->display.remain, "-00:00"); // the last text, from 2.95 s
    EXPECT_EQ(s.p1->display.position, 100);
    EXPECT_EQ(s.p1->display.elapsed, "00:04");
}

TEST(PlayerDisplay, SeekingByClick)
{
    SimStudio s;
    s.putTone(1, 10.0);
    s.p1->AudioOpenPlay(1);
    s.step(3000);
    s.p1->pbPositionMouseDown(0, 200); // left edge
    EXPECT_EQ(s.positionMs(*s.p1), 0);
    EXPECT_EQ(s.p1->display.elapsed, "00:00");
    EXPECT_EQ(s.p1->display.position, 0);
    s.p1->pbPositionMouseDown(100, 200);
    EXPECT_EQ(s.positionMs(*s.p1), 5000);
    EXPECT_EQ(s.p1->display.position, 50);
    EXPECT_EQ(s.p1->display.remain, "-00:05");
    s.p1->pbPositionMouseDown(200, 200); // right edge: the end, which the next ticks handle
    s.step(150);
    EXPECT_EQ(s.wall->canal[1].cart, 0);

    // A paused item moves but stays paused with its timer off.
    s.p1->AudioOpenPlay(1);
    s.p1->bt_pauseClick();
    s.timer1.stop();
    s.p1->pbPositionMouseDown(50, 200);
    EXPECT_EQ(s.positionMs(*s.p1), 2500);
    EXPECT_EQ(s.engine.state(s.p1->stream()), qv::StreamState::Paused);
    EXPECT_FALSE(s.timer1.isActive());
}

TEST(PlayerDisplay, VeryShortItemSeeksInSteps)
{
    SimStudio s;
    s.putTone(1, 0.1); // 100 ms over 200 pixels: 0.5 ms a pixel, less than 20 ms
    s.p1->AudioOpenPlay(1);
    s.p1->pbPositionMouseDown(3, 200);
    EXPECT_EQ(s.positionMs(*s.p1), 60);
    s.p1->pbPositionMouseDown(10, 200); // 200 ms: beyond the end
    s.step(150);
    EXPECT_EQ(s.wall->canal[1].cart, 0);
}

TEST(PlayerDisplay, HoverTime)
{
    SimStudio s;
    s.p1->pbPositionMouseEnter();
    s.p1->pbPositionMouseMove(50, 200); // an empty player
    EXPECT_TRUE(s.p1->display.hoverVisible);
    EXPECT_EQ(s.p1->display.hoverText, "");

    s.putTone(1, 213.0, -1, 0.5, 0.25, 8000); // 3:33, one second per pixel on a 213-pixel bar
    s.p1->AudioOpenPlay(1);
    s.p1->pbPositionMouseMove(83, 213);
    EXPECT_EQ(s.p1->display.hoverText, "[01:23 -02:10]");
    s.p1->pbPositionMouseMove(213, 213);
    EXPECT_EQ(s.p1->display.hoverText, "[03:33 -]");
    s.p1->pbPositionMouseLeave();
    EXPECT_FALSE(s.p1->display.hoverVisible);
}

TEST(PlayerDisplay, VolumeBarReadBackTruncates)
{
    SimStudio s;
    s.putTone(1, 10.0);
    s.p1->AudioOpenPlay(1);
    s.p1->trackVolumeChange(57);
    s.step(100);
    EXPECT_EQ(s.p1->display.volume, 56);
}

} // namespace
