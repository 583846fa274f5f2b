#include "players/output_watch.h"
#include "support/sim_studio.h"

#include <gtest/gtest.h>

namespace {

using qv::test::SimStudio;

// A card pulled during a cart: the item is held where it stood (not ended by the rule that
// ends an item whose position stops moving, not logged) and goes on when the card returns.
TEST(LostOutput, TheItemIsHeldNotEndedAndGoesOnWhenTheCardReturns)
{
    SimStudio s;
    s.cfg.rec_log = "1";
    qv::OutputWatch watch(s.engine);
    s.putTone(1, 3.0);
    s.p1->AudioOpenPlay(1);
    s.step(1000);
    const double before = s.positionMs(*s.p1);

    ASSERT_TRUE(s.engine.simulate_device_loss(1));
    s.step(6000); // twice the item's length
    EXPECT_TRUE(s.p1->holdsCart());
    EXPECT_EQ(s.wall->cart(1).panelColour, qv::clRed);
    EXPECT_TRUE(s.log.isEmpty());
    EXPECT_NEAR(s.positionMs(*s.p1), before, 60.0);
    const QStringList lost = watch.poll();
    ASSERT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost[0].startsWith("Sound card lost: ")) << lost[0].toStdString();
    EXPECT_EQ(watch.lostOutputs().size(), 1);

    ASSERT_TRUE(s.engine.simulate_device_return(1));
    s.step(2500);
    EXPECT_FALSE(s.p1->holdsCart());
    ASSERT_EQ(s.log.size(), 1); // one line, for the whole item
    const QStringList back = watch.poll();
    ASSERT_FALSE(back.isEmpty());
    EXPECT_TRUE(back.last().startsWith("Sound card back: ")) << back.last().toStdString();
    EXPECT_TRUE(watch.lostOutputs().isEmpty());
}

} // namespace
