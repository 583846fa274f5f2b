/*
 * Wraps a libebur128 meter behind the block-sink calls. begin() makes a fresh meter for the
 * stream's rate and channel count, with integrated, range and true-peak modes. feed() adds
 * interleaved float frames. end() fills result_ only after a complete pass in which no library
 * call failed.
 */
#include "analysis/loudness_sink.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace qv {

// Owns the library state and frees it in its destructor, so resetting meter_ also releases the
// meter.
struct LoudnessSink::Meter {
    ebur128_state *state = nullptr;
    ~Meter()
    {
        if (state)
            ebur128_destroy(&state);
    }
};

LoudnessSink::LoudnessSink() = default;
LoudnessSink::~LoudnessSink() = default;

void LoudnessSink::begin(int rate, int channels)
{
    // Dropping the old meter and result first means a second begin() starts clean, and an earlier
    // pass's result never survives into a new one.
    meter_.reset();
    result_.reset();
    // A non-positive rate or channel count fails the pass at once and leaves meter_ null, which
    // end() also checks.
    failed_ = rate <= 0 || channels <= 0;
    if (failed_)
        return;
    meter_ = std::make_unique<Meter>();
    meter_->state = ebur128_init(unsigned(channels), static_cast<unsigned long>(rate),
                                 EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    failed_ = meter_->state == nullptr;
}

void LoudnessSink::feed(const float *frames, std::size_t count)
{
    if (failed_ || count == 0)
        return;
    // Once a call fails, failed_ stays set until the next begin(), so later frames are ignored and
    // end() gives no result.
    failed_ = ebur128_add_frames_float(meter_->state, frames, count) != EBUR128_SUCCESS;
}

void LoudnessSink::end(bool complete)
{
    if (!complete || failed_ || !meter_)
        return;
    ebur128_state *st = meter_->state;
    Loudness l;
    double integrated = 0;
    if (ebur128_loudness_global(st, &integrated) != EBUR128_SUCCESS)
        return;
    // The library answers -HUGE_VAL when no block passes the absolute gate.
    l.integratedLufs = std::isfinite(integrated) ? integrated : -HUGE_VAL;
    double range = 0;
    // A range that fails or is not finite leaves rangeLu at its default.
    if (ebur128_loudness_range(st, &range) == EBUR128_SUCCESS && std::isfinite(range))
        l.rangeLu = range;
    double peak = 0;
    for (unsigned c = 0; c < st->channels; ++c) {
        double p = 0;
        if (ebur128_true_peak(st, c, &p) == EBUR128_SUCCESS)
            peak = std::max(peak, p);
    }
    // The highest linear peak of any channel becomes dBTP: 0.5 gives 20·log10(0.5) ≈ -6.02, and no
    // peak above 0 gives -HUGE_VAL.
    l.truePeakDbtp = peak > 0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
    result_ = l;
}

} // namespace qv
