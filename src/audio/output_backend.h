#pragma once
// What drives a Mixer in real time: an SDL output, or the silent clock.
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
};

// name empty: the system's default output (follows it when it changes).
std::unique_ptr<OutputBackend> open_sdl_output(const std::string& name, int period_frames, Mixer& mixer,
                                               AudioError& error);
// Consumes audio at real-time pace on its own clock thread and discards it. While no stream
// plays it sleeps until wake(); its frame count then stands still.
std::unique_ptr<OutputBackend> open_silent_output(int period_frames, Mixer& mixer);

}  // namespace qv
