// Positions follow what the listener hears even when an output takes the mix in large,
// irregular chunks: the sound server reads at a steady pace, the output writes whenever it
// gets round to it (4 to 160 ms at a time, late now and then), and the position a display
// reads every millisecond moves with the server, never with the writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "audio/output_clock.h"

namespace qv {
namespace {

constexpr int kRate = 44100;
constexpr std::int64_t kMs = 1'000'000;  // ns

TEST(OutputClock, APositionReadEveryMillisecondMovesWithTheListenerNotWithTheWrites)
{
    // Writes at these times (ms) of these sizes (ms of audio): bursts, small ones, and one
    // so late (600) that only 14 ms were left queued.
    const std::vector<std::pair<int, int>> writes = {{0, 160},   {150, 40},  {151, 4},  {190, 120},
                                                     {300, 130}, {420, 100}, {425, 60}, {600, 160}};
    OutputClock clock;
    std::int64_t mixed = 0;          // device frames mixed so far
    std::int64_t stream_pos = 0;     // the stream's position at its latest mix (source = device rate)
    std::uint64_t heard_at = 0;      // device frame at which stream_pos is heard
    std::size_t next = 0;
    std::int64_t last = -1;
    int steps = 0;
    for (int ms = 0; ms <= 700; ++ms) {
        const std::int64_t now = ms * kMs;
        const std::int64_t played = std::min<std::int64_t>(mixed, std::int64_t(ms) * kRate / 1000);
        while (next < writes.size() && writes[next].first == ms) {
            const std::int64_t n = std::int64_t(writes[next].second) * kRate / 1000;
            mixed += n;
            stream_pos += n;
            heard_at = std::uint64_t(mixed);
            clock.written(mixed - played, now);  // what the server reports queued after the write
            ++next;
        }
        const std::int64_t unheard = std::min(clock.unheard(now, kRate), mixed);
        const std::int64_t pos =
            heard_source_frame(stream_pos, heard_at, 0, std::uint64_t(mixed - unheard), kRate, kRate);
        const std::int64_t listener = std::int64_t(ms) * kRate / 1000;
        // Where the listener is, to a frame or two of rounding; never ahead of what was mixed.
        EXPECT_NEAR(double(pos), double(std::min(listener, mixed)), 2.0) << "at " << ms << " ms";
        EXPECT_LE(pos, stream_pos);
        if (last >= 0) {
            EXPECT_GE(pos, last) << "went back at " << ms << " ms";
            EXPECT_LE(pos - last, kRate / 1000 + 2) << "jumped at " << ms << " ms";
        }
        last = pos;
        ++steps;
    }
    EXPECT_EQ(steps, 701);
}

// A position never goes back before the latest start or seek, even with audio of the old
// position still queued; once everything mixed is heard it is the stream's own position.
TEST(OutputClock, ThePositionStaysAtOrAfterTheLatestStartAndEndsOnTheStreamsOwn)
{
    EXPECT_EQ(heard_source_frame(50'000, 10'000, 48'000, 4'000, kRate, kRate), 48'000);
    EXPECT_EQ(heard_source_frame(50'000, 10'000, 48'000, 9'000, kRate, kRate), 49'000);
    EXPECT_EQ(heard_source_frame(50'000, 10'000, 48'000, 12'000, kRate, kRate), 50'000);
    // A file at half the device's rate moves half as many of its own frames.
    EXPECT_EQ(heard_source_frame(20'000, 10'000, 0, 8'000, kRate / 2, kRate), 19'000);
}

}  // namespace
}  // namespace qv
