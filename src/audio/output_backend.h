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
};

// name empty: the system's default output (follows it when it changes).
std::unique_ptr<OutputBackend> open_sdl_output(const std::string& name, int period_frames, Mixer& mixer,
                                               AudioError& error);
// Consumes audio at real-time pace on its own clock thread and discards it.
std::unique_ptr<OutputBackend> open_silent_output(int period_frames, Mixer& mixer);

}  // namespace qv
