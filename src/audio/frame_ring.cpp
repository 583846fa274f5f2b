/*
 * Keeps interleaved stereo floats in a power-of-two buffer addressed by two 64-bit counters that
 * only grow; masking a counter gives its slot, and their difference is the fill level. The
 * producer copies frames in and then publishes write_ with release; the consumer copies out and
 * then publishes read_ with release. Each side loads the other's counter with acquire, so it sees
 * the other's copies complete. discard_to lets the consumer skip ahead to a write index it
 * remembered earlier.
 */
#include "audio/frame_ring.h"

#include <algorithm>
#include <cstring>

namespace qv {

FrameRing::FrameRing(std::size_t min_frames)
{
    // Doubles from 64 until it reaches min_frames, so masking works: min_frames 1000 gives 1024
    // frames and a mask of 1023.
    std::size_t cap = 64;
    while (cap < min_frames)
        cap <<= 1;
    mask_ = cap - 1;
    data_.reset(new float[cap * 2]);
}

std::size_t FrameRing::writable() const
{
    const auto r = read_.load(std::memory_order_acquire);
    const auto w = write_.load(std::memory_order_relaxed);
    // Unsigned w - r is the fill level even after the masked slots wrap, because neither counter
    // ever decreases.
    return capacity() - static_cast<std::size_t>(w - r);
}

std::size_t FrameRing::readable() const
{
    const auto w = write_.load(std::memory_order_acquire);
    const auto r = read_.load(std::memory_order_relaxed);
    return static_cast<std::size_t>(w - r);
}

std::size_t FrameRing::write(const float* frames, std::size_t n)
{
    const auto w = write_.load(std::memory_order_relaxed);
    n = std::min(n, writable());
    std::size_t done = 0;
    while (done < n) {
        const std::size_t at = static_cast<std::size_t>(w + done) & mask_;
        // Splits the copy at the end of the buffer: with capacity 64, slot 60 and n 10, it copies
        // 4 frames and then 6 from slot 0.
        const std::size_t chunk = std::min(n - done, capacity() - at);
        std::memcpy(&data_[at * 2], frames + done * 2, chunk * 2 * sizeof(float));
        done += chunk;
    }
    // Published only after the memcpy, so a reader that sees the new index also sees the frames.
    write_.store(w + n, std::memory_order_release);
    return n;
}

std::size_t FrameRing::copy_out(float* out, std::size_t n) const
{
    const auto r = read_.load(std::memory_order_relaxed);
    n = std::min(n, readable());
    std::size_t done = 0;
    while (done < n) {
        const std::size_t at = static_cast<std::size_t>(r + done) & mask_;
        const std::size_t chunk = std::min(n - done, capacity() - at);
        std::memcpy(out + done * 2, &data_[at * 2], chunk * 2 * sizeof(float));
        done += chunk;
    }
    return n;
}

std::size_t FrameRing::read(float* out, std::size_t n)
{
    n = copy_out(out, n);
    read_.store(read_.load(std::memory_order_relaxed) + n, std::memory_order_release);
    return n;
}

std::size_t FrameRing::peek(float* out, std::size_t n) const
{
    return copy_out(out, n);
}

void FrameRing::discard_to(std::uint64_t index)
{
    const auto r = read_.load(std::memory_order_relaxed);
    const auto w = write_.load(std::memory_order_acquire);
    // Clamped to the write index so the read counter never passes the producer.
    index = std::min(index, w);
    if (index > r)
        read_.store(index, std::memory_order_release);
}

}  // namespace qv
