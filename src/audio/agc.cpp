#include "audio/agc.h"

#include <algorithm>
#include <cmath>

namespace qv {

bool Agc::valid(const AgcParams& p)
{
    auto finite = [](float v) { return std::isfinite(v); };
    if (!finite(p.target) || !finite(p.quiet) || !finite(p.rate) || !finite(p.gain) || !finite(p.delay))
        return false;
    return p.target > 0.0f && p.target <= 1.0f && p.quiet > 0.0f && p.quiet <= p.target && p.rate >= 0.0f &&
           p.rate <= 1.0f && p.gain > 0.0f && p.gain <= 1000.0f && p.delay >= 0.0f && p.delay <= 3600.0f;
}

void Agc::reset(const AgcParams& p, int rate_hz)
{
    params_ = p;
    rate_hz_ = float(rate_hz);
    block_frames_ = std::max(1, rate_hz / 100);
    gain_ = p.gain;
    hold_s_ = p.delay;
    // Material at the quiet threshold is the quietest that is raised: never beyond target there.
    max_gain_ = std::max(p.gain, p.target / p.quiet);
}

void Agc::process(float* frames, int n)
{
    while (n > 0) {
        const int len = std::min(n, block_frames_);
        process_block(frames, len);
        frames += std::size_t(len) * 2;
        n -= len;
    }
}

void Agc::process_block(float* frames, int n)
{
    float peak = 0.0f;
    for (int i = 0; i < n * 2; ++i)
        peak = std::max(peak, std::fabs(frames[i]));

    // A short block (end of a period) moves the gain by its share of a full block's step.
    const float share = float(n) / float(block_frames_);
    const float step = params_.rate * share;
    const float old_gain = gain_;
    float new_gain = gain_;
    if (peak >= params_.quiet) {
        const float wanted = params_.target / peak;
        if (wanted < gain_) {
            new_gain = std::max(wanted, gain_ * (1.0f - step));
            hold_s_ = params_.delay;
        } else if (wanted > gain_ && hold_s_ <= 0.0f) {
            new_gain = std::min({wanted, gain_ * (1.0f + step), max_gain_});
        }
    }
    hold_s_ = std::max(0.0f, hold_s_ - float(n) / rate_hz_);

    // Full scale is a hard ceiling: when ramping could cross it, hold the safe gain for the block.
    const float ceiling = peak > 0.0f ? 1.0f / peak : max_gain_;
    if (new_gain > ceiling)
        new_gain = ceiling;
    gain_ = new_gain;
    if (old_gain > ceiling || old_gain == new_gain) {
        for (int i = 0; i < n * 2; ++i)
            frames[i] *= new_gain;
        return;
    }
    const float delta = (new_gain - old_gain) / float(n);
    for (int f = 0; f < n; ++f) {
        const float g = old_gain + delta * float(f + 1);
        frames[2 * f] *= g;
        frames[2 * f + 1] *= g;
    }
}

}  // namespace qv
