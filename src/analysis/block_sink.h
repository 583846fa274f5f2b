#pragma once
// A measurement that rides along the check's decode of a whole file: it is handed every
// decoded block in order, so one read of the file serves every measurement (the waveform and
// the loudness).
#include <cstddef>

namespace qv {

class BlockSink {
public:
    virtual ~BlockSink() = default;
    // Once, before the first block: the rate of the frames and their channel count.
    virtual void begin(int rate, int channels) = 0;
    // Interleaved float frames, in file order.
    virtual void feed(const float *frames, std::size_t count) = 0;
    // After the last block; `complete` is false when the decode stopped short.
    virtual void end(bool complete) = 0;
};

} // namespace qv
