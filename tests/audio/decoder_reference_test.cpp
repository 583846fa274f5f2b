// The decoder against what the ffmpeg command decodes from the same files: the audio
// after a seek, mono levels, lengths known at open, and what resampling lets through.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <numbers>
#include <sstream>
#include <vector>

#include "audio/engine.h"
#include "audio/file_decoder.h"
#include "audio/file_scan.h"
#include "audio/frame_ring.h"
#include "audio/scan_worker.h"
#include "media_fixture.h"

namespace qv {
namespace {

// Two different, ever-changing channels, so audio from a wrong place never matches.
std::string music(int rate, double seconds, bool mono = false)
{
    std::ostringstream s;
    s << "aevalsrc=exprs=0.4*sin(2*PI*440*t+3*sin(2*PI*0.7*t))*(0.6+0.4*sin(2*PI*1.3*t))";
    if (!mono)
        s << "|0.3*sin(2*PI*554*t)+0.1*sin(2*PI*3100*t*(1+0.2*sin(2*PI*0.3*t)))";
    s << ":s=" << rate << ":d=" << seconds;
    return s.str();
}

std::unique_ptr<FileDecoder> open_decoder(const std::string& path, int out_rate)
{
    std::unique_ptr<FileDecoder> d;
    EXPECT_EQ(FileDecoder::open(path, out_rate, false, d), AudioError::Ok) << path;
    return d;
}

// Up to `frames` stereo frames from where the decoder stands.
std::vector<float> read_frames(FileDecoder& d, std::size_t frames)
{
    FrameRing ring(8192);
    std::vector<float> out(frames * 2);
    std::size_t got = 0;
    while (got < frames) {
        d.fill(ring, std::min(ring.writable(), frames - got));
        const std::size_t n = ring.read(out.data() + 2 * got, frames - got);
        got += n;
        if (n == 0 && d.exhausted())
            break;
    }
    out.resize(got * 2);
    return out;
}

// Largest difference between our stereo frames and the reference from frame `at` on
// (a mono reference is expected on both sides).
double max_error(const std::vector<float>& ours, const std::vector<float>& reference, int channels, std::int64_t at)
{
    double worst = 0.0;
    const std::size_t frames = ours.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t r = (std::size_t(at) + i) * std::size_t(channels);
        if (r + std::size_t(channels) > reference.size())
            return 1e9;  // we play audio the reference does not have
        for (int c = 0; c < 2; ++c)
            worst = std::max(worst, std::fabs(double(ours[2 * i + std::size_t(c)]) - reference[r + (channels == 1 ? 0 : c)]));
    }
    return worst;
}

struct Coded {
    const char* file;
    int rate;
    std::vector<std::string> options;
};

const std::vector<Coded>& coded_files()
{
    static const std::vector<Coded> files{
        {"ref_cbr44.mp3", 44100, {"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"ref_vbr48.mp3", 48000, {"-c:a", "libmp3lame", "-q:a", "2"}},
        // Without noise substitution: its noise comes from a generator that no seek rewinds.
        {"ref_aac.m4a", 44100, {"-c:a", "aac", "-aac_pns", "0", "-b:a", "160k"}},
        {"ref_opus.opus", 48000, {"-c:a", "libopus", "-b:a", "128k"}},
        {"ref_vorbis.ogg", 44100, {"-c:a", "libvorbis"}},
        {"ref_flac.flac", 44100, {"-c:a", "flac"}},
        {"ref_pcm.wav", 44100, {"-c:a", "pcm_s16le"}},
    };
    return files;
}

TEST(DecoderReference, FirstSamplesAfterASeekAreTheReferenceAtThatPosition)
{
    // Forward, backward, between packets, and so close to the start that no run-up fits.
    const double targets[] = {7.3219, 3.0, 10.5, 0.05, 0.0};
    for (const auto& c : coded_files()) {
        SCOPED_TRACE(c.file);
        const std::string path = test::make_media(c.file, music(c.rate, 12.0), c.options);
        ASSERT_FALSE(path.empty());
        const std::vector<float> reference = test::reference_decode(path);
        ASSERT_FALSE(reference.empty());
        auto d = open_decoder(path, c.rate);
        ASSERT_TRUE(d);
        for (double t : targets) {
            SCOPED_TRACE(t);
            const auto at = std::int64_t(std::llround(t * c.rate));
            ASSERT_EQ(d->seek(at), AudioError::Ok);
            const std::vector<float> ours = read_frames(*d, std::size_t(c.rate / 4));
            ASSERT_EQ(ours.size(), std::size_t(c.rate / 4) * 2);
            // Well below one step of 16-bit audio: the same decode, not a similar one.
            EXPECT_LT(max_error(ours, reference, 2, at), 1e-5);
        }
    }
}

TEST(DecoderReference, MonoPlaysAtItsOwnLevelOnBothSides)
{
    const Coded cases[] = {
        {"mono.wav", 44100, {"-c:a", "pcm_s16le"}},
        {"mono.mp3", 44100, {"-c:a", "libmp3lame", "-b:a", "96k"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = test::make_media(c.file, music(c.rate, 3.0, true), c.options);
        ASSERT_FALSE(path.empty());
        const std::vector<float> reference = test::reference_decode(path);
        auto d = open_decoder(path, c.rate);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->src_channels(), 1);
        const std::vector<float> ours = read_frames(*d, std::size_t(2 * c.rate));
        ASSERT_EQ(ours.size(), std::size_t(4 * c.rate));
        EXPECT_LT(max_error(ours, reference, 1, 0), 1e-6);
    }
}

// A copy of a cut-short VBRI file whose header counts the bytes and frames it still holds.
std::string vbri_counting_what_is_left(const std::filesystem::path& sample)
{
    std::ifstream in(sample, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t tag = bytes.find("VBRI");
    if (tag == std::string::npos || tag < 36)
        return {};
    const std::size_t frame = tag - 36;
    const auto frames = std::int64_t(test::reference_decode(sample.string()).size() / 2 / 1152);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = char(v >> (24 - 8 * i));
    };
    put32(frame + 46, std::uint32_t(bytes.size() - frame));
    put32(frame + 50, std::uint32_t(frames));
    const auto out = test::temp_dir() / "vbri_whole.mp3";
    std::ofstream(out, std::ios::binary) << bytes;
    return out.string();
}

TEST(DecoderReference, LengthWithoutPrescanIsWhatIsPlayedAndNeverChanges)
{
    std::vector<std::string> paths;
    for (const auto& c : coded_files())
        // An Ogg Vorbis header does not say where the first packet's audio starts; such
        // files are counted in the background (below).
        if (std::string(c.file) != "ref_vorbis.ogg")
            paths.push_back(test::make_media(c.file, music(c.rate, 12.0), c.options));
    // Short and low-rate LAME files (MPEG-2, MPEG-2.5, CBR and VBR) from real encoders, and
    // a VBRI file: a cut-down sample whose header is made to count what is left of it.
    if (const auto dir = test::shared_audio_dir(); !dir.empty()) {
        for (const char* f : {"mutagen_silence-44-s-mpeg2.mp3", "mutagen_silence-44-s-mpeg25.mp3",
                              "musicmetadata_issue_56.mp3", "musicmetadata_silence-2s-16000-notags-CBR-128.mp3",
                              "musicmetadata_issue_69.mp3"})
            paths.push_back((dir / f).string());
        paths.push_back(vbri_counting_what_is_left(dir / "mutagen_vbri.mp3"));
    }

    Engine engine(test::manual_config());
    ASSERT_TRUE(engine.init(1));
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(path.empty());
        auto d = open_decoder(path, 44100);
        ASSERT_TRUE(d);
        const auto reference_frames = std::int64_t(test::reference_decode(path).size()) / d->src_channels();
        ASSERT_GT(reference_frames, 0);
        EXPECT_EQ(d->length_frames(), reference_frames);
        EXPECT_TRUE(d->length_exact());

        // Through the engine: the length read at open is the end the item reaches.
        const AudioHandle h = engine.create_stream(path, false);
        ASSERT_NE(h, 0u);
        const std::int64_t at_open = engine.length_bytes(h);
        const auto r = test::play_to_end(engine, h, 50, 20000);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.position_bytes, at_open);
        EXPECT_EQ(engine.length_bytes(h), at_open);
        engine.free_stream(h);
    }
}

TEST(DecoderReference, NoSharedSampleClaimsAWrongLengthAtOpen)
{
    const auto dir = test::shared_audio_dir();
    if (dir.empty())
        GTEST_SKIP() << "shared test data absent";
    int exact = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        std::unique_ptr<FileDecoder> d;
        if (entry.path().extension() == ".md" || FileDecoder::open(path, 44100, false, d) != AudioError::Ok ||
            !d->length_exact())
            continue;
        SCOPED_TRACE(path);
        ++exact;
        EXPECT_EQ(d->length_frames(), std::int64_t(test::reference_decode(path).size()) / d->src_channels());
    }
    EXPECT_GT(exact, 10);
}

TEST(DecoderReference, FilesWithoutAnExactHeaderAreCountedAndIndexedInTheBackground)
{
    struct Case {
        const char* file;
        std::vector<std::string> options;
        double seconds;
        bool indexed;  // the demuxer has no seek table of its own
    };
    const Case cases[] = {
        {"no_info_frame.mp3", {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0"}, 90.0, true},
        {"adts.aac", {"-c:a", "aac", "-aac_pns", "0", "-b:a", "128k"}, 90.0, true},
        {"scan_vorbis.ogg", {"-c:a", "libvorbis"}, 12.0, false},
    };
    ScanWorker worker;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = test::make_media(c.file, music(44100, c.seconds), c.options);
        ASSERT_FALSE(path.empty());
        const std::vector<float> reference = test::reference_decode(path);
        const auto reference_frames = std::int64_t(reference.size() / 2);
        auto d = open_decoder(path, 44100);
        ASSERT_TRUE(d);
        ASSERT_FALSE(d->length_exact());
        const std::int64_t far = 80 * 44100;
        // Before the scan, a long seek would read through the file on the caller's thread.
        EXPECT_EQ(d->seek_is_quick(far), !c.indexed);

        const std::shared_ptr<FileScan> scan = d->scan();
        ASSERT_TRUE(scan);
        std::promise<std::int64_t> counted;
        scan->on_finished = [&](std::int64_t frames) { counted.set_value(frames); };
        worker.add(scan);
        auto result = counted.get_future();
        ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(result.get(), reference_frames);

        EXPECT_TRUE(d->seek_is_quick(far));
        const std::int64_t at = c.seconds > 80.0 ? far + 1234 : 44100 * 5 + 1234;
        ASSERT_EQ(d->seek(at), AudioError::Ok);
        EXPECT_TRUE(d->length_exact());
        EXPECT_EQ(d->length_frames(), reference_frames);
        const std::vector<float> ours = read_frames(*d, 11025);
        ASSERT_EQ(ours.size(), 11025u * 2);
        EXPECT_LT(max_error(ours, reference, 2, at), 1e-5);
    }
}

// Energy of one DFT bin over `n` frames of the left channel, from frame `from`.
double bin_power(const std::vector<float>& stereo, std::size_t from, std::size_t n, double hz, int rate)
{
    // Goertzel: with a whole number of cycles in the window the bin has no leakage.
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = stereo[2 * (from + i)] + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

TEST(DecoderReference, ResamplingLetsNoImageThrough)
{
    struct Case {
        int file_rate;
        int tone_hz;
    };
    // Tones close to the file's upper band edge, where images are hardest to stop.
    const Case cases[] = {{8000, 3700}, {22050, 10470}, {32000, 15000}};
    for (const auto& c : cases) {
        std::ostringstream name, src;
        name << "tone_" << c.tone_hz << "_at_" << c.file_rate << ".wav";
        src << "aevalsrc=exprs=0.5*sin(2*PI*" << c.tone_hz << "*t):s=" << c.file_rate << ":d=3";
        // Float samples: 16-bit rounding would put its own products near -100 dB.
        const std::string path = test::make_media(name.str(), src.str(), {"-c:a", "pcm_f32le"});
        ASSERT_FALSE(path.empty());
        for (int out_rate : {44100, 48000}) {
            SCOPED_TRACE(name.str() + " played at " + std::to_string(out_rate));
            auto d = open_decoder(path, out_rate);
            ASSERT_TRUE(d);
            const std::vector<float> out = read_frames(*d, std::size_t(2 * out_rate));
            ASSERT_EQ(out.size(), std::size_t(4 * out_rate));
            // One second from 0.5 s on: 1 Hz bins, every frequency below on a bin.
            const std::size_t from = std::size_t(out_rate / 2), n = std::size_t(out_rate);
            const double tone = bin_power(out, from, n, c.tone_hz, out_rate);
            // The tone keeps its level (0.5 gives a bin power of (0.5 n / 2)^2).
            EXPECT_NEAR(10.0 * std::log10(tone / std::pow(0.25 * double(n), 2.0)), 0.0, 0.1);
            // Images of the tone around multiples of the file's rate, folded into the output band.
            for (int k = 1; k <= 4; ++k)
                for (int image : {k * c.file_rate - c.tone_hz, k * c.file_rate + c.tone_hz}) {
                    int folded = image % out_rate;
                    if (folded > out_rate / 2)
                        folded = out_rate - folded;
                    if (folded == c.tone_hz || folded <= 0)
                        continue;
                    const double db = 10.0 * std::log10(bin_power(out, from, n, folded, out_rate) / tone + 1e-30);
                    EXPECT_LT(db, -100.0) << "image at " << folded << " Hz";
                }
        }
    }
}

TEST(DecoderReference, ResampledAudioKeepsItsTimeAndLength)
{
    // One click at 1 s in a 3 s file at 22.05 kHz.
    const std::string path =
        test::make_media("click.wav", "aevalsrc=exprs='if(eq(n\\,22050)\\,0.9\\,0)':s=22050:d=3", {"-c:a", "pcm_f32le"});
    ASSERT_FALSE(path.empty());
    for (int out_rate : {44100, 48000}) {
        SCOPED_TRACE(out_rate);
        auto d = open_decoder(path, out_rate);
        ASSERT_TRUE(d);
        const std::vector<float> out = read_frames(*d, std::size_t(10 * out_rate));
        EXPECT_EQ(out.size(), std::size_t(6 * out_rate));
        std::size_t peak = 0;
        for (std::size_t i = 0; i < out.size() / 2; ++i)
            if (std::fabs(out[2 * i]) > std::fabs(out[2 * peak]))
                peak = i;
        EXPECT_EQ(peak, std::size_t(out_rate));
    }
}

}  // namespace
}  // namespace qv
