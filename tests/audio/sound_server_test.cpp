// Through a real sound server: a private PulseAudio with virtual cards (null sinks), started
// by the test. A server that stops answering for a while is a stall, not an end; a card the
// server removes is that card's loss, with or without another card to fall back to; a server
// killed and started again. In every case the item keeps its place, goes on, and ends once,
// at its real end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine.h"
#include "audio/output_backend.h"
#include "media_fixture.h"

extern char** environ;

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool on_path(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs a program and returns what it printed (its first line), or "" when it failed.
std::string output_of(const std::vector<std::string>& argv)
{
    const fs::path out = test::temp_dir() / "output.txt";
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int r = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (r != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    return line.empty() ? std::string("ok") : line;
}

// A private PulseAudio on its own socket; the test process and its engine talk to it only.
class SoundServer {
public:
    SoundServer()
    {
        static int count = 0;
        dir_ = test::temp_dir() / ("pulse-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
        fs::create_directories(dir_);
        socket_ = (dir_ / "native").string();
        ::setenv("HOME", dir_.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ::setenv("PULSE_RUNTIME_PATH", dir_.c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        ::unsetenv("DISPLAY");
    }
    ~SoundServer()
    {
        stop();
        ::unsetenv("PULSE_SERVER");
        ::unsetenv("SDL_AUDIODRIVER");
    }

    bool start()
    {
        const fs::path conf = dir_ / "server.pa";
        std::ofstream(conf) << "load-module module-native-protocol-unix socket=" << socket_ << " auth-anonymous=1\n";
        std::vector<std::string> argv{"pulseaudio",          "-n", "--daemonize=no", "--exit-idle-time=-1",
                                      "--use-pid-file=no",   "--disallow-exit", "-F", conf.string(),
                                      "--log-target=stderr", "--log-level=error"};
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const int r = posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (r != 0)
            return false;
        for (int i = 0; i < 100; ++i) {
            if (!output_of({"pactl", "info"}).empty())
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // A virtual card; returns the module's index for remove_card().
    std::string add_card(const std::string& name, const std::string& description)
    {
        return output_of({"pactl", "load-module", "module-null-sink", "sink_name=" + name,
                          "sink_properties=device.description=" + description});
    }
    bool remove_card(const std::string& module) { return !output_of({"pactl", "unload-module", module}).empty(); }
    bool set_default(const std::string& name) { return !output_of({"pactl", "set-default-sink", name}).empty(); }
    void pause_server() { ::kill(pid_, SIGSTOP); }
    void resume_server() { ::kill(pid_, SIGCONT); }
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
        std::error_code ec;
        fs::remove(socket_, ec);
    }

private:
    fs::path dir_;
    std::string socket_;
    pid_t pid_ = 0;
};

void on_end(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    static_cast<std::atomic<int>*>(user)->fetch_add(1);
}

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!on_path("pulseaudio") || !on_path("pactl"))
            GTEST_SKIP() << "pulseaudio and pactl are not installed (scripts/install-deps installs them)";
        ASSERT_TRUE(server.start());
        tone = test::make_tone_wav("server-tone-4s.wav", 0.5, 1000, 4.0);
        ASSERT_FALSE(tone.empty());
    }

    // The engine's number of the card described as `description`, -1 when it is not listed.
    static int device_named(Engine& engine, const std::string& description)
    {
        DeviceInfo info;
        for (int d = 2; engine.device_info(d, info); ++d)
            if (info.name == description)
                return d;
        return -1;
    }

    // The virtual card "StudioCard" initialised on `engine`; its number, -1 when it is not listed.
    static int open_card(Engine& engine)
    {
        const int card = device_named(engine, "StudioCard");
        return card >= 2 && engine.init(card, 44100) ? card : -1;
    }

    // Starts the tone on `device`; the End count goes to ends_. A virtual card that had
    // nothing to play has rendered silence up to two seconds ahead; a stream opened on it is
    // heard once that has played out, so the tone waits for it, as a cart fired a moment
    // after the program started would.
    AudioHandle start(Engine& engine, int device)
    {
        std::this_thread::sleep_for(2500ms);
        EXPECT_TRUE(engine.set_device(device));
        const AudioHandle h = engine.create_stream(tone, false);
        EXPECT_NE(h, 0u);
        EXPECT_NE(engine.set_sync(h, SyncKind::End, on_end, &ends_), 0u);
        started_ = Clock::now();
        EXPECT_TRUE(engine.play(h));
        return h;
    }

    double ms(AudioHandle h, Engine& engine) { return double(engine.bytes_to_ms(h, engine.position_bytes(h))); }

    // Waits for an event of `kind` about `device` (any device when -1).
    static bool wait_for(Engine& engine, DeviceEventKind kind, int device, std::chrono::milliseconds limit)
    {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            for (const DeviceEvent& e : engine.take_device_events())
                if (e.kind == kind && (device < 0 || e.device == device))
                    return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Waits for the end; the seconds from play() to it.
    double wait_for_end(std::chrono::seconds limit)
    {
        const auto until = Clock::now() + limit;
        while (ends_.load() == 0 && Clock::now() < until)
            std::this_thread::sleep_for(5ms);
        return std::chrono::duration<double>(Clock::now() - started_).count();
    }

    SoundServer server;
    std::string tone;
    std::atomic<int> ends_{0};
    Clock::time_point started_;
};

class ServerStall : public SoundServerTest, public ::testing::WithParamInterface<int> {};

// The server stops answering (SIGSTOP) for a while in the middle of the item: it is held
// where it was, plays on when the server does, and ends once, the stall later.
TEST_P(ServerStall, TheItemIsHeldAndEndsOnceAtItsRealEnd)
{
    const int stall_ms = GetParam();
    ASSERT_FALSE(server.add_card("card", "StudioCard").empty());
    ASSERT_TRUE(server.set_default("card"));
    Engine engine;
    engine.set_server_buffer_ms(60);
    const int card = open_card(engine);
    ASSERT_GE(card, 2);
    const AudioHandle h = start(engine, card);
    std::this_thread::sleep_for(1000ms);
    // The server's own stream, holding what it was asked to.
    OutputStatus status;
    ASSERT_TRUE(engine.output_status(card, status));
    EXPECT_TRUE(status.real && status.direct);
    EXPECT_EQ(status.buffer_ms, 60);
    EXPECT_GT(status.latency_ms, 0);
    EXPECT_LT(status.latency_ms, 200);
    EXPECT_EQ(status.late_buffers, 0u);
    server.pause_server();
    const double before = ms(h, engine);
    std::this_thread::sleep_for(std::chrono::milliseconds(stall_ms));
    const double during = ms(h, engine);
    EXPECT_EQ(engine.state(h), StreamState::Playing);
    EXPECT_EQ(ends_.load(), 0);
    server.resume_server();

    // What was mixed ahead when it stopped (its buffer, and a short ride over a busy
    // server) is still to be heard; nothing more is mixed while nobody hears it.
    EXPECT_LT(during - before, 400.0);
    const double end_s = wait_for_end(20s);
    EXPECT_EQ(ends_.load(), 1) << "state " << int(engine.state(h)) << " at " << ms(h, engine) << " ms of "
                               << engine.bytes_to_ms(h, engine.length_bytes(h));
    EXPECT_GE(end_s, 4.0 + stall_ms / 1000.0 - 0.25) << "audio was skipped";
    EXPECT_LT(end_s, 4.0 + stall_ms / 1000.0 + 5.0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ends_.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Stalls, ServerStall, ::testing::Values(300, 1000, 5000),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

// The only card goes: the item is held, and goes on when the card comes back.
TEST_F(SoundServerTest, ACardRemovedWithoutAFallbackHoldsTheItemUntilItReturns)
{
    const std::string module = server.add_card("card", "StudioCard");
    ASSERT_FALSE(module.empty());
    ASSERT_TRUE(server.set_default("card"));
    Engine engine;
    const int card = open_card(engine);
    ASSERT_GE(card, 2);
    const AudioHandle h = start(engine, card);
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(server.remove_card(module));
    ASSERT_TRUE(wait_for(engine, DeviceEventKind::Lost, card, 3000ms));
    const double held = ms(h, engine);
    std::this_thread::sleep_for(1500ms);
    EXPECT_NEAR(ms(h, engine), held, 1.0);
    EXPECT_EQ(engine.state(h), StreamState::Playing);
    StreamInfo info;
    ASSERT_TRUE(engine.stream_info(h, info));
    EXPECT_TRUE(info.held);
    EXPECT_EQ(ends_.load(), 0);

    ASSERT_FALSE(server.add_card("card", "StudioCard").empty());
    ASSERT_TRUE(wait_for(engine, DeviceEventKind::Returned, card, 8000ms));
    wait_for_end(20s);
    EXPECT_EQ(ends_.load(), 1);
    EXPECT_GT(std::chrono::duration<double>(Clock::now() - started_).count(), 5.0);
}

// The channel's card goes while another card is there: the server must not carry the item
// off to it (where nobody listens). The card counts as lost and the item is held until the
// card is back, as when it was the only one.
TEST_F(SoundServerTest, ACardRemovedBesideAFallbackIsThatCardsLoss)
{
    const std::string module = server.add_card("card", "StudioCard");
    ASSERT_FALSE(module.empty());
    ASSERT_FALSE(server.add_card("desk", "DesktopCard").empty());
    ASSERT_TRUE(server.set_default("desk"));
    // The name other players (the video library) know the card by.
    EXPECT_EQ(sound_server_sink_name("StudioCard"), "card");
    EXPECT_EQ(sound_server_sink_name("NoSuchCard"), "");
    Engine engine;
    const int card = open_card(engine);
    ASSERT_GE(card, 2);
    const AudioHandle h = start(engine, card);
    std::this_thread::sleep_for(1000ms);
    const double at_removal = ms(h, engine);
    ASSERT_TRUE(server.remove_card(module));
    ASSERT_TRUE(wait_for(engine, DeviceEventKind::Lost, card, 3000ms));
    std::this_thread::sleep_for(1500ms);
    EXPECT_LT(ms(h, engine) - at_removal, 300.0) << "the item played on elsewhere";
    StreamInfo info;
    ASSERT_TRUE(engine.stream_info(h, info));
    EXPECT_TRUE(info.held);
    EXPECT_EQ(ends_.load(), 0);

    ASSERT_FALSE(server.add_card("card", "StudioCard").empty());
    ASSERT_TRUE(wait_for(engine, DeviceEventKind::Returned, card, 8000ms));
    wait_for_end(20s);
    EXPECT_EQ(ends_.load(), 1);
}

// The server is killed and started again: the item waits and goes on.
TEST_F(SoundServerTest, AServerKilledAndStartedAgainHoldsTheItem)
{
    ASSERT_FALSE(server.add_card("card", "StudioCard").empty());
    ASSERT_TRUE(server.set_default("card"));
    Engine engine;
    const int card = open_card(engine);
    ASSERT_GE(card, 2);
    const AudioHandle h = start(engine, card);
    std::this_thread::sleep_for(1000ms);
    server.stop();
    ASSERT_TRUE(wait_for(engine, DeviceEventKind::Lost, card, 3000ms));
    const double held = ms(h, engine);
    std::this_thread::sleep_for(1000ms);
    EXPECT_NEAR(ms(h, engine), held, 1.0);
    EXPECT_EQ(ends_.load(), 0);

    ASSERT_TRUE(server.start());
    ASSERT_FALSE(server.add_card("card", "StudioCard").empty());
    ASSERT_TRUE(wait_for(engine, DeviceEventKind::Returned, card, 10000ms));
    wait_for_end(20s);
    EXPECT_EQ(ends_.load(), 1);
}

}  // namespace
}  // namespace qv
