// The channel layer: channels 1-5, opening rules, volumes in percent, end flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/audio_channels.h"
#include "media_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Each test gets a manual engine with two named cards and a channel layer whose clock always
// returns the same time, so log prefixes can be compared exactly.
class Channels : public ::testing::Test {
protected:
    Channels()
        : engine(test::manual_config({"Card A", "Card B"})),
          ch(engine, [] { return std::string("12:34:56"); })
    {
        // The start-up check must pass on the manual engine before any device is brought up.
        const AudioStartupCheck check = ch.VerificaAudio();
        EXPECT_TRUE(check.engine_version_ok && check.default_device_ok && check.effects_ok);
        ch.InicializaDevices();
        // A 1.5 s tone, so lengths read 1500 ms.
        wav = test::make_tone_wav("ch_tone.wav", 0.5, 440, 1.5);
    }

    Engine engine;
    AudioChannels ch;
    std::string wav;
};

TEST_F(Channels, InicializaDevicesBringsUpEveryOutputButNoSound)
{
    DeviceInfo info;
    for (int d = 1; d <= 3; ++d) {
        ASSERT_TRUE(engine.device_info(d, info));
        EXPECT_TRUE(info.initialised) << d;
    }
    // Device 0, the no-sound device, is left uninitialised.
    ASSERT_TRUE(engine.device_info(0, info));
    EXPECT_FALSE(info.initialised);
}

TEST_F(Channels, OpenPausesAtZeroStoresHandleAndTruncatedLength)
{
    // Arguments are channel, file, device and whether to pre-scan; a successful open leaves the
    // stream paused at byte 0.
    const AudioHandle h = ch.AudioOpen(1, wav, 2, false);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ch.stream_ch1, h);
    EXPECT_EQ(ch.dur_ch1, 1500);
    EXPECT_EQ(engine.state(h), StreamState::Paused);
    EXPECT_EQ(engine.position_bytes(h), 0);
    StreamInfo info;
    engine.stream_info(h, info);
    EXPECT_EQ(info.device, 2);
    // The start text is the clock text followed by the channel tag.
    EXPECT_EQ(ch.inicio1, "12:34:56 [CH1] - ");
    // The place text is the file's folder in parentheses with a trailing slash.
    EXPECT_EQ(ch.local1, " (" + test::temp_dir().string() + "/)");

    // A length of 1000.9 ms reads 1000: truncated, never rounded.
    const std::string odd = test::make_media("ch_odd.wav", "anullsrc=r=10000:cl=mono", {"-t", "1.0009", "-c:a", "pcm_s16le"});
    // Channel 5 stores its length in dur_probe: 10009 samples at 10000 Hz are 1000.9 ms, kept as
    // 1000.
    ASSERT_NE(ch.AudioOpen(5, odd, 1, true), 0u);
    EXPECT_EQ(ch.dur_probe, 1000);
}

TEST_F(Channels, AudioChMapsChannelsOneToFiveAndNothingElse)
{
    const AudioHandle a = ch.AudioOpen(1, wav, 1, false), b = ch.AudioOpen(2, wav, 1, false),
                      c = ch.AudioOpen(3, wav, 1, false), d = ch.AudioOpen(4, wav, 1, true),
                      e = ch.AudioOpen(5, wav, 1, true);
    // Index i of expected is what AudioCh(i) returns; indexes 0 and 6 have no channel.
    const AudioHandle expected[] = {0, a, b, c, d, e, 0};
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(ch.AudioCh(i), expected[i]) << i;
    EXPECT_EQ(ch.AudioCh(-1), 0u);
    // Channel 4 is kept as the cue stream, with its own length.
    EXPECT_EQ(ch.stream_cue, d);
    EXPECT_EQ(ch.dur_cue, 1500);
}

TEST_F(Channels, FailedOpenKeepsThePreviousHandleAndSetsTheError)
{
    const AudioHandle h = ch.AudioOpen(2, wav, 1, false);
    ASSERT_NE(h, 0u);
    const std::string missing = (test::temp_dir() / "gone" / "missing.mp3").string();
    // A failed open returns 0 and records the engine's error without touching the stored handle or
    // length.
    EXPECT_EQ(ch.AudioOpen(2, missing, 1, false), 0u);
    EXPECT_EQ(ch.last_bass_error, int(AudioError::FileNotFound));
    EXPECT_EQ(ch.stream_ch2, h);
    EXPECT_EQ(ch.dur_ch2, 1500);
    // The log texts are set whether the open succeeds or not.
    EXPECT_EQ(ch.inicio2, "12:34:56 [CH2] - ");
    EXPECT_EQ(ch.local2, " (" + (test::temp_dir() / "gone").string() + "/)");
}

