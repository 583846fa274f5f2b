// End to end through a real SDL output: the "disk" driver writes what the device plays to a
// file, where the tone must appear at the frame the engine says it started. Written to a
// named pipe, the output is lost when the reading end closes and back when it opens again.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/engine.h"
#include "media_fixture.h"
#include "thread_wakes.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct EndSignal {
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
};

void on_end(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    auto* s = static_cast<EndSignal*>(user);
    // Only here, in a test: a real program's callback sets a flag and nothing else.
    std::lock_guard lock(s->mutex);
    s->ended = true;
    s->cv.notify_all();
}

// SDL's disk driver writes what the device plays to `file`, paced like a sound card, for as
// long as this lives.
struct DiskDriver {
    explicit DiskDriver(const fs::path& file)
    {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ::unsetenv("SDL_DISKAUDIODELAY");
    }
    ~DiskDriver()
    {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
    }
};

// Plays `h` to its end; the frame the engine says it started at.
std::uint64_t play_to_end(Engine& engine, AudioHandle h)
{
    EndSignal signal;
    EXPECT_NE(engine.set_sync(h, SyncKind::End, on_end, &signal), 0u);
    EXPECT_TRUE(engine.play(h));
    std::unique_lock lock(signal.mutex);
    // Waits for the end event; the limit only guards against a broken driver.
    EXPECT_TRUE(signal.cv.wait_for(lock, std::chrono::seconds(30), [&] { return signal.ended; }));
    EXPECT_EQ(engine.underruns(h), 0u);
    return engine.first_sample_frame(h);
}

std::vector<float> read_floats(const fs::path& raw)
{
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
        samples.push_back(s);
    return samples;
}

// First and last frame of the left channel above `threshold` (0, 0 when there is none).
std::pair<std::size_t, std::size_t> tone_span(const std::vector<float>& samples, float threshold)
{
    std::size_t first = 0, last = 0;
    for (std::size_t f = 0; f < samples.size() / 2; ++f)
        if (std::fabs(samples[2 * f]) > threshold) {
            if (first == 0)
                first = f;
            last = f;
        }
    return {first, last};
}

// SDL writes silent buffers while the device is being opened, before our first callback: the
// file may lead the engine's frame count by whole periods, nothing else.
void expect_whole_periods_lead(std::size_t first, std::uint64_t start, int period)
{
    const long lead = long(first) - long(start);
    EXPECT_GE(lead, -2);
    EXPECT_LE(lead, 2 * period + 2);
    EXPECT_LE(std::min(lead % period, period - lead % period), 2) << "lead " << lead << " is not whole periods";
}

TEST(SdlDiskOutput, ToneIsWrittenWhereTheEngineSaysItStarted)
{
    const fs::path raw = test::temp_dir() / "disk_output.raw";
    DiskDriver driver(raw);
    // 0.25 s silence, 0.5 s of a 1 kHz tone at half scale, 0.25 s silence.
    const std::string wav = test::make_media(
        "e2e.wav", "aevalsrc=exprs=if(between(t\\,0.25\\,0.75)\\,0.5\\,0)*sin(2*PI*1000*t):c=stereo:s=44100:d=1",
        {"-c:a", "pcm_s16le"});
    ASSERT_FALSE(wav.empty());

    std::uint64_t start = 0;
    {
        EngineConfig config;
        config.period_frames = 512;
        Engine engine(config);
        ASSERT_TRUE(engine.init(1, 44100)) << audio_error_name(engine.last_error());
        DeviceInfo info;
        ASSERT_TRUE(engine.device_info(1, info));
        if (info.silent)
            GTEST_SKIP() << "SDL has no disk driver here";
        const AudioHandle h = engine.create_stream(wav, true);
        ASSERT_NE(h, 0u);
        start = play_to_end(engine, h);
        ASSERT_TRUE(engine.set_device(1));
        ASSERT_TRUE(engine.free_device());
    }

    const std::vector<float> samples = read_floats(raw);
    const std::size_t frames = samples.size() / 2;
    ASSERT_GT(frames, start + 44100);

    std::size_t first = 0, last = 0;
    float peak = 0.0f;
    for (std::size_t f = 0; f < frames; ++f) {
        const float v = std::fabs(samples[2 * f]);
        peak = std::max(peak, v);
        if (v > 0.05f) {
            if (first == 0)
                first = f;
            last = f;
        }
        EXPECT_FLOAT_EQ(samples[2 * f], samples[2 * f + 1]) << "channels differ at frame " << f;
        if (HasFailure())
            break;
    }
    ASSERT_GT(first, 0u) << "tone not found in the device output";
    expect_whole_periods_lead(first, start + 11025, 512);
    EXPECT_NEAR(double(last - first), 0.5 * 44100, 3.0);
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    int crossings = 0;
    for (std::size_t f = first + 1; f <= last; ++f)
        crossings += (samples[2 * f - 2] < 0.0f) != (samples[2 * f] < 0.0f);
    EXPECT_NEAR(crossings, 1000, 4);  // 1 kHz for 0.5 s
}

