// Every extension of the program's audio list opens and decodes to the right length,
// both for files made here with the ffmpeg command and for the shared public samples.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "audio/engine.h"
#include "media_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Each test gets its own engine, built from the manual configuration and initialised on device 1.
class Formats : public ::testing::Test {
protected:
    Formats() : engine(test::manual_config()) { EXPECT_TRUE(engine.init(1)); }
    Engine engine;
};

// One generated file: its name, carrying the extension under test, and the ffmpeg options that
// encode it.
struct Generated {
    const char* file;
    std::vector<std::string> options;
    double tolerance_s;  // encoders without gapless info add priming or padding
};

TEST_F(Formats, GeneratedFilesOfEveryExtensionDecodeToTheirLength)
{
    // Two seconds at 44100 Hz; every case must decode back to 2.0 s within its own tolerance.
    const std::string tone = "aevalsrc=exprs=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*660*t):s=44100:d=2";
    // Lossless and PCM cases get a tolerance of zero; the lossy encoders get from 2 ms up to 70
    // ms.
    const std::vector<Generated> cases{
        {"tone.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 0.002},
        {"tone.mp2", {"-c:a", "mp2"}, 0.03},
        {"tone.mpa", {"-c:a", "mp2", "-f", "mp2"}, 0.03},
        {"tone.wma", {"-c:a", "wmav2"}, 0.07},
        {"tone.wav", {"-c:a", "pcm_s16le"}, 0.0},
        {"tone.ogg", {"-c:a", "libvorbis"}, 0.002},
        {"tone.aac", {"-c:a", "aac"}, 0.07},
        {"tone.m4a", {"-c:a", "aac"}, 0.025},  // the container keeps the last frame's padding
        {"tone.flac", {"-c:a", "flac"}, 0.0},
        {"tone.ac3", {"-c:a", "ac3"}, 0.04},
        {"tone.aif", {"-c:a", "pcm_s16be", "-f", "aiff"}, 0.0},
        {"tone.aiff", {"-c:a", "pcm_s16be"}, 0.0},
        {"tone.wv", {"-c:a", "wavpack"}, 0.0},
        {"tone.opus", {"-c:a", "libopus"}, 0.002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // An empty path means ffmpeg could not write the file.
        const std::string path = test::make_media(c.file, tone, c.options);
        ASSERT_FALSE(path.empty()) << "ffmpeg could not write " << c.file;
        // Passing true asks for the pre-scan, so length_bytes is read before a single frame is
        // played.
        const AudioHandle scanned = engine.create_stream(path, true);
        ASSERT_NE(scanned, 0u) << audio_error_name(engine.last_error());
        const std::int64_t counted = engine.length_bytes(scanned);
        const auto r = test::play_to_end(engine, scanned, 100, 10000);
        EXPECT_TRUE(r.ended);
        // The end must be reported once, not repeated.
        EXPECT_EQ(r.end_calls, 1);
        // The added 1e-9 keeps a zero tolerance from failing on rounding in the conversion from
        // bytes to seconds.
        EXPECT_NEAR(engine.bytes_to_seconds(scanned, r.position_bytes), 2.0, c.tolerance_s + 1e-9);
        // Pre-scan promises the exact length before play.
        EXPECT_EQ(counted, r.position_bytes);
        engine.free_stream(scanned);

        // Passing false skips the pre-scan, so the length is only an estimate, accepted within 0.1
        // s for every codec.
        const AudioHandle estimated = engine.create_stream(path, false);
        ASSERT_NE(estimated, 0u);
        EXPECT_NEAR(engine.bytes_to_seconds(estimated, engine.length_bytes(estimated)), 2.0, 0.1);
        engine.free_stream(estimated);
    }
}

TEST_F(Formats, TextFileWithAudioExtensionIsNotAudio)
{
    // ".ram" is in the audio list but is a text file naming a stream: nothing to decode here.
    const fs::path ram = test::temp_dir() / "station.ram";
    {
        std::FILE* f = std::fopen(ram.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("rtsp://example.invalid/live.rm\n", f);
        std::fclose(f);
    }
    // A zero handle is the failure value, and last_error then gives the reason.
    EXPECT_EQ(engine.create_stream(ram.string(), false), 0u);
    EXPECT_EQ(engine.last_error(), AudioError::NotAudio);
}

// One shared sample file and the length in seconds it is expected to decode to.
struct Sample {
    const char* file;
    double decoded_s;  // MANIFEST.md "Decoded s"
};

// Healthy files and truncated ones whose header promises more than they hold.
const Sample kSamples[] = {
    {"taglib_xing.mp3", 2.063673},
    {"taglib_lame_cbr.mp3", 0.445147},
    {"taglib_lame_vbr.mp3", 0.183923},
    {"taglib_rare_frames.mp3", 0.444082},
    {"mutagen_vbri.mp3", 0.444082},
    {"taglib_bladeenc.mp3", 3.552653},
    {"mutagen_silence-44-s.mp3", 3.73551},
    {"mutagen_silence-44-s-v1.mp3", 3.73551},
    {"mutagen_silence-44-s-mpeg2.mp3", 3.684708},
    {"mutagen_silence-44-s-mpeg25.mp3", 3.68475},
    {"taglib_itunes10.mp3", 0.0},
    {"mutagen_id3v1v2-combined.mp3", 0.156735},
    {"taglib_ape-id3v2.mp3", 2.063673},
    {"musicmetadata_issue_56.mp3", 2.0},
    {"musicmetadata_silence-2s-16000-notags-CBR-128.mp3", 2.0},
    {"musicmetadata_issue_69.mp3", 2.0},
    {"musicmetadata_pr-544-id3v24.mp3", 0.144},
    {"musicmetadata_id3-multi-02.mp3", 0.079433},
    {"musicmetadata_bug-utf16bom-encoding.mp3", 0.235102},
    {"taglib_garbage.mp3", 0.496327},
    {"taglib_invalid-frames1.mp3", 0.391837},
    {"taglib_duplicate_id3v2.mp3", 0.130612},
    {"mutagen_bad-xing.mp3", 0.130612},
    {"musicmetadata_issue-554.mp3", 0.158866},
    {"musicmetadata_fl4.mp1", 0.588},
    {"musicmetadata_fl13.mp2", 1.764},
    {"musicmetadata_fl14.mp2", 0.384},
    {"taglib_silence-1.wma", 3.712},
    {"taglib_lossless.wma", 3.550023},
    {"musicmetadata_asf.wma", 1.068118},
    {"taglib_empty.wav", 3.675},
    {"taglib_alaw.wav", 3.55},
    {"mutagen_silence-2s-PCM-16000-08-ID3v23.wav", 2.0},
    {"taglib_empty.aiff", 0.066576},
    {"mutagen_with-id3.aif", 1.0},
    {"taglib_empty.ogg", 3.681814},
    {"taglib_test.ogg", 3.681814},
    {"taglib_correctness_gain_silent_output.opus", 7.736854},
    {"mutagen_example.opus", 11.354708},
    {"taglib_has-tags.m4a", 3.691973},
    {"taglib_no-tags.m4a", 3.691973},
    {"mutagen_empty.aac", 3.691973},
    {"taglib_silence-44-s.flac", 3.684717},
    {"taglib_sinewave.flac", 3.550023},
    {"mutagen_silence-44-s.ac3", 3.691973},
    {"mutagen_silence-44-s.wv", 3.684717},
    {"taglib_tagged.wv", 3.550023},
};

TEST_F(Formats, SharedSamplesDecodeToWhatTheyHold)
{
    const fs::path dir = test::shared_audio_dir();
    // The shared files are optional: without them the test is skipped rather than failed.
    if (dir.empty())
        GTEST_SKIP() << "shared test data absent";
    for (const auto& s : kSamples) {
        SCOPED_TRACE(s.file);
        // Opened with pre-scan, as in the generated-file test.
        const AudioHandle h = engine.create_stream((dir / s.file).string(), true);
        ASSERT_NE(h, 0u) << audio_error_name(engine.last_error());
        // The stream's own rate sets the tolerance below: two frames are about 45 us at 44100 Hz
        // and 125 us at 16000 Hz.
        StreamInfo info;
        ASSERT_TRUE(engine.stream_info(h, info));
        const std::int64_t counted = engine.length_bytes(h);
        const auto r = test::play_to_end(engine, h, 100, 20000);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.end_calls, 1);
        // Within two frames of what the ffmpeg command decodes (the manifest rounds to 1 us).
        EXPECT_NEAR(engine.bytes_to_seconds(h, r.position_bytes), s.decoded_s, 2.0 / info.rate + 1e-6);
        // Both the pre-scan count taken before play and the length reported after the end must
        // equal the decoded byte position exactly.
        EXPECT_EQ(counted, r.position_bytes) << "pre-scan count differs from the decoded length";
        EXPECT_EQ(engine.length_bytes(h), r.position_bytes);
        engine.free_stream(h);
    }
}

TEST_F(Formats, WithoutPrescanTheHeaderEstimateIsUsedUntilTheEndShowsTheTruth)
{
    const fs::path dir = test::shared_audio_dir();
    if (dir.empty())
        GTEST_SKIP() << "shared test data absent";
    // A 4 KB piece of a 31-minute file whose VBR header still claims the whole length.
    const AudioHandle h = engine.create_stream((dir / "taglib_lame_vbr.mp3").string(), false);
    ASSERT_NE(h, 0u);
    StreamInfo info;
    engine.stream_info(h, info);
    // Without pre-scan the length is not marked as exact.
    EXPECT_FALSE(info.length_exact);
    // Before play, the length comes from the header: about 1887 s, far more than the file holds.
    EXPECT_NEAR(engine.bytes_to_seconds(h, engine.length_bytes(h)), 1887.164, 0.01);
    const auto r = test::play_to_end(engine, h, 50, 5000);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.end_calls, 1);
    // Once the end is reached, length_bytes reports what was decoded, the same 0.183923 s listed
    // for this file in kSamples.
    EXPECT_NEAR(engine.bytes_to_seconds(h, engine.length_bytes(h)), 0.183923, 0.0001);
}

}  // namespace
}  // namespace qv
