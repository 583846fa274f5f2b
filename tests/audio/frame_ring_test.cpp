/*
 * Checks FrameRing, which holds interleaved stereo frames. A request for 100 frames gives a
 * capacity of 128. Frames come out in the order written across many wraps, and a write takes only
 * as many frames as are free. discard_to moves the reader forward only and never past the writer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/frame_ring.h"

namespace qv {
namespace {

TEST(FrameRing, KeepsOrderAcrossTheWrapAndRefusesOverflow)
{
    FrameRing ring(100);
    ASSERT_EQ(ring.capacity(), 128u);
    float next_in = 0.0f, next_out = 0.0f;
    std::vector<float> buf(2 * 128);
    // Uneven chunk sizes walk the indices around the ring many times; frame k carries k.
    for (int round = 0; round < 50; ++round) {
        // Chunks of 30 to 119 frames are written and 20 to 89 read, so the fill level drifts from
        // round to round; round 1 writes 37 frames and reads 33.
        const std::size_t want = 30 + std::size_t(round * 7 % 90);
        for (std::size_t f = 0; f < want; ++f)
            buf[2 * f] = buf[2 * f + 1] = next_in + float(f);
        const std::size_t room = ring.writable();
        const std::size_t put = ring.write(buf.data(), want);
        // A write stores only what fits: the smaller of the frames offered and the room reported
        // just before.
        ASSERT_EQ(put, std::min(want, room));
        next_in += float(put);
        const std::size_t got = ring.read(buf.data(), 20 + std::size_t(round * 13 % 70));
        for (std::size_t f = 0; f < got; ++f) {
            ASSERT_EQ(buf[2 * f], next_out) << "round " << round;
            ASSERT_EQ(buf[2 * f + 1], next_out);
            next_out += 1.0f;
        }
        // The readable count must equal the frames written minus the frames read.
        ASSERT_EQ(ring.readable(), std::size_t(next_in - next_out));
    }
    EXPECT_GT(next_out, 1000.0f);
    ring.write(buf.data(), ring.writable());
    // A full ring accepts nothing and returns 0.
    EXPECT_EQ(ring.write(buf.data(), 1), 0u);
}

TEST(FrameRing, DiscardNeverMovesBackwardsOrPastTheWriter)
{
    FrameRing ring(64);
    std::vector<float> buf(2 * 64, 1.0f);
    ring.write(buf.data(), 40);
    // The writer's index after 40 frames; 10 more frames follow it.
    const auto mark = ring.write_index();
    ring.write(buf.data(), 10);
    // Discarding up to the mark drops the first 40 frames and leaves the 10 written after it.
    ring.discard_to(mark);
    EXPECT_EQ(ring.readable(), 10u);
    ring.discard_to(mark - 5);  // behind the reader: ignored
    EXPECT_EQ(ring.readable(), 10u);
    ring.discard_to(mark + 1000);  // ahead of the writer: clamped
    EXPECT_EQ(ring.readable(), 0u);
}

}  // namespace
}  // namespace qv
