// An output that stops asking for audio for a while (a busy machine, a sound server that is
// late) holds the item where it is: it plays on afterwards from there, its log line is
// written once at its real end, and AUTO neither skips nor hurries.
#include "support/sim_studio.h"

#include <gtest/gtest.h>

namespace {

using qv::test::SimStudio;

struct StallCase {
    int stallMs;
    bool autoOn;
};

class OutputStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(OutputStall, TheItemPlaysOnAndEndsOnceAtItsRealEnd)
{
    const StallCase c = GetParam();
    SimStudio s;
    s.cfg.rec_log = "1";
    s.cfg.stopblank = "1"; // AUTO stops after cart 2
    s.putTone(1, 6.0, -1, 0.5, 0.25, 8000);
    s.putTone(2, 2.0, -1, 0.5, 0.25, 8000);
    if (c.autoOn)
        s.seq->CHK_AUTOClick(true);
    s.p1->AudioOpenPlay(1);
    s.step(1000);
    const double before = s.positionMs(*s.p1);

    s.stallOutputs(c.stallMs);
    EXPECT_TRUE(s.p1->holdsCart());
    EXPECT_TRUE(s.playing(*s.p1));
    EXPECT_NEAR(s.positionMs(*s.p1), before, 1.0);
    EXPECT_TRUE(s.log.isEmpty());

    s.step(4800); // 5.8 s of the 6 s heard: still on air
    EXPECT_TRUE(s.p1->holdsCart());
    EXPECT_NEAR(s.positionMs(*s.p1), 5800.0, 60.0);
    EXPECT_TRUE(s.log.isEmpty());
    if (c.autoOn) {
        EXPECT_EQ(s.wall->canal[2].cart, 2) << "cart 2 waits for cart 1's end";
    }

    s.step(300);
    EXPECT_FALSE(s.p1->holdsCart());
    ASSERT_EQ(s.log.size(), 1);
    EXPECT_EQ(s.playing(*s.p2), c.autoOn);
    if (c.autoOn) {
        s.step(2200);
        EXPECT_FALSE(s.p2->holdsCart());
        EXPECT_EQ(s.log.size(), 2) << "cart 2 played whole, once";
    }
}

INSTANTIATE_TEST_SUITE_P(Stalls, OutputStall,
                         ::testing::Values(StallCase{300, false}, StallCase{1000, false}, StallCase{5000, false},
                                           StallCase{300, true}, StallCase{1000, true}, StallCase{5000, true}),
                         [](const auto &info) {
                             return std::to_string(info.param.stallMs) + "ms" + (info.param.autoOn ? "Auto" : "Manual");
                         });

// The notification of an end may be missed (a sync refused); the stream that stopped at its
// end still ends the item, once, and an end whose last buffer stands still is not held forever.
TEST(OutputStall, AnEndWithoutItsNotificationStillEndsTheItemOnce)
{
    SimStudio s;
    s.cfg.rec_log = "1";
    s.putTone(1, 1.0, -1, 0.5, 0.25, 8000);
    s.p1->AudioOpenPlay(1);
    ASSERT_TRUE(s.engine.remove_sync(s.p1->stream(), s.p1->sync()));
    s.p1->sync() = 0;
    s.step(1300);
    EXPECT_FALSE(s.p1->holdsCart());
    EXPECT_EQ(s.log.size(), 1);
}

} // namespace
