// What a measured loudness means for an item: the static gain it plays with and the words a
// cart or a jingle shows.
#include "core/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using qv::Loudness;

// Builds a measured item with a fixed range; the peak is -1 dBTP unless a case needs another.
Loudness measured(double lufs, double peak = -1.0)
{
    Loudness l;
    l.integratedLufs = lufs;
    l.truePeakDbtp = peak;
    l.rangeLu = 5.0;
    return l;
}

TEST(NormalisationGain, TargetLessLoudnessCappedUpwardsOnly)
{
    const struct {
        const char *what;
        std::optional<Loudness> l;
        double target, maxBoost, expectedDb;
    } cases[] = {
        {"a loud spot comes down", measured(-9.0), -23.0, 12.0, -14.0},
        {"a quiet ID comes up", measured(-30.0), -23.0, 12.0, 7.0},
        {"a very quiet voice track only up to the boost", measured(-45.0), -23.0, 12.0, 12.0},
        {"no boost allowed", measured(-30.0), -23.0, 0.0, 0.0},
        {"no limit on the way down", measured(0.5), -23.0, 12.0, -23.5},
        {"already at the target", measured(-23.0), -23.0, 12.0, 0.0},
        {"a streaming target", measured(-20.0), -14.0, 12.0, 6.0},
        {"not measured yet: unity", std::nullopt, -23.0, 12.0, 0.0},
        {"silence: unity, not the full boost", Loudness{}, -23.0, 12.0, 0.0},
    };
    // The gain is the target minus the measurement, capped only upwards by maxBoost: -45 towards
    // -23 would be +22 and is held to +12, while 0.5 comes down the full -23.5.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const double db = qv::normalisationGainDb(c.l, c.target, c.maxBoost);
        EXPECT_NEAR(db, c.expectedDb, 1e-9);
        const float g = qv::normalisationGain(c.l, c.target, c.maxBoost);
        // The linear float gain is checked back in decibels with a looser bound that float
        // rounding needs.
        EXPECT_NEAR(20.0 * std::log10(double(g)), c.expectedDb, 1e-4);
        if (c.expectedDb == 0.0) {
            EXPECT_EQ(g, 1.0f); // exactly: unity leaves the samples untouched
        }
    }
}

TEST(NormalisationGain, EachPathHasItsOwnSwitch)
{
    qv::LoudnessSettings s;
    s.jingles = true;
    // Channels 0 to 5; the jingles switch alone covers channel 3 only.
    const bool expected[] = {false, false, false, true, false, false};
    for (int ch = 0; ch <= 5; ++ch)
        EXPECT_EQ(qv::normalisesChannel(s, ch), expected[ch]) << ch;
    // Resetting clears every switch before the next one is tried alone.
    s = {};
    s.players = true;
    EXPECT_TRUE(qv::normalisesChannel(s, 1) && qv::normalisesChannel(s, 2));
    EXPECT_FALSE(qv::normalisesChannel(s, 3) || qv::normalisesChannel(s, 4) || qv::normalisesChannel(s, 5));
    s = {};
    s.cue = true;
    // Channel 4 follows the cue switch, not the players switch.
    EXPECT_TRUE(qv::normalisesChannel(s, 4));
    EXPECT_FALSE(qv::normalisesChannel(s, 1));
}

TEST(LoudnessTexts, HintsSayWhatWasMeasuredAndWhatPlays)
{
    qv::LoudnessSettings s; // -23 target, +12 boost
    // One decimal each: -14.24 gives -14.2 and -0.76 gives -0.8, while -0.04 shows as 0.0 with no
    // minus sign.
    EXPECT_EQ(qv::loudnessText(measured(-14.24, -0.76)), "-14.2 LUFS, peak -0.8 dBTP");
    EXPECT_EQ(qv::loudnessText(measured(-0.04, 0.04)), "0.0 LUFS, peak 0.0 dBTP");
    EXPECT_EQ(qv::loudnessText(Loudness{}), "silent");
    EXPECT_EQ(qv::loudnessHint(measured(-14.2, -0.8), false, s), "Loudness -14.2 LUFS, peak -0.8 dBTP");
    // The gain played is -23 - (-14.2) = -8.8 dB.
    EXPECT_EQ(qv::loudnessHint(measured(-14.2, -0.8), true, s), "Loudness -14.2 LUFS, peak -0.8 dBTP: plays -8.8 dB");
    // Reaching -23 from -40 would need +17 dB, so the +12 boost cap is shown, with an explicit
    // plus sign.
    EXPECT_EQ(qv::loudnessHint(measured(-40.0, -20.0), true, s), "Loudness -40.0 LUFS, peak -20.0 dBTP: plays +12.0 dB");
    EXPECT_EQ(qv::loudnessHint(std::nullopt, true, s), "Loudness not measured yet: plays at unity gain");
    // Without normalisation an item that was never measured has no hint at all.
    EXPECT_EQ(qv::loudnessHint(std::nullopt, false, s), "");
    EXPECT_EQ(qv::loudnessHint(Loudness{}, true, s), "Loudness silent: plays at unity gain");
    // -9.96 rounds to -10.0.
    EXPECT_EQ(qv::loudnessCell(measured(-9.96)), "-10.0");
    EXPECT_EQ(qv::loudnessCell(Loudness{}), "silent");
    EXPECT_EQ(qv::loudnessCell(std::nullopt), "");
}

} // namespace
