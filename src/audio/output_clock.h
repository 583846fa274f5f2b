#pragma once
// What the listener has not heard yet of an output's mix, between the sound server's reports:
// after each write the output notes how much is queued (mixed, not heard); from then on that
// runs down with the monotonic clock until the next write. Written by the output's thread,
// read by the controller.
#include <algorithm>
#include <atomic>
#include <cstdint>

namespace qv {

class OutputClock {
public:
    void written(std::int64_t queued_frames, std::int64_t now_ns)
    {
        queued_.store(queued_frames, std::memory_order_relaxed);
        at_ns_.store(now_ns, std::memory_order_release);
    }
    std::int64_t unheard(std::int64_t now_ns, int rate) const
    {
        const std::int64_t at = at_ns_.load(std::memory_order_acquire);
        const std::int64_t queued = queued_.load(std::memory_order_relaxed);
        return std::max<std::int64_t>(0, queued - (now_ns - at) * rate / 1'000'000'000);
    }

private:
    std::atomic<std::int64_t> queued_{0};
    std::atomic<std::int64_t> at_ns_{0};
};

// Where the listener is in a stream: `pos` (source frames) is heard at device frame
// `heard_at`; the output is at `heard_device_frame` now. Never before `floor` (the latest
// start or seek) unless the stream itself is.
inline std::int64_t heard_source_frame(std::int64_t pos, std::uint64_t heard_at, std::int64_t floor,
                                       std::uint64_t heard_device_frame, int src_rate, int device_rate)
{
    if (heard_at <= heard_device_frame)
        return pos;
    const std::int64_t unheard = std::int64_t(heard_at - heard_device_frame) * src_rate / device_rate;
    return std::max(std::min(floor, pos), pos - unheard);
}

}  // namespace qv