// SDL's thread asks for a period at a card's pace even while nothing plays. At rest the
// output holds that thread instead, and a stream fired after a while of rest is written
// whole, from where the engine says it started.
TEST(SdlDiskOutput, AnOutputAtRestSleepsAndPlaysWholeWhenFired)
{
    const fs::path raw = test::temp_dir() / "rest_output.raw";
    DiskDriver driver(raw);
    const std::string wav = test::make_tone_wav("rest_tone.wav", 0.5, 1000, 0.3);
    ASSERT_FALSE(wav.empty());
    std::uint64_t start = 0;
    long wakes = 0;
    {
        EngineConfig config;
        config.period_frames = 512;
        Engine engine(config);
        ASSERT_TRUE(engine.init(1, 44100)) << audio_error_name(engine.last_error());
        DeviceInfo info;
        ASSERT_TRUE(engine.device_info(1, info));
        if (info.silent)
            GTEST_SKIP() << "SDL has no disk driver here";
        const AudioHandle h = engine.create_stream(wav, false);
        ASSERT_NE(h, 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first periods, then rest
        const auto before = test::thread_wakes("SDLAudio");
        ASSERT_EQ(before.size(), 1u) << "one SDL output thread";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto after = test::thread_wakes("SDLAudio");
        wakes = after.begin()->second - before.begin()->second;

        start = play_to_end(engine, h);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the end is mixed before it is written
        ASSERT_TRUE(engine.free_device());
    }
    // 86 periods a second at a card's pace; at rest it looks at its device twice a second.
    EXPECT_LE(wakes, 4) << "the output's thread woke " << wakes << " times in a second of rest";

    const std::vector<float> samples = read_floats(raw);
    const auto [first, last] = tone_span(samples, 0.05f);
    ASSERT_GT(first, 0u) << "tone not found in the device output";
    expect_whole_periods_lead(first, start, 512);
    EXPECT_NEAR(double(last - first), 0.3 * 44100, 3.0);
}

// The reading end of a named pipe, drained on its own thread while open and not paused.
class PipeReader {
public:
    explicit PipeReader(std::string path) : path_(std::move(path)) { open(); }
    ~PipeReader() { close(); }
    void open()
    {
        // Non-blocking, so opening never waits for a writer.
        fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        resume();
    }
    // Stops reading: once the pipe is full the writer blocks, as in a driver that hangs.
    void pause()
    {
        stop_ = true;
        thread_.join();
    }
    void resume()
    {
        stop_ = false;
        thread_ = std::thread([this] {
            char buf[65536];
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0)
                    while (::read(fd_, buf, sizeof buf) > 0) {
                    }
            }
        });
    }
    void close()
    {
        if (fd_ < 0)
            return;
        if (thread_.joinable())
            pause();
        ::close(fd_);
        fd_ = -1;
    }
    bool ok() const { return fd_ >= 0; }

private:
    std::string path_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// True as soon as `done` is (false after 10 s, a limit that only guards against a hang).
