#pragma once
// What drives a Mixer in real time: an SDL output, or the silent clock.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/error.h"

namespace qv {

class Mixer;

class OutputBackend {
public:
    virtual ~OutputBackend() = default;
    // Controller, after a stream of this device was started or moved: a clock that sleeps
    // while nothing plays must run again.
    virtual void wake() {}
    // The sound system reports this output gone (unplugged, server gone). From the moment
    // it is, the output stops mixing, so the device's streams stay where they were.
    virtual bool gone() const { return false; }
    // Controller: no render of the mixer runs after this returns, even if the sound
    // system goes on calling.
    virtual void detach() {}
    // Controller: an output opened or put detached (starts) mixing again.
    virtual void attach() {}
    // How often the sound system has asked for audio, mixed or not.
    virtual std::uint64_t callbacks() const { return 0; }
};

// name empty: the system's default output (follows it when it changes). Not `attached`, it
// plays silence until attach().
std::unique_ptr<OutputBackend> open_sdl_output(const std::string& name, int period_frames, Mixer& mixer,
                                               AudioError& error, bool attached = true);
// Consumes audio at real-time pace on its own clock thread and discards it. While no stream
// plays it sleeps until wake(); its frame count then stands still.
std::unique_ptr<OutputBackend> open_silent_output(int period_frames, Mixer& mixer);

}  // namespace qv
