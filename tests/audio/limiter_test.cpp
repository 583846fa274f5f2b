// The device limiter on its own: loud bursts held under -1 dBFS without clipping, and the
// material around them passed on exactly, only delayed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/limiter.h"

namespace qv {
namespace {

TEST(Limiter, BurstIsHeldUnderTheThresholdAndQuietMaterialAroundItPassesExactly)
{
    constexpr int kRate = 44100;
    // 0.5 s at 0.5, 0.2 s at 1.8 (two full-scale items summed), 1 s at 0.5 again.
    const int quiet1 = kRate / 2, loud = kRate / 5, quiet2 = kRate;
    const int total = quiet1 + loud + quiet2;
    std::vector<float> in(2 * std::size_t(total));
    for (int i = 0; i < total; ++i) {
        const float amp = i >= quiet1 && i < quiet1 + loud ? 1.8f : 0.5f;
        in[2 * std::size_t(i)] = amp * float(std::sin(2 * M_PI * 440.0 * i / kRate));
        in[2 * std::size_t(i) + 1] = amp * float(std::sin(2 * M_PI * 660.0 * i / kRate));
    }
    for (int period : {64, 512, 1000}) {
        SCOPED_TRACE(period);
        Limiter limiter(kRate);
        const int delay = limiter.latency_frames();
        EXPECT_LE(delay, kRate * 3 / 1000);  // a few milliseconds at most
        std::vector<float> out = in;
        for (int at = 0; at < total; at += period)
            limiter.process(out.data() + 2 * std::size_t(at), std::min(period, total - at));
        float top = 0.0f;
        for (float v : out)
            top = std::max(top, std::fabs(v));
        EXPECT_LE(top, Limiter::kThreshold * 1.0001f);
        // Exact before the burst, and again once the gain has come back (well within 0.5 s).
        for (int i = 0; i + delay < quiet1 - delay; ++i)
            ASSERT_EQ(out[2 * std::size_t(i + delay)], in[2 * std::size_t(i)]) << "frame " << i;
        for (int i = quiet1 + loud + kRate / 2; i + delay < total; ++i)
            ASSERT_EQ(out[2 * std::size_t(i + delay) + 1], in[2 * std::size_t(i) + 1]) << "frame " << i;
    }
}

}  // namespace
}  // namespace qv
