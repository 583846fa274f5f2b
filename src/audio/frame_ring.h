#pragma once
// Single-producer / single-consumer ring of interleaved stereo float frames.
// Producer: the decoder (worker thread, or the caller of advance()). Consumer: the mixer.
// Neither side blocks or allocates; indices grow monotonically, so "where the producer
// stood" can be remembered and discarded to later (used by seeks).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qv {

class FrameRing {
public:
    explicit FrameRing(std::size_t min_frames);

    std::size_t capacity() const { return mask_ + 1; }

    // Producer side.
    std::size_t writable() const;
    std::size_t write(const float* frames, std::size_t n);
    std::uint64_t write_index() const { return write_.load(std::memory_order_acquire); }

    // Consumer side.
    std::size_t readable() const;
    std::size_t read(float* out, std::size_t n);
    // Copies up to n of the next frames without consuming them.
    std::size_t peek(float* out, std::size_t n) const;
    // Drops everything written before `index`; never moves backwards.
    void discard_to(std::uint64_t index);

private:
    std::size_t copy_out(float* out, std::size_t n) const;

    std::unique_ptr<float[]> data_;  // left uninitialised: pages become resident as they fill
    std::size_t mask_ = 0;
    alignas(64) std::atomic<std::uint64_t> read_{0};
    alignas(64) std::atomic<std::uint64_t> write_{0};
};

}  // namespace qv
