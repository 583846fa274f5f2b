// Bad input: a clear error code or an early end, never a crash, a hang or noise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "audio/engine.h"
#include "media_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class BadInput : public ::testing::Test {
protected:
    BadInput() : engine(test::manual_config()) { EXPECT_TRUE(engine.init(1)); }

    static std::string write_file(const std::string& name, const std::string& bytes)
    {
        const fs::path p = test::temp_dir() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::string read_file(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string copy_to(const std::string& from, const std::string& name)
    {
        const fs::path to = test::temp_dir() / name;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to.string();
    }
    std::string tone(const char* file, std::vector<std::string> options, double seconds = 2.0)
    {
        return test::make_media(file,
                                "aevalsrc=exprs=0.5*sin(2*PI*440*t):c=stereo:s=44100:d=" + std::to_string(seconds),
                                options);
    }

    Engine engine;
};

// Each case must be refused with handle 0 and with its own error code, so a caller can tell a
// missing path from a non-file from a file that holds no audio.
TEST_F(BadInput, OpenFailuresGiveTheirOwnErrorCodes)
{
    const std::string wav = tone("bad_base.wav", {"-c:a", "pcm_s16le"});
    // The directory gets an audio-looking name, so the extension alone cannot get it past the
    // open.
    fs::create_directories(test::temp_dir() / "folder.mp3");
    struct Case {
        const char* what;
        std::string path;
        AudioError expected;
    };
    const std::vector<Case> cases{
        {"missing file", (test::temp_dir() / "nothing here.mp3").string(), AudioError::FileNotFound},
        {"missing folder", (test::temp_dir() / "no/such/folder/x.mp3").string(), AudioError::FileNotFound},
        {"empty path", "", AudioError::FileNotFound},
        {"directory", (test::temp_dir() / "folder.mp3").string(), AudioError::NotAFile},
        {"device node", "/dev/null", AudioError::NotAFile},
        {"zero-length file", write_file("empty.mp3", ""), AudioError::NotAudio},
        {"text renamed .mp3", write_file("notes.mp3", "these are not the droids\n"), AudioError::NotAudio},
        {"picture renamed .wav", write_file("pixel.wav", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
         AudioError::NotAudio},
        // Names that FFmpeg would otherwise read as protocols or playlists.
        {"concat protocol", "concat:" + wav + "|" + wav, AudioError::FileNotFound},
        {"playlist renamed .mp3", write_file("list.mp3", "#EXTM3U\n#EXTINF:2,\n" + wav + "\n"), AudioError::NotAudio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // After each refusal, `last_error` must name that case's own code; the name is printed
        // when it differs.
        EXPECT_EQ(engine.create_stream(c.path, true), 0u);
        EXPECT_EQ(engine.last_error(), c.expected) << audio_error_name(engine.last_error());
    }
}

TEST_F(BadInput, UnreadableFileIsReported)
{
    // Root is not stopped by permission bits, so the open would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = copy_to(tone("bad_base.wav", {"-c:a", "pcm_s16le"}), "locked.wav");
    // Removing every permission keeps the file in place, so the expected code is FileRead and not
    // FileNotFound.
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(engine.create_stream(path, false), 0u);
    EXPECT_EQ(engine.last_error(), AudioError::FileRead);
}

TEST_F(BadInput, ContentDecidesNotTheExtension)
{
    // FLAC data under an .mp3 name must be reported as flac and must play its whole 2 s, so the
    // decoder must be picked from the bytes.
    const std::string flac_named_mp3 = copy_to(tone("renamed.flac", {"-c:a", "flac"}), "really_flac.mp3");
    const AudioHandle h = engine.create_stream(flac_named_mp3, true);
    ASSERT_NE(h, 0u);
    StreamInfo info;
    engine.stream_info(h, info);
    EXPECT_EQ(info.codec, "flac");
    // `play_to_end` gives back whether the stream ended, the byte position it reached and how many
    // end calls fired; those fields are all these tests read from it.
    const auto r = test::play_to_end(engine, h, 100, 5000);
    EXPECT_TRUE(r.ended);
    EXPECT_NEAR(engine.bytes_to_seconds(h, r.position_bytes), 2.0, 1e-6);
}

TEST_F(BadInput, UnusualPathNamesOpen)
{
    const std::string wav = tone("bad_base.wav", {"-c:a", "pcm_s16le"});
    // The names hold non-ASCII UTF-8, raw bytes that are not valid UTF-8, URL-like characters and
    // a scheme-like prefix; each must open as a plain file.
    for (const std::string name : {"canção ñ 日本 (1).wav", "latin1 \xe9\xe8 bytes.wav", "#hash ?query %20.wav",
                                   "file:looks like url.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = copy_to(wav, name);
        const AudioHandle h = engine.create_stream(path, false);
        EXPECT_NE(h, 0u) << audio_error_name(engine.last_error());
        // This runs even when `h` is 0, in which case the `EXPECT_NE` above has already failed.
        engine.free_stream(h);
    }
}

// Each format is encoded as a 4 s tone and cut to half its bytes. The stream must then either be
// refused with a real error, or end exactly once before 3 s. Half of 4 s is about 2 s, and the 3 s
// limit leaves room for headers that make bytes and time not split evenly.
TEST_F(BadInput, TruncatedFilesEndEarlyOnce)
{
    struct Case {
        const char* file;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases{
        {"cut.mp3", {"-c:a", "libmp3lame"}}, {"cut.wav", {"-c:a", "pcm_s16le"}}, {"cut.flac", {"-c:a", "flac"}},
        {"cut.ogg", {"-c:a", "libvorbis"}},  {"cut.m4a", {"-c:a", "aac"}},       {"cut.wma", {"-c:a", "wmav2"}},
        {"cut.opus", {"-c:a", "libopus"}},   {"cut.ac3", {"-c:a", "ac3"}},       {"cut.wv", {"-c:a", "wavpack"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string full = tone(c.file, c.options, 4.0);
        ASSERT_FALSE(full.empty());
        const std::string bytes = read_file(full);
        const std::string cut = write_file(std::string("half_") + c.file, bytes.substr(0, bytes.size() / 2));
        const AudioHandle h = engine.create_stream(cut, false);
        if (h == 0) {
            // A container whose index sits at the end may be unopenable when cut: an error, not a crash.
            EXPECT_NE(engine.last_error(), AudioError::Ok);
            continue;
        }
        const auto r = test::play_to_end(engine, h, 100, 10000);
        EXPECT_TRUE(r.ended);
        // The end must be reported once, not again on every later advance.
        EXPECT_EQ(r.end_calls, 1);
        EXPECT_LT(engine.bytes_to_seconds(h, r.position_bytes), 3.0);
        engine.free_stream(h);
    }
}

TEST_F(BadInput, FileCutWhilePlayingEndsItsStream)
{
    // The source is a 5 s, 16-bit stereo WAV, so each frame takes 4 bytes.
    const std::string path = copy_to(tone("long.wav", {"-c:a", "pcm_s16le"}, 5.0), "shrinking.wav");
    const AudioHandle h = engine.create_stream(path, false);
    ASSERT_NE(h, 0u);
    std::atomic<int> ends{0};
    engine.set_sync(h, SyncKind::End, test::count_sync, &ends);
    engine.play(h);
    engine.advance(500);
    // 44 header bytes plus 44100 frames of 4 bytes leaves 176444 bytes, which is one second of
    // audio.
    fs::resize_file(path, 44 + 44100 * 4);  // one second of samples left
    // At most 60 advances are tried, so a stream that never stops fails the test instead of
    // hanging it.
    for (int i = 0; i < 60 && engine.state(h) == StreamState::Playing; ++i)
        engine.advance(50);
    EXPECT_EQ(engine.state(h), StreamState::Stopped);
    EXPECT_EQ(ends.load(), 1);
    // The limit of 1.5 s allows the one second left on disk plus whatever was buffered before the
    // cut.
    EXPECT_LT(engine.bytes_to_seconds(h, engine.position_bytes(h)), 1.5);
}

// The test expects the full 2 s after the file is removed, so the stream must keep reading from
// what it had already opened.
TEST_F(BadInput, FileDeletedWhilePlayingPlaysOutWhatWasOpened)
{
    const std::string path = copy_to(tone("bad_base.wav", {"-c:a", "pcm_s16le"}), "vanishing.wav");
    const AudioHandle h = engine.create_stream(path, false);
    ASSERT_NE(h, 0u);
    engine.play(h);
    engine.advance(300);
    fs::remove(path);
    const auto r = test::play_to_end(engine, h, 100, 5000);
    EXPECT_TRUE(r.ended);
    EXPECT_NEAR(engine.bytes_to_seconds(h, r.position_bytes), 2.0, 1e-6);
}

// Damaged public samples (fuzzed, malformed, infinite-loop triggers): open fails cleanly or
// the stream ends by itself.
TEST_F(BadInput, DamagedSharedSamplesFailCleanlyOrEnd)
{
    // An empty path means the shared sample set is absent, and the test is skipped rather than
    // failed.
    const fs::path dir = test::shared_audio_dir();
    if (dir.empty())
        GTEST_SKIP() << "shared test data absent";
    for (const char* file :
         {"mutagen_emptyfile.mp3", "taglib_excessive_alloc.mp3", "taglib_extended-header.mp3", "mutagen_too-short.mp3",
          "musicmetadata_CWE-835.wma", "taglib_real_example.wma", "taglib_invalid-chunk.wav", "taglib_segfault.wav",
          "taglib_segfault.aif", "musicmetadata_CWE-835-01.aiff", "taglib_lowercase-fields.ogg", "mutagen_adif.aac",
          "mutagen_truncated-64bit.mp4", "mutagen_106-invalid-streaminfo.flac", "taglib_infloop.wv"}) {
        SCOPED_TRACE(file);
        // Each sample is tried both with and without prescan, since the two take different paths
        // through open.
        for (bool prescan : {false, true}) {
            const AudioHandle h = engine.create_stream((dir / file).string(), prescan);
            if (h == 0) {
                const AudioError e = engine.last_error();
                // Only these three codes count as a clean refusal; a path error here would mean
                // the sample itself was not found.
                EXPECT_TRUE(e == AudioError::NotAudio || e == AudioError::UnsupportedCodec || e == AudioError::Decoder)
                    << audio_error_name(e);
                continue;
            }
            const auto r = test::play_to_end(engine, h, 100, 30000);
            EXPECT_TRUE(r.ended);
            EXPECT_EQ(r.end_calls, 1);
            engine.free_stream(h);
        }
    }
}

// A short random-corruption run over the open-and-decode path (the long run is the
// fuzz harness in tests/audio/fuzz). Every variant must fail to open or end on its own.
TEST_F(BadInput, RandomlyCorruptedFilesFailCleanlyOrEnd)
{
    const std::vector<std::pair<const char*, std::vector<std::string>>> bases{
        {"fz.mp3", {"-c:a", "libmp3lame"}}, {"fz.flac", {"-c:a", "flac"}},   {"fz.ogg", {"-c:a", "libvorbis"}},
        {"fz.m4a", {"-c:a", "aac"}},        {"fz.wma", {"-c:a", "wmav2"}},   {"fz.opus", {"-c:a", "libopus"}},
        {"fz.ac3", {"-c:a", "ac3"}},        {"fz.wv", {"-c:a", "wavpack"}},  {"fz.wav", {"-c:a", "pcm_s16le"}},
        {"fz.aiff", {"-c:a", "pcm_s16be"}}, {"fz.mp2", {"-c:a", "mp2"}},
    };
    // The fixed seed makes every run build the same corrupt variants, so a failure can be
    // reproduced.
    std::mt19937 rng(20240607);
    int opened = 0, refused = 0;
    for (const auto& [file, options] : bases) {
        const std::string original = read_file(tone(file, options, 1.0));
        ASSERT_FALSE(original.empty()) << file;
        for (int variant = 0; variant < 12; ++variant) {
            std::string bytes = original;
            // Each variant overwrites between 1 and 40 random bytes with random values.
            const int flips = 1 + int(rng() % 40);
            for (int i = 0; i < flips; ++i)
                bytes[rng() % bytes.size()] = char(rng());
            // Variants 0, 3, 6 and 9 are also cut to a random length, which can be zero. The cut
            // comes after the flips, so those flips never index an empty string.
            if (variant % 3 == 0)
                bytes.resize(rng() % bytes.size());
            const std::string path = write_file(std::string("corrupt_") + file, bytes);
            // Prescan alternates with the variant number, so the truncated variants are tried both
            // with it (0 and 6) and without it (3 and 9).
            const AudioHandle h = engine.create_stream(path, variant % 2 == 0);
            if (h == 0) {
                ++refused;
                continue;
            }
            ++opened;
            const auto r = test::play_to_end(engine, h, 250, 120000);
            EXPECT_TRUE(r.ended) << file << " variant " << variant;
            engine.free_stream(h);
        }
    }
    // At least one variant must open; otherwise only the refusal path would have been tested.
    EXPECT_GT(opened, 0);
    // The opened and refused counts are recorded in the test report, so the balance between them
    // can be watched from run to run.
    RecordProperty("opened", opened);
    RecordProperty("refused", refused);
}

}  // namespace
}  // namespace qv
