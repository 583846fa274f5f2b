#include "audio/limiter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

Limiter::Limiter(int rate_hz)
    : window_(std::max(2, rate_hz / 500 + 1)),
      release_(float(1.0 - std::exp(-1.0 / (0.05 * double(std::max(rate_hz, 1)))))),
      delay_(2 * std::size_t(window_), 0.0f),
      min_gain_(std::size_t(window_) + 1),
      min_index_(std::size_t(window_) + 1),
      box_(std::size_t(window_), 1.0f),
      box_sum_(double(window_))
{
}

void Limiter::process(float* frames, int n)
{
    if (box_below_one_ == 0 && held_ == 1.0f) {
        float peak = 0.0f;
        for (int i = 0; i < 2 * n; ++i)
            peak = std::max(peak, std::fabs(frames[i]));
        if (peak <= kThreshold) {
            // Nothing in the window needs limiting, nor does anything coming in: a plain delay.
            for (int f = 0; f < n; ++f) {
                float* x = frames + 2 * std::size_t(f);
                float* slot_frame = &delay_[2 * std::size_t(delay_pos_)];
                std::swap(x[0], slot_frame[0]);
                std::swap(x[1], slot_frame[1]);
                if (++delay_pos_ == window_ - 1)
                    delay_pos_ = 0;
            }
            frame_ += n;
            min_head_ = 0;
            min_count_ = 1;
            min_gain_[0] = 1.0f;
            min_index_[0] = frame_ - 1;
            return;
        }
    }
    const int cap = window_ + 1;
    auto wrap = [cap](int i) { return i >= cap ? i - cap : i; };
    const double inv_window = 1.0 / double(window_);
    for (int f = 0; f < n; ++f, ++frame_) {
        float* x = frames + 2 * std::size_t(f);
        const float peak = std::max(std::fabs(x[0]), std::fabs(x[1]));
        const float required = peak > kThreshold ? kThreshold / peak : 1.0f;

        // The lowest gain any frame still in the delay line needs.
        while (min_count_ > 0 && min_gain_[std::size_t(wrap(min_head_ + min_count_ - 1))] >= required)
            --min_count_;
        const std::size_t at = std::size_t(wrap(min_head_ + min_count_));
        min_gain_[at] = required;
        min_index_[at] = frame_;
        ++min_count_;
        while (min_index_[std::size_t(min_head_)] <= frame_ - window_) {
            min_head_ = wrap(min_head_ + 1);
            --min_count_;
        }
        const float lowest = min_gain_[std::size_t(min_head_)];

        // Down at once (the averaging below makes it a ramp), back up slowly; never above
        // `lowest`, so the average of the last window_ values suits every frame they cover.
        if (lowest < held_)
            held_ = lowest;
        else if (held_ < lowest)
            held_ = lowest - held_ < 1e-4f ? lowest : held_ + (lowest - held_) * release_;

        float& slot = box_[std::size_t(box_pos_)];
        box_below_one_ += (held_ < 1.0f) - (slot < 1.0f);
        box_sum_ += double(held_) - double(slot);
        slot = held_;
        if (++box_pos_ == window_) {
            box_pos_ = 0;
            box_sum_ = 0.0;  // recounted once per window so rounding never accumulates
            for (float v : box_)
                box_sum_ += double(v);
        }
        const float gain = box_below_one_ == 0 ? 1.0f : std::min(1.0f, float(box_sum_ * inv_window));

        // Out goes the frame that entered window_ - 1 frames ago.
        float* slot_frame = &delay_[2 * std::size_t(delay_pos_)];
        const float in_l = x[0], in_r = x[1];
        x[0] = slot_frame[0] * gain;
        x[1] = slot_frame[1] * gain;
        slot_frame[0] = in_l;
        slot_frame[1] = in_r;
        if (++delay_pos_ == window_ - 1)
            delay_pos_ = 0;
    }
}

}  // namespace qv
