// What opening and decoding cost: how long create_stream holds the caller for a long VBR
// MP3, and the CPU one stream's decode and conversion to the device rate takes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine.h"
#include "audio/file_decoder.h"
#include "audio/frame_ring.h"
#include "audio/resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

extern char** environ;

namespace {

namespace fs = std::filesystem;
using clk = std::chrono::steady_clock;

bool encode(const std::string& lavfi, const std::vector<std::string>& options, const std::string& out)
{
    std::vector<std::string> argv{"ffmpeg", "-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i", lavfi};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(out);
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    const bool ok = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0 &&
                    ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok && fs::exists(out);
}

// Files made on first use (the hour-long MP3 takes about a minute to encode).
class Files {
public:
    ~Files() { fs::remove_all(dir_); }
    const std::string& get(const std::string& name, const std::string& lavfi, const std::vector<std::string>& options)
    {
        std::lock_guard lock(mutex_);
        auto it = files_.find(name);
        if (it != files_.end())
            return it->second;
        if (dir_.empty()) {
            dir_ = fs::temp_directory_path() / ("qv-bench-decode-" + std::to_string(::getpid()));
            fs::create_directories(dir_);
        }
        const std::string out = (dir_ / name).string();
        return files_[name] = encode(lavfi, options, out) ? out : std::string();
    }

private:
    std::mutex mutex_;
    fs::path dir_;
    std::map<std::string, std::string> files_;
};

Files& files()
{
    static Files f;
    return f;
}

std::string song_source(int rate, int seconds)
{
    return "aevalsrc=exprs=0.4*sin(2*PI*440*t)*sin(2*PI*0.5*t)+0.1*sin(2*PI*3520*t)|0.4*sin(2*PI*554*t):s=" +
           std::to_string(rate) + ":d=" + std::to_string(seconds);
}

// The time create_stream() holds the calling (UI) thread for a one-hour 48 kHz VBR MP3 with a
// Xing header, on a real engine. Argument: 0 without pre-scan, 1 with.
void BM_CreateStreamHourVbrMp3(benchmark::State& state)
{
    const std::string& file = files().get("hour-vbr48.mp3", song_source(48000, 3600), {"-c:a", "libmp3lame", "-q:a", "4"});
    if (file.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    const bool prescan = state.range(0) != 0;
    state.SetLabel(prescan ? "pre-scan" : "no pre-scan");
    qv::Engine engine;
    engine.init(0);
    for (auto _ : state) {
        const auto t0 = clk::now();
        const qv::AudioHandle h = engine.create_stream(file, prescan);
        state.SetIterationTime(std::chrono::duration<double>(clk::now() - t0).count());
        if (h == 0) {
            state.SkipWithError("open failed");
            break;
        }
        state.counters["length_s"] = engine.bytes_to_seconds(h, engine.length_bytes(h));
        engine.free_stream(h);
    }
}
BENCHMARK(BM_CreateStreamHourVbrMp3)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The time set_position_bytes() holds the caller for a seek to 59:00 in that file, right
// after opening it (its packets are still being indexed in the background: the seek is
// left to a decode worker) and one second later (indexed: found at once). Also how long
// until the new position is ready to be heard.
void BM_SeekFarIntoHourVbrMp3(benchmark::State& state)
{
    const std::string& file = files().get("hour-vbr48.mp3", song_source(48000, 3600), {"-c:a", "libmp3lame", "-q:a", "4"});
    if (file.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    const bool settled = state.range(0) != 0;
    state.SetLabel(settled ? "1 s after open" : "right after open");
    qv::Engine engine;
    engine.init(0);
    double ready = 0.0;
    int n = 0;
    for (auto _ : state) {
        const qv::AudioHandle h = engine.create_stream(file, false);
        if (settled)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto t0 = clk::now();
        engine.set_position_bytes(h, engine.seconds_to_bytes(h, 59 * 60.0));
        state.SetIterationTime(std::chrono::duration<double>(clk::now() - t0).count());
        engine.play(h);
        while (engine.first_sample_frame(h) == ~std::uint64_t(0))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ready += std::chrono::duration<double>(clk::now() - t0).count();
        ++n;
        engine.free_stream(h);
    }
    state.counters["heard_after_ms"] = n > 0 ? 1000.0 * ready / n : 0.0;
}
BENCHMARK(BM_SeekFarIntoHourVbrMp3)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

double thread_cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// CPU seconds to decode the whole file to stereo float at out_rate.
double decode_file(const std::string& file, int out_rate)
{
    constexpr std::size_t kChunk = 8192;
    static qv::FrameRing ring(4 * kChunk);
    static std::vector<float> sink(2 * kChunk);
    const double t0 = thread_cpu_seconds();
    std::unique_ptr<qv::FileDecoder> d;
    qv::FileDecoder::open(file, out_rate, false, d);
    while (d && !d->exhausted()) {
        d->fill(ring, ring.writable());
        while (ring.read(sink.data(), kChunk) > 0) {
        }
    }
    return thread_cpu_seconds() - t0;
}

// CPU seconds for libswresample's built-in filter with its defaults (the converter used
// before soxr) to take `seconds` of stereo float from in_rate to out_rate.
double builtin_resample(int in_rate, int out_rate, int seconds)
{
    constexpr int kChunk = 1152;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    std::vector<float> in(std::size_t(kChunk) * 2, 0.25f), out(std::size_t(kChunk) * 16 * 2);
    SwrContext* swr = nullptr;
    swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, out_rate, &stereo, AV_SAMPLE_FMT_FLT, in_rate, 0, nullptr);
    swr_init(swr);
    const double t0 = thread_cpu_seconds();
    const auto* src = reinterpret_cast<const std::uint8_t*>(in.data());
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    for (std::int64_t done = 0; done < std::int64_t(in_rate) * seconds; done += kChunk)
        swr_convert(swr, &dst, kChunk * 16, &src, kChunk);
    const double t = thread_cpu_seconds() - t0;
    swr_free(&swr);
    return t;
}

// One stream's decode plus conversion to a 48 kHz device, for a minute of audio, in CPU
// time: the percent of one core a playing stream costs. Side by side: before (decode plus
// the built-in resampler, timed separately and added) and after (the decoder's whole path
// as it is now, with soxr). Arguments: codec (0 WAV, 1 MP3), the file's rate.
void BM_DecodeResamplePerStream(benchmark::State& state)
{
    const bool mp3 = state.range(0) == 1;
    const int rate = int(state.range(1));
    constexpr int kOutRate = 48000;
    const std::string name = std::string(mp3 ? "min-" : "min-wav-") + std::to_string(rate) + (mp3 ? ".mp3" : ".wav");
    const std::string& file = files().get(name, song_source(rate, 60),
                                          mp3 ? std::vector<std::string>{"-c:a", "libmp3lame", "-b:a", "128k"}
                                              : std::vector<std::string>{"-c:a", "pcm_s16le"});
    if (file.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    state.SetLabel(std::string(mp3 ? "mp3 " : "wav ") + std::to_string(rate) + " Hz -> 48000 Hz");
    double before = 0.0, after = 0.0;
    int n = 0;
    for (auto _ : state) {
        const double decode = decode_file(file, rate);  // no rate conversion
        const double resample = rate == kOutRate ? 0.0 : builtin_resample(rate, kOutRate, 60);
        const double whole = decode_file(file, kOutRate);
        state.SetIterationTime(whole);
        before += decode + resample;
        after += whole;
        ++n;
    }
    if (n > 0) {
        state.counters["before_core_pct"] = 100.0 * before / n / 60.0;
        state.counters["after_core_pct"] = 100.0 * after / n / 60.0;
    }
}
BENCHMARK(BM_DecodeResamplePerStream)
    ->Args({0, 22050})
    ->Args({0, 44100})
    ->Args({0, 48000})
    ->Args({1, 22050})
    ->Args({1, 44100})
    ->Args({1, 48000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Converting a minute of stereo float at the file's rate to a 48 kHz device, side by side
// in one run: libswresample's built-in filter with its defaults (what was used before) and
// the converter the decoder uses now (soxr). Argument: the file's rate.
void BM_ResamplerBeforeAfter(benchmark::State& state)
{
    const int in_rate = int(state.range(0));
    constexpr int kOutRate = 48000;
    constexpr int kChunk = 1152;
    state.SetLabel(std::to_string(in_rate) + " Hz -> 48000 Hz, stereo");
    std::vector<float> in(std::size_t(in_rate) * 60 * 2);
    for (std::size_t i = 0; i < in.size() / 2; ++i) {
        const double t = double(i) / in_rate;
        in[2 * i] = float(0.4 * std::sin(2 * M_PI * 440 * t));
        in[2 * i + 1] = float(0.3 * std::sin(2 * M_PI * 3100 * t));
    }
    std::vector<float> out(std::size_t(kChunk) * 8 * 2);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    auto convert_minute = [&](SwrContext* swr) {
        const auto t0 = clk::now();
        for (std::size_t at = 0; at < in.size() / 2; at += kChunk) {
            const int n = int(std::min<std::size_t>(kChunk, in.size() / 2 - at));
            const auto* src = reinterpret_cast<const std::uint8_t*>(in.data() + 2 * at);
            auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
            swr_convert(swr, &dst, int(out.size() / 2), &src, n);
        }
        return std::chrono::duration<double>(clk::now() - t0).count();
    };
    double before = 0.0, after = 0.0;
    int n = 0;
    for (auto _ : state) {
        SwrContext* builtin = nullptr;
        swr_alloc_set_opts2(&builtin, &stereo, AV_SAMPLE_FMT_FLT, kOutRate, &stereo, AV_SAMPLE_FMT_FLT, in_rate, 0,
                            nullptr);
        swr_init(builtin);
        SwrContext* soxr = qv::make_stereo_resampler(stereo, AV_SAMPLE_FMT_FLT, in_rate, kOutRate);
        if (!builtin || !soxr) {
            state.SkipWithError("no resampler");
            break;
        }
        const double b = convert_minute(builtin);
        const double a = convert_minute(soxr);
        swr_free(&builtin);
        swr_free(&soxr);
        state.SetIterationTime(a);
        before += b;
        after += a;
        ++n;
    }
    if (n > 0) {
        state.counters["before_ms_per_min"] = 1000.0 * before / n;
        state.counters["after_ms_per_min"] = 1000.0 * after / n;
        state.counters["before_core_pct"] = 100.0 * before / n / 60.0;
        state.counters["after_core_pct"] = 100.0 * after / n / 60.0;
    }
}
BENCHMARK(BM_ResamplerBeforeAfter)
    ->Arg(8000)
    ->Arg(22050)
    ->Arg(32000)
    ->Arg(44100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
