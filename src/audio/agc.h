#pragma once
// Dynamic amplification ("AGC") on interleaved stereo float. Runs on the mixing thread:
// no allocation, no locks.
//
// The control works in blocks of 10 ms: each block's peak decides where the gain goes
// (towards target / peak, by at most `rate` per block, raised only after `delay`). The gain
// that is applied follows that control through a 3 ms moving average, and a loud sample
// ahead pulls it down in time: the effect looks up to lookahead_frames() past the frames it
// processes (the rest of the call, and what the caller passes as `ahead`). So a loud onset
// after quiet, raised material is met by a ramp of a few milliseconds, never a step, and the
// output never exceeds full scale.
#include <array>

#include "audio/audio_types.h"

namespace qv {

class Agc {
public:
    // True when every value is finite and in its range (target and quiet in (0,1],
    // quiet <= target, rate in [0,1], gain in (0,1000], delay in [0,3600]).
    static bool valid(const AgcParams& p);
    // How far ahead of its frames the effect looks at a given rate (3 ms).
    static int lookahead_frames(int rate_hz);

    // Restarts the effect at p.gain with the delay running.
    void reset(const AgcParams& p, int rate_hz);
    // `ahead`: up to lookahead_frames() frames that follow `frames` (read, never changed).
    // Without them a loud sample right at the start of the next call is still held below
    // full scale, but by a quicker change.
    void process(float* frames, int n, const float* ahead = nullptr, int ahead_frames = 0);
    float current_gain() const { return gain_; }

private:
    static constexpr int kMaxWindow = 192000 * 3 / 1000;  // device rates go up to 192 kHz

    AgcParams params_{};
    int block_frames_ = 441;
    float rate_hz_ = 44100.0f;
    float gain_ = 1.0f;  // the control's gain at the end of the last block
    float hold_s_ = 0.0f;
    float max_gain_ = 37.5f;

    // Applied gain: the moving average of the last `window_` target gains.
    int window_ = 132;
    std::array<float, kMaxWindow> box_{};
    int box_pos_ = 0;
    double box_sum_ = 0.0;
    // Sliding maximum of the peaks ahead (indices and peaks, a ring used as a deque).
    std::array<int, kMaxWindow + 2> max_index_{};
    std::array<float, kMaxWindow + 2> max_peak_{};
};

}  // namespace qv
