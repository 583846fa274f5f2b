#pragma once
// Listens to the desktop's sound server (PulseAudio, or PipeWire through its PulseAudio
// service) for a playback device that goes away, and for the server itself going away.
//
// SDL learns that an output's device is gone only on that output's own thread. While
// nothing plays, that thread rests, so without this listener an unplugged card would be
// noticed only at the output's next look, seconds later. The listener's thread sleeps
// until the server tells it something, so it costs nothing at rest.
#include <functional>
#include <memory>

namespace qv {

class SoundServerWatch {
public:
    // `on_change` runs on the listener's thread and must only hand over (never block).
    // Returns null when no sound server answers in time: outputs then look by themselves.
    static std::unique_ptr<SoundServerWatch> connect(std::function<void()> on_change);
    ~SoundServerWatch();

    // False once the connection to the server is lost (on_change was called then).
    bool alive() const;

private:
    struct Impl;
    explicit SoundServerWatch(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv
