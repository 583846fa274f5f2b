#pragma once
// Dynamic amplification ("AGC") on interleaved stereo float. Runs on the mixing thread:
// no allocation, no locks. Works in blocks of 10 ms: each block's own peak decides its
// gain, so a loud block is turned down before it is heard and the output never
// exceeds full scale.
#include "audio/audio_types.h"

namespace qv {

class Agc {
public:
    // True when every value is finite and in its range (target and quiet in (0,1],
    // quiet <= target, rate in [0,1], gain in (0,1000], delay in [0,3600]).
    static bool valid(const AgcParams& p);

    // Restarts the effect at p.gain with the delay running.
    void reset(const AgcParams& p, int rate_hz);
    void process(float* frames, int n);
    float current_gain() const { return gain_; }

private:
    void process_block(float* frames, int n);

    AgcParams params_{};
    int block_frames_ = 441;
    float rate_hz_ = 44100.0f;
    float gain_ = 1.0f;
    float hold_s_ = 0.0f;
    float max_gain_ = 37.5f;
};

}  // namespace qv
