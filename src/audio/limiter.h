#pragma once
// The safety limiter on a device's mix: what the streams sum to never reaches the sound card
// above -1 dBFS, and nothing below that is touched (the gain is exactly 1 there, so such
// material passes bit for bit). It looks ahead by delaying the mix by latency_frames()
// (2 ms): the gain comes down along a ramp that ends where the loud sample is, instead of
// clipping it, and comes back up over about 50 ms.
//
// process() runs on the mixing thread: no allocation, no locks.
#include <vector>

namespace qv {

class Limiter {
public:
    static constexpr float kThreshold = 0.8912509f;  // -1 dBFS

    explicit Limiter(int rate_hz);  // allocates: construct on the controller

    int latency_frames() const { return window_ - 1; }
    // In place, n interleaved stereo frames; the output is the input latency_frames() earlier.
    void process(float* frames, int n);

private:
    int window_;            // look-ahead + 1
    float release_;         // per-frame share of the way back towards the required gain
    std::vector<float> delay_;  // window_ stereo frames
    int delay_pos_ = 0;
    // Sliding minimum of the required gains over the last window_ frames (a ring used as a deque).
    std::vector<float> min_gain_;
    std::vector<long long> min_index_;
    int min_head_ = 0;
    int min_count_ = 0;
    long long frame_ = 0;
    float held_ = 1.0f;  // the minimum, released slowly
    // Moving average of held_ over window_ frames.
    std::vector<float> box_;
    int box_pos_ = 0;
    double box_sum_;
    int box_below_one_ = 0;  // entries under 1: none means the gain is exactly 1
};

}  // namespace qv
