// Engine behaviour on a manual engine: simulated time, so every expectation is exact.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/engine.h"
#include "media_fixture.h"

namespace qv {
namespace {

using test::count_sync;
using test::make_tone_wav;

// Four bytes per frame, two channels of 16 bits, so one second is 176400 bytes; every byte
// expectation below is a multiple or fraction of this.
constexpr std::int64_t kBytesPerSecond = 44100 * 4;  // 44.1 kHz 16-bit stereo

// Each test gets a fresh manual engine with two extra named outputs, which appear as devices 2 and
// 3; device 1 is initialised in the constructor and open() streams go to it.
class ManualEngine : public ::testing::Test {
protected:
    ManualEngine() : engine(test::manual_config({"Card A", "Card B"}))
    {
        EXPECT_TRUE(engine.init(1));
    }
    // Wraps create_stream so that an empty path from a failed ffmpeg render, or a 0 handle, is
    // reported with the engine's error name; the handle is returned even when it is 0.
    AudioHandle open(const std::string& path, bool prescan = false)
    {
        EXPECT_FALSE(path.empty()) << "ffmpeg could not generate the test file";
        const AudioHandle h = engine.create_stream(path, prescan);
        EXPECT_NE(h, 0u) << audio_error_name(engine.last_error());
        return h;
    }
    // A level packs two 16-bit peaks, left in the low half and right in the high half, with full
    // scale reading 32768; for example 0x40002000 gives left 8192 and right 16384.
    static std::uint32_t left(std::uint32_t level) { return level & 0xFFFF; }
    static std::uint32_t right(std::uint32_t level) { return level >> 16; }

