#pragma once
// A file's peak envelope for drawing its waveform: for each bucket of frames the highest
// absolute sample of the left and of the right channel, scaled to 0..255.
#include "analysis/block_sink.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

struct Envelope {
    int rate = 0;            // frames per second of the file
    int framesPerBucket = 0; // frames one bucket covers
    std::vector<std::uint8_t> peaks; // left, right, left, right ... one pair per bucket

    std::size_t buckets() const { return peaks.size() / 2; }
    double bucketSeconds() const { return rate > 0 ? double(framesPerBucket) / rate : 0; }
    // Highest of left and right over [from, to) as a fraction of full scale (0..1).
    double peakBetween(double fromFraction, double toFraction, int channel) const;
};

// Buckets of 40 ms; a file long enough to need more than kMaxBuckets gets wider ones, so
// one envelope stays small whatever the file.
inline constexpr int kBucketsPerSecond = 25;
inline constexpr std::size_t kMaxBuckets = 1u << 16;

class EnvelopeSink : public BlockSink {
public:
    void begin(int rate, int channels) override;
    void feed(const float *frames, std::size_t count) override;
    void end(bool complete) override;

    // The envelope once end() was called; null before.
    std::shared_ptr<const Envelope> result() const { return done_; }

private:
    void closeBucket();
    void halve();

    std::shared_ptr<Envelope> env_;
    std::shared_ptr<const Envelope> done_;
    int channels_ = 2;
    int filled_ = 0; // frames in the open bucket
    float left_ = 0, right_ = 0;
};

} // namespace qv