TEST_F(Channels, LogTextsOnlyForChannelsOneToThree)
{
    ch.AudioOpen(4, wav, 1, false);
    ch.AudioOpen(5, wav, 1, false);
    // Channels 4 and 5 leave all three start texts empty.
    EXPECT_TRUE(ch.inicio1.empty() && ch.inicio2.empty() && ch.inicio3.empty());
    ch.AudioOpen(3, "bare-name.mp3", 1, false);
    EXPECT_EQ(ch.inicio3, "12:34:56 [CH3] - ");
    // A name with no folder gives empty parentheses.
    EXPECT_EQ(ch.local3, " ()");
}

// Only the lower-cased extension of the file name counts: a folder named x.wma, a bare "wma" and
// ".wmax" do not match.
TEST_F(Channels, PrescanRuleGoesByLowerCaseExtension)
{
    struct Case {
        const char* path;
        bool never;
    };
    for (const Case c : {Case{"/m/a.wma", true}, Case{"/m/A.WMA", true}, Case{"/m/a.m4a", true},
                         Case{"/m/a.FLAC", true}, Case{"/m/a.ac3", true}, Case{"/m/a.Opus", true},
                         Case{"/m/a.mp3", false}, Case{"/m/a.MP3", false}, Case{"/m/a.ogg", false},
                         Case{"/m/wma", false}, Case{"/m/x.wma/a.mp3", false}, Case{"/m/a.wmax", false}})
        EXPECT_EQ(AudioChannels::never_prescans(c.path), c.never) << c.path;
}

