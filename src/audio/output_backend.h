#pragma once
// What drives a Mixer in real time: an SDL output, or the silent clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/audio_types.h"
#include "audio/error.h"

namespace qv {

class Mixer;

class OutputBackend {
public:
    virtual ~OutputBackend() = default;
    // Controller, after a stream of this device was started, moved or seeked: an output
    // that rests while nothing plays must mix again at once.
    virtual void wake() {}
    // The sound system reports this output gone (unplugged, server gone). From the moment
    // it is, the output stops mixing, so the device's streams stay where they were.
    virtual bool gone() const { return false; }
    // Controller: no render of the mixer runs after this returns, even if the sound
    // system goes on calling.
    virtual void detach() {}
    // Controller: an output opened or put detached (starts) mixing again.
    virtual void attach() {}
    // The output's thread waits for a stream to start, on purpose: not asking for audio
    // then is no sign of a stuck driver.
    virtual bool resting() const { return false; }
    // How often the sound system has asked for audio, mixed or not.
    virtual std::uint64_t callbacks() const { return 0; }
    // Underruns the sound server reported since the output was opened.
    virtual std::uint64_t underruns() const { return 0; }
    // What the sound server holds of the mix while something plays (0: one period).
    virtual int buffer_ms() const { return 0; }
    // Controller: frames mixed that the listener has not heard yet, now (from the server's
    // latency at the last write, run down by the monotonic clock since).
    virtual std::int64_t unheard_frames() const { return 0; }
    // The output's thread runs at real-time priority (granted by the system, never required).
    virtual bool real_time() const { return false; }
};

struct SdlOutputOptions {
    // Not attached, the output plays silence until attach().
    bool attached = true;
    // Called once, on the output's own thread, when it finds itself gone while attached.
    // It must not block.
    std::function<void()> on_gone;
    // While nothing plays the output's thread rests at most this long (milliseconds) before
    // it looks at its device again. Shared, so the engine can change it for every output.
    std::shared_ptr<const std::atomic<int>> rest_ms;
};

struct PulseOutputOptions {
    bool attached = true;
    // Called once, on the output's own thread, when the server ends the stream (its card
    // removed, the server gone) while attached. It must not block.
    std::function<void()> on_gone;
    // What the server holds of the mix while something plays.
    int buffer_ms = kDefaultServerBufferMs;
};

// name empty: the system's default output (follows it when it changes).
std::unique_ptr<OutputBackend> open_sdl_output(const std::string& name, int period_frames, Mixer& mixer,
                                               AudioError& error, SdlOutputOptions options = {});
// A PulseAudio (or PipeWire-Pulse) stream to the sink whose description or name is `name`
// (empty: the server's default, followed when it changes). Null when no server answers.
std::unique_ptr<OutputBackend> open_pulse_output(const std::string& name, Mixer& mixer, AudioError& error,
                                                 PulseOutputOptions options = {});
// The sound server's name of the card the programs list as `description` ("" when no
// server answers within timeout_ms, or it has no such card).
std::string sound_server_sink_name(const std::string& description, int timeout_ms = 300);
// Consumes audio at real-time pace on its own clock thread and discards it. While no stream
// plays it sleeps until wake(); its frame count then stands still.
std::unique_ptr<OutputBackend> open_silent_output(int period_frames, Mixer& mixer);

}  // namespace qv
