/*
 * Builds a file's waveform peaks as the blocks arrive. begin sets the bucket width from the rate.
 * feed keeps running maxima of left and right and closes a bucket every framesPerBucket frames.
 * When the count reaches kMaxBuckets, halve merges neighbouring buckets and doubles the width. end
 * flushes the partial bucket and hands the envelope to result().
 */
#include "analysis/envelope.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

std::uint8_t scaled(float peak)
{
    // Clamped to 0..1 first, so an overshooting sample still fits a byte: 1.3 gives 255, 0.5 gives
    // 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(peak, 0.0f, 1.0f) * 255.0f));
}

} // namespace

double Envelope::peakBetween(double fromFraction, double toFraction, int channel) const
{
    const std::size_t n = buckets();
    if (n == 0)
        return 0;
    // Maps a fraction to a bucket index in 0..n; a negative fraction becomes 0.
    auto at = [n](double f) { return std::min(n, static_cast<std::size_t>(std::max(0.0, f) * double(n))); };
    const std::size_t a = at(fromFraction);
    // At least one bucket is read even when both fractions fall in the same one.
    const std::size_t b = std::max(a + 1, at(toFraction));
    std::uint8_t peak = 0;
    for (std::size_t i = a; i < b && i < n; ++i)
        peak = std::max(peak, peaks[i * 2 + std::size_t(channel != 0)]);
    return peak / 255.0;
}

void EnvelopeSink::begin(int rate, int channels)
{
    env_ = std::make_shared<Envelope>();
    env_->rate = rate;
    // At 44100 Hz this is 1764 frames (40 ms); the max keeps the width at 1 or more for rates
    // below 25.
    env_->framesPerBucket = std::max(1, rate / kBucketsPerSecond);
    channels_ = std::max(1, channels);
    filled_ = 0;
    left_ = right_ = 0;
    done_.reset();
}

void EnvelopeSink::feed(const float *frames, std::size_t count)
{
    if (!env_)
        return;
    // A mono stream reads frame 0 for both sides.
    const int right = channels_ > 1 ? 1 : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float *f = frames + i * std::size_t(channels_);
        left_ = std::max(left_, std::fabs(f[0]));
        right_ = std::max(right_, std::fabs(f[right]));
        if (++filled_ == env_->framesPerBucket)
            closeBucket();
    }
}

void EnvelopeSink::closeBucket()
{
    env_->peaks.push_back(scaled(left_));
    env_->peaks.push_back(scaled(right_));
    left_ = right_ = 0;
    filled_ = 0;
    if (env_->buckets() >= kMaxBuckets)
        halve();
}

void EnvelopeSink::halve()
{
    std::vector<std::uint8_t> &p = env_->peaks;
    // Merges in place: bucket i takes the larger peaks of buckets 2i and 2i+1. The write index i*2
    // never passes the read index i*4.
    const std::size_t pairs = p.size() / 4;
    for (std::size_t i = 0; i < pairs; ++i) {
        p[i * 2] = std::max(p[i * 4], p[i * 4 + 2]);
        p[i * 2 + 1] = std::max(p[i * 4 + 1], p[i * 4 + 3]);
    }
    p.resize(pairs * 2);
    env_->framesPerBucket *= 2;
}

// complete is ignored, so an abandoned decode still yields an envelope of what was read.
void EnvelopeSink::end(bool)
{
    if (!env_)
        return;
    if (filled_ > 0) {
        // The last, partial bucket still shows what it holds.
        env_->peaks.push_back(scaled(left_));
        env_->peaks.push_back(scaled(right_));
        filled_ = 0;
    }
    env_->peaks.shrink_to_fit();
    // env_ is reset, so later feed or end calls do nothing until begin runs again.
    done_ = env_;
    env_.reset();
}

} // namespace qv
