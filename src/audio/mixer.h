#pragma once
// The mix of one output device: the sum of its streams through a safety limiter. render() runs on the device's thread (SDL callback,
// the silent clock, or advance() on a manual engine); everything else on the controller.
//
// The stream list is swapped in as a whole (the controller builds a new list, the mixer
// picks it up at its next period). A list or stream taken out of use may still be read by
// a render() in progress; seq() tells when that render has finished, see safe_to_release().
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/limiter.h"

namespace qv {

class StreamCore;

struct MixList {
    std::vector<StreamCore*> streams;
};

class Mixer {
public:
    Mixer(int rate, int max_period);

    int rate() const { return rate_; }
    int max_period() const { return max_period_; }

    // Mixing thread. Writes n interleaved stereo float frames.
    void render(float* out, int n);
    // Mixing thread, only while idle: n frames of silence that count as mixed, so the
    // frames of what follows are still where the device plays them.
    void pad_silence(float* out, int n);
    // Mixing thread, only while idle: the last n frames counted (silence) will not be heard;
    // what is mixed next takes their place.
    void take_back_silence(std::uint64_t n) { frames_.fetch_sub(n, std::memory_order_acq_rel); }
    // Mixing thread: a stream of the list is playing (render() has not necessarily seen it yet).
    bool anything_playing();

    // Controller. The caller keeps `list` alive until safe_to_release(seq at swap time).
    void set_list(const MixList* list) { list_.store(list, std::memory_order_seq_cst); }
    std::uint64_t seq() const { return seq_.load(std::memory_order_seq_cst); }
    // True when nothing read before `seq_at_swap` (taken right after a swap) can still be in use.
    bool safe_to_release(std::uint64_t seq_at_swap) const { return (seq_at_swap & 1u) == 0 || seq() != seq_at_swap; }
    std::uint64_t frames_rendered() const { return frames_.load(std::memory_order_acquire); }
    // Renders in which a playing stream had too little decoded.
    std::uint64_t late_buffers() const { return late_buffers_.load(std::memory_order_relaxed); }
    // True when no stream has played for as long as the limiter holds audio back.
    bool idle() const { return idle_.load(std::memory_order_acquire); }
private:
    const int rate_;
    const int max_period_;
    std::atomic<const MixList*> list_{nullptr};
    std::atomic<std::uint64_t> seq_{0};  // odd while a render() runs
    std::atomic<std::uint64_t> frames_{0};
    std::atomic<bool> idle_{false};
    std::atomic<std::uint64_t> late_buffers_{0};
    std::uint64_t quiet_frames_ = 0;  // mixing thread
    std::vector<float> scratch_;
    Limiter limiter_;
};

}  // namespace qv
