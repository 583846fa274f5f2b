// A minimal program around the engine whose CPU use bench/cpu-vs-mpv measures from outside:
//   qv_engine_load idle DEVICE        one device open, no stream
//   qv_engine_load play DEVICE FILE   one stream playing, started again at its end
//   qv_engine_load fire DEVICE FILE SECONDS
//                                     the device at rest for SECONDS, then FILE played once;
//                                     prints how long play() took to reach the output and
//                                     how long the item played, then exits
//   qv_engine_load watch DEVICE       one device open, no stream; prints each device event
//                                     with the time it was told (for unplugging by hand)
// Prints one line describing the device, then runs until SIGTERM or SIGINT.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <pthread.h>

#include "audio/engine.h"

namespace {

std::atomic<int> g_ends{0};

void on_end(qv::AudioHandle, qv::AudioHandle, std::uint32_t, void*)
{
    g_ends.fetch_add(1);
}

using steady = std::chrono::steady_clock;

double ms_since(steady::time_point t)
{
    return std::chrono::duration<double, std::milli>(steady::now() - t).count();
}

int fire(qv::Engine& engine, int device, const char* file, double rest_seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(rest_seconds));
    const qv::AudioHandle h = engine.create_stream(file, false);
    if (h == 0) {
        std::fprintf(stderr, "%s: %s\n", file, qv::audio_error_name(engine.last_error()));
        return 1;
    }
    engine.set_sync(h, qv::SyncKind::End, on_end, nullptr);
    const std::uint64_t frames_before = engine.device_frames(device);
    const auto fired = steady::now();
    engine.play(h);
    // The monotonic clock's reading at play(), for a recorder of the card to measure from.
    std::printf("fired at %.6f\n", std::chrono::duration<double>(fired.time_since_epoch()).count());
    std::fflush(stdout);
    // Polled finely: what is measured is when the output first mixed after play().
    while (engine.device_frames(device) == frames_before && ms_since(fired) < 10000)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double first_mix_ms = ms_since(fired);
    while (g_ends.load() == 0 && ms_since(fired) < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double end_ms = ms_since(fired);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the end is mixed before it is heard
    std::printf("rested %.1f s; play() to first mix %.1f ms; play() to end %.1f ms; underruns %llu\n",
                rest_seconds, first_mix_ms, end_ms, (unsigned long long)engine.underruns(h));
    return g_ends.load() == 1 ? 0 : 1;
}

// Looks at the notice count every 5 ms: an event is printed within 5 ms of the engine telling.
int watch(qv::Engine& engine, const sigset_t& stop)
{
    std::atomic<int> told{0};
    engine.set_device_notice([&] { told.fetch_add(1); });
    const auto start = steady::now();
    int seen = 0;
    for (;;) {
        timespec wait{0, 5'000'000};
        siginfo_t si;
        if (sigtimedwait(&stop, &si, &wait) > 0)
            break;
        if (told.load() == seen)
            continue;
        seen = told.load();
        for (const qv::DeviceEvent& e : engine.take_device_events())
            std::printf("%9.3f s  %s %s\n", ms_since(start) / 1000.0,
                        e.kind == qv::DeviceEventKind::Lost       ? "lost"
                        : e.kind == qv::DeviceEventKind::Returned ? "back"
                                                                  : "moved",
                        e.name.c_str());
        std::fflush(stdout);
    }
    engine.set_device_notice({});
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc < 3 || (mode == "play" && argc < 4) || (mode == "fire" && argc < 5)) {
        std::fprintf(stderr, "usage: %s idle DEVICE | play DEVICE FILE | fire DEVICE FILE SECONDS\n", argv[0]);
        return 2;
    }
    const bool play = mode == "play";
    const int device = std::atoi(argv[2]);

    // The engine's threads inherit this mask, so only sigwait() below sees the signals.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    qv::EngineConfig config;
    if (const char* ms = std::getenv("QUELVORA_SERVER_BUFFER_MS"))
        config.server_buffer_ms = std::atoi(ms);
    qv::Engine engine(config);
    if (!engine.init(device, 44100)) {
        std::fprintf(stderr, "device %d: %s\n", device, qv::audio_error_name(engine.last_error()));
        return 1;
    }
    qv::DeviceInfo info;
    engine.device_info(device, info);
    std::printf("device %d \"%s\"%s\n", device, info.name.c_str(), info.silent ? " (silent: no output)" : "");
    std::fflush(stdout);

    if (mode == "fire")
        return fire(engine, device, argv[3], std::atof(argv[4]));
    if (mode == "watch")
        return watch(engine, stop);

    qv::AudioHandle h = 0;
    if (play) {
        h = engine.create_stream(argv[3], false);
        if (h == 0) {
            std::fprintf(stderr, "%s: %s\n", argv[3], qv::audio_error_name(engine.last_error()));
            return 1;
        }
        engine.set_sync(h, qv::SyncKind::End, on_end, nullptr);
        engine.play(h);
    }
    // A looping item needs the controller at its end only; a long wait keeps this thread out
    // of the measurement, as a UI thread with nothing to do would be.
    int seen = 0;
    if (!play) {
        int sig = 0;
        sigwait(&stop, &sig);
        return 0;
    }
    for (;;) {
        timespec wait{1, 0};
        siginfo_t si;
        if (sigtimedwait(&stop, &si, &wait) > 0)
            break;
        if (g_ends.load() != seen) {
            seen = g_ends.load();
            engine.set_position_bytes(h, 0);
            engine.set_sync(h, qv::SyncKind::End, on_end, nullptr);
            engine.play(h);
        }
    }
    return 0;
}
