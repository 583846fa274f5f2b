#pragma once
// One reading of a file from start to end: does it open, does every packet decode, and
// does the decoded length agree with what its header states. The decoded frames go to
// the sinks on the way.
#include "analysis/block_sink.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

struct PassOutcome {
    bool opened = false;
    bool finished = false; // decoded to the end (not abandoned by the caller)
    QString damage;        // empty: nothing wrong found
    std::int64_t decodedFrames = 0;
    std::int64_t headerFrames = -1; // -1: the header states no exact length
    int rate = 0;
    std::int64_t decodeErrors = 0;

    qint64 decodedMs() const { return rate > 0 ? decodedFrames * 1000 / rate : -1; }
};

// Lengths may differ by this much before the file counts as damaged.
inline constexpr int kLengthToleranceMs = 1000;

// Only opens the file; a file that does not open is damaged, one that opens may still be.
PassOutcome openOnly(const std::string &utf8Path);

// `between` is called after each block with the frames so far; returning false abandons
// the pass (the outcome then has finished == false and no verdict).
PassOutcome runPass(const std::string &utf8Path, const std::vector<BlockSink *> &sinks,
                    const std::function<bool(std::int64_t frames)> &between);

} // namespace qv
