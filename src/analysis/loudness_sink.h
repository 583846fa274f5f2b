#pragma once
// EBU R128 loudness of a whole file, measured by libebur128 on the check's decode: integrated
// loudness, loudness range and true peak of what the players play (the decoder's stereo, so a
// mono file counts as it is heard from two speakers).
#include "analysis/block_sink.h"
#include "core/loudness.h"

#include <memory>
#include <optional>

namespace qv {

class LoudnessSink : public BlockSink {
public:
    LoudnessSink();
    ~LoudnessSink() override;
    LoudnessSink(const LoudnessSink &) = delete;
    LoudnessSink &operator=(const LoudnessSink &) = delete;

    void begin(int rate, int channels) override;
    void feed(const float *frames, std::size_t count) override;
    void end(bool complete) override;

    // After end() of a complete pass; none for a pass stopped short or a library failure.
    const std::optional<Loudness> &result() const { return result_; }

private:
    struct Meter; // the library's state, whose type cannot be declared ahead
    std::unique_ptr<Meter> meter_;
    bool failed_ = false;
    std::optional<Loudness> result_;
};

} // namespace qv