TEST_F(Channels, PrescanIsHonouredForMp3AndIgnoredForFlac)
{
    // Both files are the first half of a 4 s tone whose header still says 4 s: a pre-scan
    // finds 2 s, the header estimate gives 4 s.
    auto half_of = [](const std::string& full, const std::string& name) {
        // Copies the first half of the file's bytes, leaving a header that still describes the
        // whole file.
        std::ifstream in(full, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const fs::path out = test::temp_dir() / name;
        std::ofstream(out, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        return out.string();
    };
    const std::string tone4 = "aevalsrc=exprs=0.5*sin(2*PI*440*t):c=stereo:s=44100:d=4";
    const std::string mp3 = half_of(test::make_media("full4.mp3", tone4, {"-c:a", "libmp3lame", "-b:a", "128k"}), "half.mp3");
    const std::string flac = half_of(test::make_media("full4.flac", tone4, {"-c:a", "flac"}), "HALF.FLAC");

    ASSERT_NE(ch.AudioOpen(1, mp3, 1, true), 0u);
    EXPECT_NEAR(ch.dur_ch1, 2000, 60);
    // Without a pre-scan the mp3's length comes from its header, about 4000 ms.
    ASSERT_NE(ch.AudioOpen(1, mp3, 1, false), 0u);
    EXPECT_NEAR(ch.dur_ch1, 4000, 60);
    ASSERT_NE(ch.AudioOpen(2, flac, 1, true), 0u);
    // The pre-scan is asked for, but .FLAC never pre-scans, so the header's 4000 ms stands
    // exactly.
    EXPECT_EQ(ch.dur_ch2, 4000);
}

TEST_F(Channels, VolumeIsPercentAndReadsBackTruncated)
{
    const AudioHandle h = ch.AudioOpen(1, wav, 2, false);
    struct Case {
        double percent;
        int reads;
    };
    // 0.57 and 0.29 in single precision lie just below their decimal value.
    for (const Case c : {Case{57, 56}, Case{29, 28}, Case{50, 50}, Case{100, 100}, Case{0, 0}, Case{75, 75}}) {
        ch.AudioSetVol(h, c.percent, 2);
        EXPECT_EQ(ch.AudioGetVol(h, 2), c.reads) << c.percent;
    }
    // Handle 0 only makes the device current.
    ch.AudioSetVol(h, 80, 2);
    engine.set_device(1);
    // With handle 0 the only effect is that device 3 becomes current; the stream's volume stays
    // 80.
    ch.AudioSetVol(0, 10, 3);
    EXPECT_EQ(engine.current_device(), 3);
    EXPECT_EQ(ch.AudioGetVol(h, 2), 80);
    // Reading the volume of handle 0 gives 0.
    EXPECT_EQ(ch.AudioGetVol(0, 2), 0);
}

TEST_F(Channels, GainControlOnlyOnChannelsOneAndTwo)
{
    ch.agc.enabled = true;
    // Fields in order: target, quiet, rate, gain, delay.
    ch.agc.params = AgcParams{0.5f, 0.01f, 0.05f, 1.0f, 0.0f};
    const std::string quiet = test::make_tone_wav("ch_quiet.wav", 0.05, 440, 4.0);
    const AudioHandle jingle = ch.AudioOpen(3, quiet, 1, false);
    // Channels 3 and 4 open without setting the gain-control handle.
    EXPECT_EQ(ch.fxACGhandle, 0u);
    const AudioHandle cue = ch.AudioOpen(4, quiet, 1, false);
    EXPECT_EQ(ch.fxACGhandle, 0u);
    const AudioHandle main = ch.AudioOpen(1, quiet, 1, false);
    ASSERT_NE(ch.fxACGhandle, 0u);
    AgcParams p;
    ASSERT_TRUE(engine.agc_params(ch.fxACGhandle, p));
    EXPECT_FLOAT_EQ(p.target, 0.5f);
    EXPECT_FLOAT_EQ(p.quiet, 0.01f);
    EXPECT_FLOAT_EQ(p.rate, 0.05f);
    EXPECT_FLOAT_EQ(p.delay, 0.0f);

    for (AudioHandle h : {jingle, cue, main})
        engine.play(h);
    engine.advance(3000);
    // After 3 s the low 16 bits of the main channel's level are near half of 32768, the target of
    // 0.5; the other two keep their 0.05 input level.
    EXPECT_NEAR(double(engine.level(main) & 0xFFFF), 0.5 * 32768, 0.05 * 32768);
    EXPECT_NEAR(double(engine.level(jingle) & 0xFFFF), 0.05 * 32768, 60.0);
    EXPECT_NEAR(double(engine.level(cue) & 0xFFFF), 0.05 * 32768, 60.0);

    // With Agc off nothing is set.
    ch.agc.enabled = false;
    // The handle is cleared first, so a value left from the earlier open cannot hide that nothing
    // new was set.
    ch.fxACGhandle = 0;
    ch.AudioOpen(2, quiet, 1, false);
    EXPECT_EQ(ch.fxACGhandle, 0u);
}

TEST_F(Channels, EndCallbacksSetOnlyTheirOwnFlag)
{
    struct Case {
        SyncProc proc;
        std::atomic<bool>* flag;
    };
    const std::vector<Case> cases{{AudioChannels::fim_ch1, &ch.fimplay1}, {AudioChannels::fim_ch2, &ch.fimplay2},
                                  {AudioChannels::fim_ch3, &ch.fimplay3}, {AudioChannels::fim_HC1, &ch.fimplay_HC1},
                                  {AudioChannels::fim_HC2, &ch.fimplay_HC2}};
    for (const auto& c : cases) {
        for (const auto& other : cases)
            other.flag->store(false);
        const AudioHandle h = ch.AudioOpen(5, wav, 1, false);
        // The channel layer is passed as the callback's user data; each case plays a fresh 1.5 s
        // stream on channel 5.
        ASSERT_NE(engine.set_sync(h, SyncKind::End, c.proc, &ch), 0u);
        engine.play(h);
        // At 1400 ms the stream has not ended; by 1500 ms its end has fired.
        engine.advance(1400);
        EXPECT_FALSE(c.flag->load());
        engine.advance(100);
        EXPECT_TRUE(c.flag->load());
        for (const auto& other : cases) {
            if (other.flag != c.flag) {
                EXPECT_FALSE(other.flag->load());
            }
        }
        // The stream is freed so the next case starts from a new one.
        engine.free_stream(h);
    }
}

TEST_F(Channels, NoSoundDeviceIsNeverReplacedByTheCurrentCard)
{
    // The current device is 2, yet an open on device 0 stays on device 0.
    engine.set_device(2);
    const AudioHandle h = ch.AudioOpen(1, wav, 0, false);
    ASSERT_NE(h, 0u);
    StreamInfo info;
    engine.stream_info(h, info);
    EXPECT_EQ(info.device, 0);
    // Silent, but time passes: the end still comes.
    std::atomic<int> ends{0};
    engine.set_sync(h, SyncKind::End, test::count_sync, &ends);
    engine.play(h);
    // Device 0 plays nothing, but time still runs, so one end event comes at 1500 ms.
    engine.advance(1500);
    EXPECT_EQ(ends.load(), 1);
}

TEST_F(Channels, LiberaDevicesFreesTheTwoMainDevices)
{
    const AudioHandle a = ch.AudioOpen(1, wav, 2, false);
    const AudioHandle c = ch.AudioOpen(3, wav, 3, false);
    // Device 2 is freed; the stream on it then reads Stopped with a bad-handle error.
    ch.LiberaDevices(2, 2);
    DeviceInfo info;
    engine.device_info(2, info);
    EXPECT_FALSE(info.initialised);
    EXPECT_EQ(engine.state(a), StreamState::Stopped);
    EXPECT_EQ(engine.last_error(), AudioError::BadHandle);
    engine.device_info(3, info);
    // Device 3 and its paused stream are left as they were.
    EXPECT_TRUE(info.initialised);
    EXPECT_EQ(engine.state(c), StreamState::Paused);
}

}  // namespace
}  // namespace qv