    Engine engine;
};

TEST_F(ManualEngine, OneSecondFileEndsAfterOneSecondWithOneNotification)
{
    const AudioHandle h = open(make_tone_wav("one_second.wav", 0.5, 440, 1.0));
    EXPECT_EQ(engine.state(h), StreamState::Stopped);  // created stopped at 0
    EXPECT_EQ(engine.position_bytes(h), 0);
    EXPECT_EQ(engine.length_bytes(h), kBytesPerSecond);
    std::atomic<int> ends{0};
    ASSERT_NE(engine.set_sync(h, SyncKind::End, count_sync, &ends), 0u);
    ASSERT_TRUE(engine.play(h));

    // At 999 ms only 44055 of the 44100 frames have played, so End must not have fired yet; the
    // last 1 ms reaches the length exactly.
    engine.advance(999);
    EXPECT_EQ(engine.state(h), StreamState::Playing);
    EXPECT_EQ(ends.load(), 0);
    engine.advance(1);
    EXPECT_EQ(engine.state(h), StreamState::Stopped);
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(engine.position_bytes(h), kBytesPerSecond);
    // Time after the end must not fire End again: the count stays at one.
    engine.advance(2000);
    EXPECT_EQ(ends.load(), 1);
}

TEST_F(ManualEngine, SlideIsLinearOverPlayingTimeAndFiresOnceAtItsEnd)
{
    const AudioHandle h = open(make_tone_wav("five_seconds.wav", 0.5, 440, 5.0));
    std::atomic<int> slides{0}, ends{0};
    ASSERT_NE(engine.set_sync(h, SyncKind::SlideEnd, count_sync, &slides), 0u);
    ASSERT_NE(engine.set_sync(h, SyncKind::End, count_sync, &ends), 0u);
    ASSERT_TRUE(engine.set_volume(h, 1.0f));
    ASSERT_TRUE(engine.play(h));
    // Fade from 1.0 to 0.0 over 4000 ms of playing time; linear means volume = 1 - t/4000, so 0.75
    // at 1000 ms and 0.5 at 2000 ms.
    ASSERT_TRUE(engine.slide_volume(h, 0.0f, 4000));

    engine.advance(1000);
    float v = -1;
    ASSERT_TRUE(engine.volume(h, v));
    EXPECT_NEAR(v, 0.75f, 1e-4);
    engine.advance(1000);
    ASSERT_TRUE(engine.volume(h, v));
    EXPECT_NEAR(v, 0.5f, 1e-4);
    // The level follows the fade: a 0.5 sine at volume 0.5 peaks near a quarter of full scale.
    EXPECT_NEAR(double(left(engine.level(h))), 0.25 * 32768, 0.02 * 32768);

    // 2000 + 1999 ms leaves the slide 1 ms short; the next 1 ms completes it and fires SlideEnd
    // exactly once.
    engine.advance(1999);
    EXPECT_EQ(slides.load(), 0);
    engine.advance(1);
    EXPECT_EQ(slides.load(), 1);
    ASSERT_TRUE(engine.volume(h, v));
    EXPECT_EQ(v, 0.0f);
    // Total time is now 6000 ms, past the 5 s length, so End has had its chance to fire.
    engine.advance(2000);
    EXPECT_EQ(slides.load(), 1);
    EXPECT_EQ(ends.load(), 1);  // the slide does not stop the stream
}

TEST_F(ManualEngine, SlideWaitsWhilePausedAndZeroLengthSlideStillEnds)
{
    const AudioHandle h = open(make_tone_wav("five_seconds.wav", 0.5, 440, 5.0));
    std::atomic<int> slides{0};
    ASSERT_NE(engine.set_sync(h, SyncKind::SlideEnd, count_sync, &slides), 0u);
    engine.play(h);
    engine.slide_volume(h, 0.0f, 1000);
    // The slide counts only playing time: 500 ms before the pause and 500 ms after add up to its
    // 1000 ms, while the 2000 ms spent paused count for nothing.
    engine.advance(500);
    engine.pause(h);
    engine.advance(2000);
    EXPECT_EQ(slides.load(), 0);
    engine.play(h);
    engine.advance(500);
    EXPECT_EQ(slides.load(), 1);

    // A fade configured to 0 ms must still report its end, or a player waiting for it hangs.
    ASSERT_NE(engine.set_sync(h, SyncKind::SlideEnd, count_sync, &slides), 0u);
    engine.slide_volume(h, 1.0f, 0);
    // 20 ms of mixing is enough for the 0 ms fade to report its end, taking the count from 1 to 2.
    engine.advance(20);
    EXPECT_EQ(slides.load(), 2);
}

TEST_F(ManualEngine, PauseKeepsPositionAndPlayResumes)
{
    const AudioHandle h = open(make_tone_wav("five_seconds.wav", 0.5, 440, 5.0));
    ASSERT_TRUE(engine.pause(h));  // a new stream can be made ready by pausing it
    EXPECT_EQ(engine.state(h), StreamState::Paused);
    engine.play(h);
    engine.advance(500);
    ASSERT_TRUE(engine.pause(h));
    // 500 ms at 176400 bytes per second is 88200 bytes.
    const std::int64_t at = engine.position_bytes(h);
    EXPECT_EQ(at, kBytesPerSecond / 2);
    engine.advance(1000);
    EXPECT_EQ(engine.state(h), StreamState::Paused);
    EXPECT_EQ(engine.position_bytes(h), at);
    // A paused stream reports a level of 0.
    EXPECT_EQ(engine.level(h), 0u);
    engine.play(h);
    engine.advance(500);
    EXPECT_EQ(engine.position_bytes(h), at + kBytesPerSecond / 2);
    // stop() keeps the position: the stream stays at 176400 bytes, 1 s in, instead of going back
    // to 0.
    ASSERT_TRUE(engine.stop(h));
    engine.advance(100);
    EXPECT_EQ(engine.state(h), StreamState::Stopped);
    EXPECT_EQ(engine.position_bytes(h), at + kBytesPerSecond / 2);
}

TEST_F(ManualEngine, SetPositionMovesExactlyAndBeyondTheEndEndsTheStream)
{
    const AudioHandle h = open(make_tone_wav("five_seconds.wav", 0.5, 440, 5.0), true);
    std::atomic<int> ends{0};
    engine.set_sync(h, SyncKind::End, count_sync, &ends);
    engine.play(h);
    engine.advance(300);
    ASSERT_TRUE(engine.set_position_bytes(h, 2 * kBytesPerSecond));
    EXPECT_EQ(engine.position_bytes(h), 2 * kBytesPerSecond);  // read back before the mixer ran
    // 500 ms of play from the 2 s target lands at 2.5 s, 441000 bytes, with nothing of the 300 ms
    // played before the seek.
    engine.advance(500);
    EXPECT_EQ(engine.position_bytes(h), 2 * kBytesPerSecond + kBytesPerSecond / 2);
    EXPECT_EQ(ends.load(), 0);

    // A target past the end is accepted; the next mixing step stops the stream, fires End once and
    // clamps the position to the length.
    ASSERT_TRUE(engine.set_position_bytes(h, engine.length_bytes(h) + 1000));
    engine.advance(20);
    EXPECT_EQ(engine.state(h), StreamState::Stopped);
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(engine.position_bytes(h), engine.length_bytes(h));

    // Back to the start and play again, as a looping player does.
    ASSERT_NE(engine.set_sync(h, SyncKind::End, count_sync, &ends), 0u);
    ASSERT_TRUE(engine.set_position_bytes(h, 0));
    engine.play(h);
    // From 0 a 5 s file ends after exactly 5000 ms, so 4999 ms must leave End at its earlier count
    // of 1.
    engine.advance(4999);
    EXPECT_EQ(ends.load(), 1);
    engine.advance(1);
    EXPECT_EQ(ends.load(), 2);
}

TEST_F(ManualEngine, SeekFarBehindWhereTheDemuxerLandsPlaysFromTheTarget)
{
    // 16-sample FLAC frames, the first 11 s in one cluster: the demuxer lands at its start,
    // and reaching 10 s means dropping some 27000 frames first.
    const std::string path = test::make_media(
        "tiny_frames.mka", "aevalsrc=exprs=t/100|t/100:s=44100:d=12",
        {"-c:a", "flac", "-frame_size", "16", "-cluster_time_limit", "11000", "-cluster_size_limit", "50000000"});
    const AudioHandle h = open(path);
    // The seek is made before play, to 10 s = 1764000 bytes; after 100 ms of play the position
    // must be 10.1 s.
    ASSERT_TRUE(engine.set_position_bytes(h, 10 * kBytesPerSecond));
    engine.play(h);
    engine.advance(100);
    EXPECT_EQ(engine.state(h), StreamState::Playing);
    // At 10.1 s the ramp's value is 0.101, so the peak is about 3310; a level near 0 would mean
    // the audio came from where the demuxer landed, not from the target.
    EXPECT_EQ(engine.position_bytes(h), 10 * kBytesPerSecond + kBytesPerSecond / 10);
    // The ramp t/100 tells where the audio heard came from.
    EXPECT_NEAR(double(left(engine.level(h))), 0.101 * 32768, 0.002 * 32768);
}

TEST_F(ManualEngine, LevelsReportLeftAndRightPeaksOfWhatIsHeard)
{
    struct Case {
        const char* name;
        std::string file;
        float volume;
        double left, right;  // expected, in units of full scale
    };
    // The first and third cases name the same "full.wav"; make_media returns the file already
    // rendered under that name.
    const std::vector<Case> cases{
        {"full-scale sine", make_tone_wav("full.wav", 1.0, 1000, 1.0), 1.0f, 1.0, 1.0},
        {"half-scale sine", make_tone_wav("half.wav", 0.5, 1000, 1.0), 1.0f, 0.5, 0.5},
        {"full scale at volume 0.25", make_tone_wav("full.wav", 1.0, 1000, 1.0), 0.25f, 0.25, 0.25},
        {"silence", test::make_media("silence.wav", "anullsrc=r=44100:cl=stereo", {"-t", "1", "-c:a", "pcm_s16le"}),
         1.0f, 0.0, 0.0},
        {"left channel only",
         test::make_media("left.wav", "aevalsrc=exprs=sin(2*PI*1000*t)|0:s=44100:d=1", {"-c:a", "pcm_s16le"}), 1.0f,
         1.0, 0.0},
    };
    // Each case plays 300 ms and compares both peaks to expected * 32768 within 40 units, about
    // 0.12% of full scale.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioHandle h = open(c.file);
        // Volume scales the heard peak: the full-scale sine at 0.25 should read about 8192.
        engine.set_volume(h, c.volume);
        engine.play(h);
        engine.advance(300);
        const std::uint32_t level = engine.level(h);
        EXPECT_NEAR(double(left(level)), c.left * 32768, 40.0);
        EXPECT_NEAR(double(right(level)), c.right * 32768, 40.0);
        // Freed each round, so only one case's stream is open at a time.
        engine.free_stream(h);
    }
}

TEST_F(ManualEngine, AgcRaisesQuietPassageTowardTargetAndLowersLoudOne)
{
    // 4 s at 0.05 of full scale, then 2 s at 0.95.
    const std::string file = test::make_media(
        "quiet_then_loud.wav", "aevalsrc=exprs=if(lt(t\\,4)\\,0.05\\,0.95)*sin(2*PI*440*t):s=44100:d=6:c=stereo",
        {"-c:a", "pcm_s16le"});
    const AudioHandle h = open(file);
    const AudioHandle fx = engine.set_agc(h);
    ASSERT_NE(fx, 0u);
    EXPECT_EQ(engine.set_agc(h), fx);  // one effect per stream
    AgcParams p;
    ASSERT_TRUE(engine.agc_params(fx, p));
    // Defaults the test relies on: target 0.75 of full scale, and a delay long enough that the
    // quiet part read at 200 ms is still untouched.
    EXPECT_FLOAT_EQ(p.target, 0.75f);
    EXPECT_FLOAT_EQ(p.delay, 0.5f);

    engine.play(h);
    engine.advance(200);  // within the delay: untouched
    EXPECT_NEAR(double(left(engine.level(h))), 0.05 * 32768, 80.0);
    // At 3900 ms the stream is still in the quiet 0.05 part; the gain must have brought its peak
    // to 24576 give or take 2621, 8% of full scale.
    engine.advance(3700);
    EXPECT_NEAR(double(left(engine.level(h))), 0.75 * 32768, 0.08 * 32768);
    std::uint32_t loudest = 0;
    // From 3900 to 5900 ms in 50 ms steps, crossing into the 0.95 part at 4000 ms: no level seen
    // may pass full scale, even at the jump, and by the end the gain must be back near the target.
    for (int i = 0; i < 40; ++i) {
        engine.advance(50);
        loudest = std::max(loudest, left(engine.level(h)));
    }
    EXPECT_LE(loudest, 32768u);
    EXPECT_NEAR(double(left(engine.level(h))), 0.75 * 32768, 0.08 * 32768);  // lowered back to target

    AgcParams bad = p;
    bad.quiet = -1.0f;
    // A negative quiet value is refused and reported as BadParameter.
    EXPECT_FALSE(engine.set_agc_params(fx, bad));
    EXPECT_EQ(engine.last_error(), AudioError::BadParameter);
}

TEST_F(ManualEngine, RemovedNotificationNeverFires)
{
    const AudioHandle h = open(make_tone_wav("one_second.wav", 0.5, 440, 1.0));
    std::atomic<int> ends{0};
    const AudioHandle sync = engine.set_sync(h, SyncKind::End, count_sync, &ends);
    ASSERT_TRUE(engine.remove_sync(h, sync));
    // Removing the same sync again finds nothing and reports BadHandle.
    EXPECT_FALSE(engine.remove_sync(h, sync));
    EXPECT_EQ(engine.last_error(), AudioError::BadHandle);
    engine.play(h);
    // 1500 ms passes the 1 s end; the stream stops but the removed sync's counter stays at 0.
    engine.advance(1500);
    EXPECT_EQ(engine.state(h), StreamState::Stopped);
    EXPECT_EQ(ends.load(), 0);
}

TEST_F(ManualEngine, StopRemovesNotificationsSoAResumedFadeNeverReportsTheOldItem)
{
    const AudioHandle h = open(make_tone_wav("one_second.wav", 0.5, 440, 1.0));
    std::atomic<int> slides{0}, ends{0};
    ASSERT_NE(engine.set_sync(h, SyncKind::SlideEnd, count_sync, &slides), 0u);
    ASSERT_NE(engine.set_sync(h, SyncKind::End, count_sync, &ends), 0u);
    engine.play(h);
    engine.slide_volume(h, 0.0f, 200);
    engine.advance(100);
    // stop() 100 ms into a 200 ms fade must drop the stream's syncs; sync_count() takes no stream,
    // and with this the only stream it must read 0.
    ASSERT_TRUE(engine.stop(h));
    EXPECT_EQ(engine.sync_count(), 0u);

    // Playing on finishes the fade and the file: neither old notification may be heard of.
    engine.play(h);
    engine.advance(1500);
    EXPECT_EQ(engine.state(h), StreamState::Stopped);
    EXPECT_EQ(slides.load(), 0);
    EXPECT_EQ(ends.load(), 0);

    // One set after the stop is a new one and fires.
    ASSERT_NE(engine.set_sync(h, SyncKind::End, count_sync, &ends), 0u);
    // The file is at its end after the run above, so it is moved to 0 before playing its second
    // again.
    engine.set_position_bytes(h, 0);
    engine.play(h);
    engine.advance(1000);
    EXPECT_EQ(ends.load(), 1);
}

TEST_F(ManualEngine, StaleAndZeroHandlesAreRejected)
{
    const AudioHandle h = open(make_tone_wav("one_second.wav", 0.5, 440, 1.0));
    ASSERT_TRUE(engine.free_stream(h));
    const AudioHandle reused = open(make_tone_wav("one_second.wav", 0.5, 440, 1.0));
    EXPECT_NE(reused, h);  // same slot, new generation
    // A zero handle and the freed one must both fail each call, returning false, -1 or 0, and
    // play() must leave BadHandle as the last error.
    for (AudioHandle bad : {AudioHandle(0), h}) {
        float v;
        EXPECT_FALSE(engine.play(bad));
        EXPECT_EQ(engine.last_error(), AudioError::BadHandle);
        EXPECT_FALSE(engine.set_volume(bad, 0.5f));
        EXPECT_FALSE(engine.volume(bad, v));
        EXPECT_EQ(engine.length_bytes(bad), -1);
        EXPECT_EQ(engine.set_sync(bad, SyncKind::End, count_sync, nullptr), 0u);
        EXPECT_EQ(engine.set_agc(bad), 0u);
        EXPECT_FALSE(engine.free_stream(bad));
    }
    // The rejected calls on the old handle must not touch the stream now in its slot.
    EXPECT_EQ(engine.state(reused), StreamState::Stopped);
}

TEST_F(ManualEngine, HandlesAreRecycledOverManyOpenPlayFreeCycles)
{
    // A 100 ms file played 150 ms per cycle, so each stream ends by itself before it is freed.
    const std::string file = make_tone_wav("short.wav", 0.5, 440, 0.1);
    for (int i = 0; i < 500; ++i) {
        const AudioHandle h = open(file);
        // The low 16 bits are checked as the slot; with one stream live at a time it must stay at
        // 0 or 1 over all 500 cycles.
        ASSERT_LE(h & 0xFFFFu, 1u) << "slot not reused at cycle " << i;
        engine.play(h);
        engine.advance(150);
        ASSERT_EQ(engine.state(h), StreamState::Stopped);
        ASSERT_TRUE(engine.free_stream(h));
    }
}

TEST_F(ManualEngine, ByteAndSecondConversionsAreExact)
{
    const AudioHandle h = open(make_tone_wav("one_second.wav", 0.5, 440, 1.0));
    struct Case {
        std::int64_t bytes;
        double seconds;
    };
    // Conversion is at 176400 bytes per second: 626220 bytes are 156555 frames = 3.55 s, and 0.3 s
    // is 13230 frames = 52920 bytes; both directions must be exact.
    for (const Case c : {Case{0, 0.0}, Case{4, 1.0 / 44100}, Case{kBytesPerSecond / 2, 0.5},
                         Case{kBytesPerSecond, 1.0}, Case{626220, 3.55}, Case{4 * 13230, 0.3}}) {
        EXPECT_DOUBLE_EQ(engine.bytes_to_seconds(h, c.bytes), c.seconds) << c.bytes;
        EXPECT_EQ(engine.seconds_to_bytes(h, c.seconds), c.bytes) << c.seconds;
    }
    // Round trips must give back the same byte count for frame counts up to three hours, 476280000
    // frames.
    for (std::int64_t frames : {1LL, 441LL, 44099LL, 12345678LL, 3LL * 3600 * 44100})
        EXPECT_EQ(engine.seconds_to_bytes(h, engine.bytes_to_seconds(h, frames * 4)), frames * 4) << frames;
    // Negative and NaN seconds both map to -1.
    EXPECT_EQ(engine.seconds_to_bytes(h, -1.0), -1);
    EXPECT_EQ(engine.seconds_to_bytes(h, std::nan("")), -1);

    // 3675 frames at 1000 Hz: the double 3.675 * 1000 is 3674.99..., the milliseconds are 3675.
    const AudioHandle odd = open(make_tone_wav("rate1000.wav", 0.5, 100, 3.675, 1000));
    // The tone is rendered at 1000 Hz, the last make_tone_wav argument, so its length is 3675
    // frames of 4 bytes = 14700 bytes.
    EXPECT_EQ(engine.length_bytes(odd), 3675 * 4);
    EXPECT_EQ(engine.bytes_to_ms(odd, engine.length_bytes(odd)), 3675);
}

TEST_F(ManualEngine, DevicesAreListedInitialisedAndFreed)
{
    DeviceInfo info;
    ASSERT_TRUE(engine.device_info(0, info));
    // Device 0 is "No sound" and device 1 "Default"; the names given to manual_config follow as
    // devices 2 and 3.
    EXPECT_EQ(info.name, "No sound");
    EXPECT_TRUE(info.enabled);
    EXPECT_TRUE(info.silent);
    ASSERT_TRUE(engine.device_info(1, info));
    EXPECT_EQ(info.name, "Default");
    EXPECT_TRUE(info.initialised);
    ASSERT_TRUE(engine.device_info(3, info));
    EXPECT_EQ(info.name, "Card B");
    EXPECT_FALSE(info.initialised);
    // With two extra names only devices 0 to 3 exist, so 4 fails with NoDevice.
    EXPECT_FALSE(engine.device_info(4, info));
    EXPECT_EQ(engine.last_error(), AudioError::NoDevice);

    EXPECT_TRUE(engine.init(1));  // twice is harmless
    // set_device switches only to an initialised device: 3 exists but is not initialised and 9
    // does not exist, and both leave device 1 current.
    EXPECT_FALSE(engine.set_device(3));
    EXPECT_EQ(engine.last_error(), AudioError::DeviceNotInit);
    EXPECT_EQ(engine.current_device(), 1);
    EXPECT_FALSE(engine.set_device(9));
    EXPECT_EQ(engine.current_device(), 1);

    // Two cards play at once, each on its own clock.
    const std::string file = make_tone_wav("one_second.wav", 0.5, 440, 1.0);
    // init() on another device makes it current, so each open() below puts its stream on the
    // device just initialised.
    ASSERT_TRUE(engine.init(2));
    const AudioHandle a = open(file);
    ASSERT_TRUE(engine.init(3));
    const AudioHandle b = open(file);
    StreamInfo ia, ib;
    ASSERT_TRUE(engine.stream_info(a, ia));
    ASSERT_TRUE(engine.stream_info(b, ib));
    EXPECT_EQ(ia.device, 2);
    EXPECT_EQ(ib.device, 3);
    engine.play(a);
    engine.play(b);
    // One 1000 ms advance must end both 1 s streams, one on each device.
    engine.advance(1000);
    EXPECT_EQ(engine.state(a), StreamState::Stopped);
    EXPECT_EQ(engine.state(b), StreamState::Stopped);

    // "No sound" makes itself usable; freeing a device frees its streams.
    ASSERT_TRUE(engine.set_device(0));
    const AudioHandle silent = open(file);
    // free_device frees the current device 0 and leaves none current (-1): its stream's handle
    // goes stale, and new streams fail with DeviceNotInit.
    ASSERT_TRUE(engine.free_device());
    EXPECT_EQ(engine.current_device(), -1);
    EXPECT_EQ(engine.length_bytes(silent), -1);
    EXPECT_EQ(engine.create_stream(file, false), 0u);
    EXPECT_EQ(engine.last_error(), AudioError::DeviceNotInit);
    EXPECT_GT(engine.length_bytes(a), 0);  // other devices untouched
}

TEST_F(ManualEngine, ResamplesFilesOfOtherRatesKeepingTheirOwnPositionUnits)
{
    const AudioHandle h = open(make_tone_wav("tone48k.wav", 0.5, 440, 2.0, 48000), true);
    StreamInfo info;
    ASSERT_TRUE(engine.stream_info(h, info));
    EXPECT_EQ(info.rate, 48000);
    // Lengths stay in the file's own units: 2 s at 48000 Hz is 384000 bytes, not 2 *
    // kBytesPerSecond.
    EXPECT_EQ(engine.length_bytes(h), 2 * 48000 * 4);
    engine.play(h);
    engine.advance(1000);
    // After 1 s, about 192000 bytes, within 8 bytes (two frames) for resampling.
    EXPECT_NEAR(double(engine.position_bytes(h)), 48000.0 * 4, 8.0);
    // The remaining 1 s is played in 50 ms steps with a 5000 ms cap; exactly 1000 ms must pass
    // before it stops at the full length.
    const auto r = test::play_to_end(engine, h, 50, 5000);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.elapsed_ms, 1000u);
    EXPECT_EQ(r.position_bytes, 2 * 48000 * 4);
}

}  // namespace
}  // namespace qv
