// Engine benchmarks: open-to-playing per format, decode cost against the ffmpeg command
// on the same files, mixer CPU, play-to-first-sample latency, memory per stream, and the
// cost of a simulated day on a manual engine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine.h"
#include "audio/file_decoder.h"
#include "audio/frame_ring.h"
#include "audio/mixer.h"
#include "audio/stream_core.h"

// The spawned child gets this process's environment, so ffmpeg is found through the same PATH as
// the benchmark.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using clk = std::chrono::steady_clock;

// Runs a program without a shell; returns its stderr text (empty on failure).
std::string run(const std::vector<std::string>& argv)
{
    // The stderr file is named after this process id, so two benchmark processes running at once
    // write to different files.
    const fs::path err = fs::temp_directory_path() / ("qv-bench-err-" + std::to_string(::getpid()));
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to /dev/null and its stderr to the temporary file, so callers only
    // ever see stderr text.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int status = 0;
    // Success needs all four steps: the spawn, the wait on that pid, a normal exit, and status 0.
    // A failed or non-zero run gives an empty string even if it wrote to stderr.
    const bool ok = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0 &&
                    ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(err);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The temporary file is removed on both success and failure.
    fs::remove(err);
    return ok ? text : std::string();
}

// Encodes a 240-second test signal into each listed format inside a per-process temporary folder.
// A format whose encode leaves no output file is not put in `files`, so looking it up with
// `operator[]` gives an empty path.
struct Media {
    fs::path dir;
    std::map<std::string, std::string> files;  // extension -> 4-minute song-like file
    Media()
    {
        dir = fs::temp_directory_path() / ("qv-bench-media-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::string src =
            "aevalsrc=exprs=0.4*sin(2*PI*440*t)*sin(2*PI*0.5*t)|0.4*sin(2*PI*554*t):s=44100:d=240";
        const std::vector<std::pair<std::string, std::vector<std::string>>> formats{
            {"mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}}, {"wav", {"-c:a", "pcm_s16le"}},
            {"flac", {"-c:a", "flac"}},                      {"ogg", {"-c:a", "libvorbis"}},
            {"m4a", {"-c:a", "aac", "-b:a", "192k"}},        {"wma", {"-c:a", "wmav2", "-b:a", "192k"}},
            {"opus", {"-c:a", "libopus", "-b:a", "128k"}}};
        for (const auto& [ext, opts] : formats) {
            const std::string out = (dir / ("song." + ext)).string();
            std::vector<std::string> argv{"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", src};
            argv.insert(argv.end(), opts.begin(), opts.end());
            argv.push_back(out);
            run(argv);
            // The result of `run` is ignored; whether the output file exists decides if the format
            // is usable.
            if (fs::exists(out))
                files[ext] = out;
        }
    }
    // The destructor runs at static destruction and deletes every encoded file along with the
    // folder.
    ~Media() { fs::remove_all(dir); }
};

Media& media()
{
    // This function-local static is built on the first call, so whichever benchmark calls
    // `media()` first pays for all seven encodes.
    static Media m;
    return m;
}

// Benchmark arguments index this array: `DenseRange(0, 6)` covers all seven formats, and
// `Arg(0..2)` covers mp3, wav and flac.
const char* const kFormats[] = {"mp3", "wav", "flac", "ogg", "m4a", "wma", "opus"};

long resident_kib()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // The second field of statm is resident pages. It is scaled by the page size in KiB, for
    // example 4096 / 1024 = 4.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Open a file and start it: what a cart click costs on the UI thread (no pre-scan).
void BM_OpenToPlaying(benchmark::State& state)
{
    const std::string ext = kFormats[state.range(0)];
    const std::string& file = media().files[ext];
    state.SetLabel(ext);
    qv::Engine engine;
    engine.init(0);
    for (auto _ : state) {
        const auto t0 = clk::now();
        const qv::AudioHandle h = engine.create_stream(file, false);
        engine.play(h);
        const auto t1 = clk::now();
        // Only `create_stream` plus `play` is timed; the error check and `free_stream` fall
        // outside the measured span.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // A handle of 0 means the open failed. The iteration is still recorded, so the error is
        // reported alongside the time.
        if (h == 0)
            state.SkipWithError("open failed");
        engine.free_stream(h);
    }
}
BENCHMARK(BM_OpenToPlaying)->DenseRange(0, 6)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Pre-scan of a 4-minute file (exact length before play).
void BM_OpenWithPrescan(benchmark::State& state)
{
    const std::string ext = kFormats[state.range(0)];
    state.SetLabel(ext);
    qv::Engine engine(qv::EngineConfig{.manual = true, .manual_device_names = {}});
    engine.init(1);
    for (auto _ : state) {
        const qv::AudioHandle h = engine.create_stream(media().files[ext], true);
        engine.free_stream(h);
    }
}
BENCHMARK(BM_OpenWithPrescan)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// Our whole decode path (FFmpeg decode + conversion to the device format) against
// `ffmpeg -benchmark -i FILE -f null -` on the same file, in the same run.
void BM_DecodeVsFfmpeg(benchmark::State& state)
{
    const std::string ext = kFormats[state.range(0)];
    const std::string& file = media().files[ext];
    state.SetLabel(ext);
    double ours = 0.0, theirs = 0.0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = clk::now();
        std::unique_ptr<qv::FileDecoder> d;
        // The open time is inside `mine`, the same as ffmpeg's rtime, which also includes opening
        // the file.
        qv::FileDecoder::open(file, 44100, false, d);
        qv::FrameRing ring(1 << 15);
        std::vector<float> sink(2 * 8192);
        while (d && !d->exhausted()) {
            // Each pass fills whatever room the ring has, then drains it completely in blocks
            // sized for 8192 stereo frames. The loop ends once the decoder reports it is
            // exhausted.
            d->fill(ring, ring.writable());
            while (ring.read(sink.data(), 8192) > 0) {
            }
        }
        const double mine = std::chrono::duration<double>(clk::now() - t0).count();
        state.SetIterationTime(mine);
        // ffmpeg reports its own real time without process start-up.
        const std::string report = run({"ffmpeg", "-nostdin", "-benchmark", "-i", file, "-f", "null", "-"});
        // `stod` reads the number that starts right after the six characters of "rtime=" and stops
        // at the unit that follows.
        const auto at = report.find("rtime=");
        if (at == std::string::npos) {
            state.SkipWithError("ffmpeg -benchmark gave no rtime");
            break;
        }
        ours += mine;
        theirs += std::stod(report.substr(at + 6));
        ++n;
    }
    if (n > 0) {
        state.counters["ours_ms"] = 1000.0 * ours / n;
        state.counters["ffmpeg_ms"] = 1000.0 * theirs / n;
        // A ratio above 1 means our path took longer than the ffmpeg command on the same file.
        state.counters["ratio"] = ours / theirs;
    }
}
BENCHMARK(BM_DecodeVsFfmpeg)->DenseRange(0, 6)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Mixer cost: four streams playing with volume, one sliding, one with AGC, all metered.
void BM_MixerFourStreams(benchmark::State& state)
{
    // 512 frames at 44100 Hz is about 11.6 ms of audio per `render` call.
    constexpr int kPeriod = 512;
    qv::Mixer mixer(44100, kPeriod);
    std::vector<std::shared_ptr<qv::StreamCore>> streams;
    qv::MixList list;
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<qv::FileDecoder> d;
        qv::FileDecoder::open(media().files["wav"], 44100, false, d);
        auto s = std::make_shared<qv::StreamCore>(qv::AudioHandle(i + 1), 0, 44100, std::move(d), 1 << 21);
        // Each ring (capacity 1 << 21) is filled before timing starts, so the first renders do not
        // wait on decoding.
        s->produce(s->ring.writable());
        s->volume_box.write(qv::VolumeCommand{0.8f, i == 1 ? 0.0f : 0.8f, i == 1 ? 44100u * 200 : 0u, 1});
        if (i == 2) {
            s->agc_box.write(qv::AgcParams{});
            s->agc_on.store(true);
        }
        s->state.store(int(qv::StreamState::Playing));
        list.streams.push_back(s.get());
        streams.push_back(std::move(s));
    }
    mixer.set_list(&list);
    std::vector<float> out(kPeriod * 2);
    for (auto _ : state) {
        // Stream 0 stands for all four, because they were filled identically and are consumed
        // together. When it holds less than one period, every stream is rewound and refilled with
        // timing paused, so `render` never runs dry inside the measurement.
        if (streams[0]->ring.readable() < kPeriod) {
            state.PauseTiming();
            for (auto& s : streams) {
                s->state.store(int(qv::StreamState::Playing));
                // The decoder is seeked and refilled while `decode_mutex` is held.
                std::lock_guard lock(s->decode_mutex);
                s->decoder->seek(0);
                s->producer_done.store(false);
                s->produce(s->ring.writable());
            }
            state.ResumeTiming();
        }
        mixer.render(out.data(), kPeriod);
        benchmark::DoNotOptimize(out.data());
    }
    const double period_s = double(kPeriod) / 44100.0;
    // An inverted iteration-invariant rate works out to 100 × time per render / `period_s`. For
    // example, 116 µs per 11.6 ms period gives 1% of a core.
    state.counters["cpu_percent_of_core"] =
        benchmark::Counter(period_s / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixerFourStreams)->Unit(benchmark::kMicrosecond);

// Wall time from play() until the mixer has put the first sample in a device buffer,
// on the real silent device (period 512 frames = 11.6 ms).
void BM_PlayToFirstSample(benchmark::State& state)
{
    qv::Engine engine;
    engine.init(0);
    const int rate = engine.device_rate(0);
    double periods = 0.0;
    int n = 0;
    for (auto _ : state) {
        const qv::AudioHandle h = engine.create_stream(media().files["mp3"], false);
        const auto t0 = clk::now();
        engine.play(h);
        // `first_sample_frame` returns all ones until the mixer has written this stream's first
        // sample. The thread yields rather than sleeps, so the measurement is not rounded up to
        // the sleep granularity.
        while (engine.first_sample_frame(h) == ~std::uint64_t(0))
            std::this_thread::yield();
        const double s = std::chrono::duration<double>(clk::now() - t0).count();
        state.SetIterationTime(s);
        // Latency in device periods is seconds × rate / 512. For example, 0.0232 s at 44100 Hz is
        // 2 periods.
        periods += s * rate / 512.0;
        ++n;
        engine.free_stream(h);
    }
    // `std::max(n, 1)` keeps the division defined if no iteration ran.
    state.counters["device_periods"] = periods / std::max(n, 1);
}
BENCHMARK(BM_PlayToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Resident memory per open stream once its decode-ahead buffer (5 s) has filled.
void BM_ResidentMemoryPerStream(benchmark::State& state)
{
    for (auto _ : state) {
        qv::Engine engine;
        engine.init(0);
        // The baseline is taken after `init`, so the engine's own start-up memory is not charged
        // to the streams.
        const long before = resident_kib();
        std::vector<qv::AudioHandle> handles;
        for (int i = 0; i < 16; ++i)
            handles.push_back(engine.create_stream(media().files["mp3"], false));
        std::this_thread::sleep_for(std::chrono::seconds(2));  // let the worker fill the buffers
        // The growth is divided by the 16 streams; it includes any decode-ahead filled during the
        // two-second wait.
        state.counters["kib_per_stream"] = double(resident_kib() - before) / 16.0;
        for (auto h : handles)
            engine.free_stream(h);
    }
}
BENCHMARK(BM_ResidentMemoryPerStream)->Iterations(1)->Unit(benchmark::kMillisecond);

// A player test's day: 24 simulated hours in 50 ms steps, two channels alternating
// 3-minute items (open, play, end, free). Reports the cost per step and memory growth.
void BM_SimulatedDay(benchmark::State& state)
{
    for (auto _ : state) {
        qv::Engine engine(qv::EngineConfig{.manual = true, .manual_device_names = {"Card A"}});
        engine.init(1);
        engine.init(2);
        qv::AudioHandle ch[2] = {0, 0};
        const long before = resident_kib();
        long after_hour = 0;
        const auto t0 = clk::now();
        // 24 h × 3600 s × 20 steps per second is 1,728,000 steps of 50 ms each.
        const std::uint32_t steps = 24u * 3600u * 20u;
        for (std::uint32_t step = 0; step < steps; ++step) {
            // `step / 3600` changes every 180 simulated seconds, and `% 2` then alternates the
            // active channel between 0 and 1.
            const int c = int((step / (180u * 20u)) % 2);
            // A channel is opened on first use or reopened once its stream has stopped. The old
            // handle is freed first, so at most two streams are ever open.
            if (ch[c] == 0 || engine.state(ch[c]) == qv::StreamState::Stopped) {
                if (ch[c])
                    engine.free_stream(ch[c]);
                // Channel c plays on device c + 1, which was initialised above.
                engine.set_device(c + 1);
                ch[c] = engine.create_stream(media().files["mp3"], false);
                // Starting 60 s into the 240-second file leaves 180 s to play, the length of one
                // item.
                engine.set_position_bytes(ch[c], engine.seconds_to_bytes(ch[c], 60.0));
                engine.play(ch[c]);
            }
            engine.advance(50);
            // Step 72,000 marks the end of the first simulated hour. Growth measured from there
            // excludes warm-up allocations.
            if (step == 3600u * 20u)
                after_hour = resident_kib();
        }
        state.counters["rss_growth_after_first_hour_kib"] = double(resident_kib() - after_hour);
        state.counters["rss_total_growth_kib"] = double(resident_kib() - before);
        // Wall time per step, in µs, across the whole simulated day.
        state.counters["us_per_50ms_step"] = 1e6 * std::chrono::duration<double>(clk::now() - t0).count() / steps;
    }
}
BENCHMARK(BM_SimulatedDay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// `BENCHMARK_MAIN` supplies `main`, which initialises the library and runs every registered
// benchmark.
BENCHMARK_MAIN();
