#include "audio/agc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {
namespace {

// Just under full scale, so the average of gains that each respect it respects it too
// after rounding.
constexpr float kCeiling = 0.99999f;

inline float frame_peak(const float* f) { return std::max(std::fabs(f[0]), std::fabs(f[1])); }

}  // namespace

bool Agc::valid(const AgcParams& p)
{
    auto finite = [](float v) { return std::isfinite(v); };
    if (!finite(p.target) || !finite(p.quiet) || !finite(p.rate) || !finite(p.gain) || !finite(p.delay))
        return false;
    return p.target > 0.0f && p.target <= 1.0f && p.quiet > 0.0f && p.quiet <= p.target && p.rate >= 0.0f &&
           p.rate <= 1.0f && p.gain > 0.0f && p.gain <= 1000.0f && p.delay >= 0.0f && p.delay <= 3600.0f;
}

int Agc::lookahead_frames(int rate_hz)
{
    return std::clamp(rate_hz * 3 / 1000, 1, kMaxWindow);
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
    window_ = lookahead_frames(rate_hz);
    std::fill(box_.begin(), box_.begin() + window_, p.gain);
    box_sum_ = double(p.gain) * window_;
    box_pos_ = 0;
}

void Agc::process(float* frames, int n, const float* ahead, int ahead_frames)
{
    ahead_frames = ahead ? std::clamp(ahead_frames, 0, window_) : 0;
    const int total = n + ahead_frames;
    auto peak_at = [&](int k) { return frame_peak(k < n ? frames + 2 * std::size_t(k) : ahead + 2 * std::size_t(k - n)); };

    // Sliding maximum over [j, j + window_) of the peaks still unprocessed.
    const int cap = int(max_index_.size());
    auto wrap = [cap](int i) { return i >= cap ? i - cap : i; };
    int head = 0, count = 0, pushed = 0;
    const double inv_window = 1.0 / double(window_);

    int done = 0;
    while (done < n) {
        const int len = std::min(n - done, block_frames_);
        float peak = 0.0f;
        for (int k = done; k < done + len; ++k)
            peak = std::max(peak, peak_at(k));

        // The control: where this block's gain goes.
        // A short block (end of a call) moves the gain by its share of a full block's step.
        const float share = float(len) / float(block_frames_);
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
        hold_s_ = std::max(0.0f, hold_s_ - float(len) / rate_hz_);
        // Full scale is a hard ceiling for the control too.
        const float ceiling = peak > 0.0f ? 1.0f / peak : max_gain_;
        if (new_gain > ceiling)
            new_gain = ceiling;
        gain_ = new_gain;

        // Within the block the control either ramps from the old gain to the new one, or,
        // when the old gain would take a sample past full scale, keeps the old gain up to
        // that sample and the new one from there (the averaging below turns that into a ramp
        // that ends before the sample).
        int drop_at = len;
        if (old_gain > ceiling)
            for (int i = 0; i < len; ++i)
                if (peak_at(done + i) * old_gain > 1.0f) {
                    drop_at = i;
                    break;
                }
        const bool ramp = drop_at == len;
        const float delta = (new_gain - old_gain) / float(len);
        auto control_at = [&](int i) {
            return ramp ? old_gain + delta * float(i + 1) : (i < drop_at ? old_gain : new_gain);
        };

        for (int i = 0; i < len; ++i) {
            const int j = done + i;
            while (pushed < total && pushed < j + window_) {
                const float v = peak_at(pushed);
                while (count > 0 && max_peak_[std::size_t(wrap(head + count - 1))] <= v)
                    --count;
                const std::size_t at = std::size_t(wrap(head + count));
                max_index_[at] = pushed;
                max_peak_[at] = v;
                ++count;
                ++pushed;
            }
            while (count > 0 && max_index_[std::size_t(head)] < j) {
                head = wrap(head + 1);
                --count;
            }
            const float ahead_peak = max_peak_[std::size_t(head)];
            // The control is monotonic within the block, so its lowest value over the window
            // is at one end; past the block it is taken as the block's last value.
            float target = std::min(control_at(i), control_at(std::min(i + window_ - 1, len - 1)));
            if (ahead_peak * target > kCeiling)
                target = kCeiling / ahead_peak;

            box_sum_ += double(target) - double(box_[std::size_t(box_pos_)]);
            box_[std::size_t(box_pos_)] = target;
            if (++box_pos_ == window_) {
                box_pos_ = 0;
                // Recounted once per window so rounding never accumulates.
                box_sum_ = 0.0;
                for (int k = 0; k < window_; ++k)
                    box_sum_ += double(box_[std::size_t(k)]);
            }
            float g = float(box_sum_ * inv_window);
            // Only without look-ahead can a sample still need a quicker change.
            const float p = frame_peak(frames + 2 * std::size_t(j));
            if (p * g > kCeiling)
                g = kCeiling / p;
            frames[2 * std::size_t(j)] *= g;
            frames[2 * std::size_t(j) + 1] *= g;
        }
        done += len;
    }
}

}  // namespace qv
