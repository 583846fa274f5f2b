// A minimal program around the engine whose CPU use bench/cpu-vs-mpv measures from outside:
//   qv_engine_load idle DEVICE        one device open, no stream
//   qv_engine_load play DEVICE FILE   one stream playing, started again at its end
// Prints one line describing the device, then runs until SIGTERM or SIGINT.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pthread.h>

#include "audio/engine.h"

namespace {

std::atomic<int> g_ends{0};

void on_end(qv::AudioHandle, qv::AudioHandle, std::uint32_t, void*)
{
    g_ends.fetch_add(1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::string(argv[1]) == "play" && argc < 4)) {
        std::fprintf(stderr, "usage: %s idle DEVICE | play DEVICE FILE\n", argv[0]);
        return 2;
    }
    const bool play = std::string(argv[1]) == "play";
    const int device = std::atoi(argv[2]);

    // The engine's threads inherit this mask, so only sigwait() below sees the signals.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    qv::Engine engine;
    if (!engine.init(device, 44100)) {
        std::fprintf(stderr, "device %d: %s\n", device, qv::audio_error_name(engine.last_error()));
        return 1;
    }
    qv::DeviceInfo info;
    engine.device_info(device, info);
    std::printf("device %d \"%s\"%s\n", device, info.name.c_str(), info.silent ? " (silent: no output)" : "");
    std::fflush(stdout);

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
