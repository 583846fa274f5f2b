// What opening and decoding cost: how long create_stream holds the caller for a long VBR
// MP3, and the CPU one stream's decode and conversion to the device rate takes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "audio/engine.h"
#include "audio/file_decoder.h"
#include "audio/frame_ring.h"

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

// One stream's decode plus conversion to a 48 kHz device, for a minute of audio:
// percent of one core that stream costs while it plays. Arguments: codec, source rate.
void BM_DecodeResamplePerStream(benchmark::State& state)
{
    const bool mp3 = state.range(0) == 1;
    const int rate = int(state.range(1));
    const std::string name = std::string(mp3 ? "min-" : "min-wav-") + std::to_string(rate) + (mp3 ? ".mp3" : ".wav");
    const std::string& file = files().get(name, song_source(rate, 60),
                                          mp3 ? std::vector<std::string>{"-c:a", "libmp3lame", "-b:a", "128k"}
                                              : std::vector<std::string>{"-c:a", "pcm_s16le"});
    if (file.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    state.SetLabel(std::string(mp3 ? "mp3 " : "wav ") + std::to_string(rate) + " Hz -> 48000 Hz");
    constexpr std::size_t kChunk = 8192;
    qv::FrameRing ring(4 * kChunk);
    std::vector<float> sink(2 * kChunk);
    double total = 0.0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = clk::now();
        std::unique_ptr<qv::FileDecoder> d;
        qv::FileDecoder::open(file, 48000, false, d);
        while (d && !d->exhausted()) {
            d->fill(ring, ring.writable());
            while (ring.read(sink.data(), kChunk) > 0) {
            }
        }
        const double s = std::chrono::duration<double>(clk::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ++n;
    }
    state.counters["core_percent"] = n > 0 ? 100.0 * total / n / 60.0 : 0.0;
}
BENCHMARK(BM_DecodeResamplePerStream)
    ->Args({0, 22050})
    ->Args({0, 44100})
    ->Args({0, 48000})
    ->Args({1, 22050})
    ->Args({1, 44100})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
