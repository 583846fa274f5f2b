// The AGC DSP on its own: sample-exact checks of the rules the effect promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/agc.h"

namespace qv {
namespace {

constexpr int kRate = 44100;

// Runs `seconds` of a stereo sine of amplitude `amp` through the effect; returns the output peak
// over the last 100 ms and the highest absolute sample of the whole run.
struct FeedResult {
    float tail_peak = 0.0f;
    float max_sample = 0.0f;
};
FeedResult feed(Agc& agc, float amp, double seconds, int period = 512)
{
    FeedResult r;
    std::vector<float> buf(std::size_t(period) * 2);
    const int total = int(seconds * kRate);
    static long phase = 0;
    for (int done = 0; done < total; done += period) {
        const int n = std::min(period, total - done);
        for (int i = 0; i < n; ++i, ++phase)
            buf[2 * std::size_t(i)] = buf[2 * std::size_t(i) + 1] = amp * float(std::sin(2 * M_PI * 440.0 * double(phase) / kRate));
        agc.process(buf.data(), n);
        for (int i = 0; i < n * 2; ++i) {
            const float a = std::fabs(buf[std::size_t(i)]);
            r.max_sample = std::max(r.max_sample, a);
            if (done + i / 2 >= total - kRate / 10)
                r.tail_peak = std::max(r.tail_peak, a);
        }
    }
    return r;
}

TEST(Agc, RaisesQuietMaterialToTargetAfterTheDelay)
{
    Agc agc;
    agc.reset(AgcParams{}, kRate);
    const FeedResult during_delay = feed(agc, 0.1f, 0.45);
    EXPECT_NEAR(during_delay.tail_peak, 0.1f, 0.002f);
    const FeedResult later = feed(agc, 0.1f, 2.5);
    EXPECT_NEAR(later.tail_peak, 0.75f, 0.02f);
}

TEST(Agc, NeverExceedsFullScaleWhenLoudMaterialFollowsAmplifiedQuietMaterial)
{
    for (int period : {64, 441, 512, 1000}) {
        SCOPED_TRACE(period);
        Agc agc;
        AgcParams p;
        p.gain = 4.0f;
        agc.reset(p, kRate);
        feed(agc, 0.02f, 1.0, period);  // at the quiet threshold: gain climbs
        const FeedResult loud = feed(agc, 1.0f, 1.0, period);
        EXPECT_LE(loud.max_sample, 1.0f + 1e-6f);
        EXPECT_NEAR(loud.tail_peak, 0.75f, 0.05f);  // and then settles at target
    }
}

TEST(Agc, DoesNotRaiseMaterialBelowTheQuietLevel)
{
    Agc agc;
    agc.reset(AgcParams{}, kRate);
    const FeedResult r = feed(agc, 0.015f, 3.0);
    EXPECT_NEAR(r.tail_peak, 0.015f, 0.0005f);
    EXPECT_FLOAT_EQ(agc.current_gain(), 1.0f);
}

TEST(Agc, GainChangesAtMostByRatePerBlock)
{
    Agc agc;
    AgcParams p;
    p.delay = 0.0f;
    p.rate = 0.05f;
    agc.reset(p, kRate);
    std::vector<float> block(2 * 441, 0.1f);
    float previous = agc.current_gain();
    for (int b = 0; b < 20; ++b) {
        std::fill(block.begin(), block.end(), 0.1f);
        agc.process(block.data(), 441);
        EXPECT_NEAR(agc.current_gain(), previous * 1.05f, 1e-4f);
        previous = agc.current_gain();
    }
}

TEST(Agc, ComesDownGraduallyBeforeALoudOnsetWhateverTheBlockPhase)
{
    // Quiet material held at the target by a gain of 15, then a loud onset at a zero
    // crossing, at several places within the effect's 10 ms blocks. The effect sees the
    // whole signal at once, so it can know the onset in advance.
    for (int onset : {13250, 13300, 13450, 13600, 13650}) {
        SCOPED_TRACE(onset);
        Agc agc;
        AgcParams p;
        p.gain = 15.0f;
        agc.reset(p, kRate);
        std::vector<float> buf(2 * std::size_t(kRate));
        for (int i = 0; i < kRate; ++i) {
            const float s = (i < onset ? 0.05f : 0.95f) * float(std::sin(2 * M_PI * 441.0 * i / kRate));
            buf[2 * std::size_t(i)] = buf[2 * std::size_t(i) + 1] = s;
        }
        agc.process(buf.data(), kRate);
        float jump = 0.0f, top = 0.0f;
        for (int i = 1; i < kRate; ++i) {
            jump = std::max(jump, std::fabs(buf[2 * std::size_t(i)] - buf[2 * std::size_t(i) - 2]));
            top = std::max(top, std::fabs(buf[2 * std::size_t(i)]));
        }
        // The loud sine moves by up to 0.063 between samples once its gain is down to 1.05; its
        // first, small samples still ride on the last of the ramp. The step this replaces
        // moved the output by 0.68 at once.
        EXPECT_LE(jump, 0.1f);
        EXPECT_LE(top, 1.0f);
        // Still raised until a few milliseconds before the onset (a peak of the quiet sine).
        EXPECT_NEAR(std::fabs(buf[2 * std::size_t(onset - 275)]), 0.75f, 0.05f);
    }
}

TEST(Agc, RejectsOutOfRangeParameters)
{
    EXPECT_TRUE(Agc::valid(AgcParams{}));
    const std::vector<AgcParams> bad{
        {0.0f, 0.02f, 0.02f, 1.0f, 0.5f},   {1.5f, 0.02f, 0.02f, 1.0f, 0.5f},  {0.75f, 0.9f, 0.02f, 1.0f, 0.5f},
        {0.75f, 0.02f, -0.1f, 1.0f, 0.5f},  {0.75f, 0.02f, 0.02f, 0.0f, 0.5f}, {0.75f, 0.02f, 0.02f, 1.0f, -1.0f},
        {0.75f, 0.02f, 0.02f, NAN, 0.5f},
    };
    for (const auto& p : bad)
        EXPECT_FALSE(Agc::valid(p)) << p.target << " " << p.quiet << " " << p.rate << " " << p.gain << " " << p.delay;
}

}  // namespace
}  // namespace qv
