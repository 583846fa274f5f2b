// What a device's mix sends to the sound card, captured on a manual engine: the safety
// limiter on the sum of the streams, and the AGC seen from the listener's side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include "audio/engine.h"
#include "media_fixture.h"

namespace qv {
namespace {

constexpr float kMinusOneDb = 0.8912509f;  // -1 dBFS

// The file as the ffmpeg command decodes it: interleaved stereo float at 44.1 kHz.
std::vector<float> reference_decode(const std::string& path)
{
    const std::string raw = path + ".f32";
    if (!test::run_program({"ffmpeg", "-nostdin", "-y", "-i", path, "-f", "f32le", "-ac", "2", "-ar", "44100", raw}))
        return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        samples.push_back(v);
    return samples;
}

float peak(const std::vector<float>& v)
{
    float p = 0.0f;
    for (float x : v)
        p = std::max(p, std::fabs(x));
    return p;
}

class DeviceMix : public ::testing::Test {
protected:
    DeviceMix() : engine(config()) { EXPECT_TRUE(engine.init(1)); }
    static EngineConfig config()
    {
        EngineConfig c = test::manual_config();
        c.manual_capture = true;
        return c;
    }
    AudioHandle open(const std::string& path)
    {
        EXPECT_FALSE(path.empty()) << "ffmpeg could not generate the test file";
        const AudioHandle h = engine.create_stream(path, false);
        EXPECT_NE(h, 0u) << audio_error_name(engine.last_error());
        return h;
    }
    Engine engine;
};

TEST_F(DeviceMix, TwoFullScaleItemsOverlappingAreLimitedWithoutClipping)
{
    const AudioHandle a = open(test::make_tone_wav("full_440.wav", 1.0, 440, 2.0));
    const AudioHandle b = open(test::make_tone_wav("full_554.wav", 1.0, 554, 2.0));
    engine.play(a);
    engine.advance(1000);
    engine.play(b);  // the MIX: b starts while a still plays
    engine.advance(2000);
    const std::vector<float> out = engine.take_mixed(1);
    ASSERT_GE(out.size(), std::size_t(2 * 44100 * 3));
    std::size_t clipped = 0;
    for (float x : out)
        clipped += std::fabs(x) >= 0.999f;
    EXPECT_EQ(clipped, 0u) << "of " << out.size() << " samples";
    EXPECT_LE(peak(out), kMinusOneDb + 1e-4f);
    // Limited, not muted: the overlap stays near the ceiling.
    const std::vector<float> overlap(out.begin() + 2 * 44100 * 3 / 2, out.begin() + 2 * 44100 * 2);
    EXPECT_GT(peak(overlap), 0.85f);
}

TEST_F(DeviceMix, MaterialBelowTheLimiterThresholdPassesUnchanged)
{
    // -1.5 dBFS: just under the threshold, where a soft-knee design would already act.
    const std::string file = test::make_tone_wav("minus_1_5_db.wav", 0.8414, 1000, 1.0);
    const AudioHandle h = open(file);
    const std::vector<float> ref = reference_decode(file);
    ASSERT_EQ(ref.size(), std::size_t(2 * 44100));
    engine.play(h);
    engine.advance(1200);
    const std::vector<float> out = engine.take_mixed(1);
    const std::uint64_t first = engine.first_sample_frame(h);
    ASSERT_LE(2 * first + ref.size(), out.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < ref.size(); ++i)
        differ += out[2 * first + i] != ref[i];
    EXPECT_EQ(differ, 0u) << "samples differing from the reference decode";
    for (std::size_t i = 0; i < 2 * first; ++i)
        ASSERT_EQ(out[i], 0.0f) << "sound before the stream's first sample, at " << i;
}

TEST_F(DeviceMix, AgcTurnsDownBeforeALoudOnsetWithoutAClick)
{
    // 0.05 of full scale raised by a gain of 15 to the target, then 0.95 from a zero crossing
    // on: the gain must come down to about 1 before the onset is heard, gradually. The onset
    // comes 40 frames into a device period: the effect must look ahead into the stream's buffer.
    const std::string file = test::make_media(
        "agc_onset.wav",
        "aevalsrc=exprs=if(lt(n\\,13352)\\,0.05\\,0.95)*sin(2*PI*441*(n-13352)/44100):s=44100:d=1:c=stereo",
        {"-c:a", "pcm_s16le"});
    const AudioHandle h = open(file);
    const AudioHandle fx = engine.set_agc(h);
    AgcParams p;
    ASSERT_TRUE(engine.agc_params(fx, p));
    p.gain = 15.0f;
    ASSERT_TRUE(engine.set_agc_params(fx, p));
    engine.play(h);
    engine.advance(1000);
    const std::vector<float> out = engine.take_mixed(1);
    ASSERT_GE(out.size(), std::size_t(2 * 44100));
    // A 441 Hz sine at 0.95 moves by up to 0.063 between samples at gain 1.05 (a little more
    // on the last of the ramp); a gain step of 15 -> 1 on the 0.05 material moved the output
    // by 0.37 to 0.69 at once, depending on where in the sine it fell.
    float jump = 0.0f;
    std::size_t at = 0;
    for (std::size_t f = 1; f < out.size() / 2; ++f)
        if (const float d = std::fabs(out[2 * f] - out[2 * f - 2]); d > jump) {
            jump = d;
            at = f;
        }
    EXPECT_LE(jump, 0.1f) << "at frame " << at;
    EXPECT_LE(peak(out), 1.0f);
    EXPECT_GT(peak(out), 0.7f);  // raised, not silenced
}

// One start of `file` on a fresh manual engine with `gain` (none: set_gain never called):
// what the card receives and the device frame its first sample is heard at.
struct Heard {
    std::vector<float> out;
    std::uint64_t first = 0;
};
Heard play_with_gain(const std::string& file, std::optional<float> gain, bool agc = false, std::uint32_t ms = 1200)
{
    EngineConfig c = test::manual_config();
    c.manual_capture = true;
    Engine engine(c);
    EXPECT_TRUE(engine.init(1));
    const AudioHandle h = engine.create_stream(file, false);
    EXPECT_NE(h, 0u);
    if (gain) {
        EXPECT_TRUE(engine.set_gain(h, *gain));
    }
    if (agc) {
        EXPECT_NE(engine.set_agc(h), 0u);
    }
    engine.play(h);
    engine.advance(ms);
    return {engine.take_mixed(1), engine.first_sample_frame(h)};
}

TEST_F(DeviceMix, StaticGainIsHeardFromTheFirstSampleAndDelaysNothing)
{
    const std::string file = test::make_tone_wav("gain_tone.wav", 0.5, 1000, 1.0);
    const Heard unity = play_with_gain(file, std::nullopt);
    ASSERT_GE(unity.out.size(), std::size_t(2 * 44100));
    const struct {
        float gain;
        float tolerance;  // a power of two scales floats exactly
    } cases[] = {{1.0f, 0.0f}, {0.25f, 0.0f}, {1.5f, 1e-7f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        const Heard h = play_with_gain(file, c.gain);
        // Known before play(): the same device frame as without it, not a period later.
        EXPECT_EQ(h.first, unity.first);
        ASSERT_EQ(h.out.size(), unity.out.size());
        std::size_t differ = 0, first_differ = h.out.size();
        for (std::size_t i = 0; i < h.out.size(); ++i)
            if (std::fabs(h.out[i] - unity.out[i] * c.gain) > c.tolerance) {
                ++differ;
                first_differ = std::min(first_differ, i);
            }
        EXPECT_EQ(differ, 0u) << "first at sample " << first_differ << ", the stream starts at " << 2 * unity.first;
    }
    // Out of its range: refused, the stream keeps its gain.
    Engine& e = engine;
    const AudioHandle h = open(file);
    for (float bad : {-0.5f, 65.0f, NAN, INFINITY}) {
        EXPECT_FALSE(e.set_gain(h, bad)) << bad;
        EXPECT_EQ(e.last_error(), AudioError::BadParameter);
    }
    float g = 0.0f;
    ASSERT_TRUE(e.gain(h, g));
    EXPECT_EQ(g, 1.0f);
    EXPECT_FALSE(e.set_gain(AudioHandle(12345), 0.5f));
}

TEST_F(DeviceMix, TheAgcActsOnTheItemAfterItsStaticGain)
{
    // The AGC rides what it hears toward its target: an item turned down by its static gain
    // is brought up again, where a gain after the AGC would stay a quarter of the level.
    const std::string file = test::make_tone_wav("agc_after_gain.wav", 0.6, 1000, 4.0);
    const Heard plain = play_with_gain(file, std::nullopt, true, 3500);
    const Heard quieter = play_with_gain(file, 0.25f, true, 3500);
    auto tail_peak = [](const std::vector<float>& out) {
        return peak(std::vector<float>(out.end() - 2 * 44100 / 2, out.end() - 2 * 44100 / 4));
    };
    ASSERT_GT(plain.out.size(), std::size_t(2 * 44100 * 3));
    ASSERT_EQ(plain.out.size(), quieter.out.size());
    EXPECT_NEAR(tail_peak(quieter.out), tail_peak(plain.out), 0.05);
    EXPECT_GT(tail_peak(quieter.out), 0.6f * 0.25f * 2);
}

}  // namespace
}  // namespace qv