template <typename Done>
bool eventually(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Polls the engine's device events until one of `kind` for `device` arrives (false after 10 s,
// a limit that only guards against a broken driver).
bool wait_for_event(Engine& engine, DeviceEventKind kind, int device, std::vector<DeviceEvent>& seen)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        for (DeviceEvent& e : engine.take_device_events()) {
            seen.push_back(e);
            if (e.kind == kind && e.device == device)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(SdlDiskOutput, LostOutputHoldsItsStreamAndPlaysItOnWhenItReturns)
{
    std::signal(SIGPIPE, SIG_IGN);  // a write to the closed pipe is how the driver learns of the loss
    const fs::path fifo = test::temp_dir() / "lost_output.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PipeReader reader(fifo.string());  // outlives the engine: closing the device writes to it
    ASSERT_TRUE(reader.ok());
    DiskDriver driver(fifo);
    const std::string wav = test::make_tone_wav("lost_output.wav", 0.5, 440, 2.0);
    ASSERT_FALSE(wav.empty());
    {
        EndSignal signal;
        Engine engine;
        ASSERT_TRUE(engine.init(1, 44100)) << audio_error_name(engine.last_error());
        DeviceInfo info;
        ASSERT_TRUE(engine.device_info(1, info));
        if (info.silent)
            GTEST_SKIP() << "SDL has no disk driver here";
        const AudioHandle h = engine.create_stream(wav, false);
        ASSERT_NE(h, 0u);
        ASSERT_NE(engine.set_sync(h, SyncKind::End, on_end, &signal), 0u);
        ASSERT_TRUE(engine.play(h));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (engine.position_bytes(h) < engine.length_bytes(h) / 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));

        std::atomic<int> told{0};
        engine.set_device_notice([&] { told.fetch_add(1); });
        reader.close();
        std::vector<DeviceEvent> events;
        ASSERT_TRUE(wait_for_event(engine, DeviceEventKind::Lost, 1, events));
        EXPECT_TRUE(eventually([&] { return told.load() >= 1; })) << "the loss was not told";
        reader.open();  // back before the engine tries the output again (a second later)
        EXPECT_TRUE(engine.device_lost(1));
        StreamInfo si;
        ASSERT_TRUE(engine.stream_info(h, si));
        EXPECT_TRUE(si.held);
        EXPECT_EQ(engine.state(h), StreamState::Playing);
        EXPECT_LT(engine.position_bytes(h), engine.length_bytes(h));

        ASSERT_TRUE(wait_for_event(engine, DeviceEventKind::Returned, 1, events));
        EXPECT_FALSE(engine.device_lost(1));
        {
            std::lock_guard lock(signal.mutex);
            EXPECT_FALSE(signal.ended) << "the item ended while its output was gone";
        }
        {
            std::unique_lock lock(signal.mutex);
            ASSERT_TRUE(signal.cv.wait_for(lock, std::chrono::seconds(30), [&] { return signal.ended; }));
        }
        EXPECT_EQ(engine.position_bytes(h), engine.length_bytes(h));
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, "Default");
        EXPECT_TRUE(eventually([&] { return told.load() >= 2; })) << "the return was not told";
        engine.set_device_notice({});
    }
}

TEST(SdlDiskOutput, OutputThatStopsAskingForAudioIsHeldUntilItAsksAgain)
{
    const fs::path fifo = test::temp_dir() / "stalled_output.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PipeReader reader(fifo.string());
    ASSERT_TRUE(reader.ok());
    DiskDriver driver(fifo);
    const std::string wav = test::make_tone_wav("stalled_output.wav", 0.5, 440, 2.0);
    ASSERT_FALSE(wav.empty());
    {
        EndSignal signal;
        Engine engine;
        ASSERT_TRUE(engine.init(1, 44100)) << audio_error_name(engine.last_error());
        DeviceInfo info;
        ASSERT_TRUE(engine.device_info(1, info));
        if (info.silent)
            GTEST_SKIP() << "SDL has no disk driver here";
        const AudioHandle h = engine.create_stream(wav, false);
        ASSERT_NE(h, 0u);
        ASSERT_NE(engine.set_sync(h, SyncKind::End, on_end, &signal), 0u);
        ASSERT_TRUE(engine.play(h));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (engine.position_bytes(h) < engine.length_bytes(h) / 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));

        // The driver's write blocks once the pipe is full: SDL never reports anything, its
        // thread just stops asking for audio.
        reader.pause();
        std::vector<DeviceEvent> events;
        ASSERT_TRUE(wait_for_event(engine, DeviceEventKind::Lost, 1, events));
        StreamInfo si;
        ASSERT_TRUE(engine.stream_info(h, si));
        EXPECT_TRUE(si.held);
        EXPECT_EQ(engine.state(h), StreamState::Playing);
        EXPECT_LT(engine.position_bytes(h), engine.length_bytes(h));

        reader.resume();  // the same output asks again: it is taken back, not opened twice
        ASSERT_TRUE(wait_for_event(engine, DeviceEventKind::Returned, 1, events));
        {
            std::lock_guard lock(signal.mutex);
            EXPECT_FALSE(signal.ended) << "the item ended while its output was stuck";
        }
        {
            std::unique_lock lock(signal.mutex);
            ASSERT_TRUE(signal.cv.wait_for(lock, std::chrono::seconds(30), [&] { return signal.ended; }));
        }
        EXPECT_EQ(engine.position_bytes(h), engine.length_bytes(h));
    }
}

TEST(SdlDiskOutput, DefaultWithoutAnyOutputIsReportedSilent)
{
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        Engine engine;
        ASSERT_TRUE(engine.init(-1, 44100));
        DeviceInfo info;
        ASSERT_TRUE(engine.device_info(1, info));
        EXPECT_TRUE(info.silent);
        EXPECT_TRUE(info.initialised);
        EXPECT_FALSE(engine.device_lost(1));  // silent from the start: nothing was lost
    }
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace qv
