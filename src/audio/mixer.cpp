#include "audio/mixer.h"

#include <algorithm>
#include <cstring>

#include "audio/stream_core.h"

namespace qv {

Mixer::Mixer(int rate, int max_period)
    : rate_(rate), max_period_(max_period), scratch_(std::size_t(max_period) * 2), limiter_(rate)
{
}

void Mixer::render(float* out, int n)
{
    seq_.fetch_add(1, std::memory_order_seq_cst);
    const MixList* list = list_.load(std::memory_order_seq_cst);
    std::uint64_t frame = frames_.load(std::memory_order_relaxed);
    const int total = n;
    bool playing = false;
    bool late = false;
    while (n > 0) {
        const int len = std::min(n, max_period_);
        std::memset(out, 0, std::size_t(len) * 2 * sizeof(float));
        // A stream's frames leave the limiter latency_frames() later: that is when they are heard.
        const std::uint64_t heard_at = frame + std::uint64_t(limiter_.latency_frames());
        if (list)
            for (StreamCore* s : list->streams) {
                // One that ends here still sounded here.
                playing |= s->state.load(std::memory_order_relaxed) == int(StreamState::Playing);
                late |= !s->mix(out, len, heard_at, scratch_.data());
                playing |= s->state.load(std::memory_order_relaxed) == int(StreamState::Playing);
            }
        limiter_.process(out, len);
        for (int i = 0; i < len * 2; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);  // only non-finite input could still need it
        out += std::size_t(len) * 2;
        n -= len;
        frame += std::uint64_t(len);
        frames_.store(frame, std::memory_order_release);
    }
    // Idle once the limiter has let out the last of what played: an output that then
    // stops mixing must not keep an item's last milliseconds back.
    if (late)
        late_buffers_.fetch_add(1, std::memory_order_relaxed);
    quiet_frames_ = playing ? 0 : quiet_frames_ + std::uint64_t(total);
    idle_.store(quiet_frames_ >= std::uint64_t(limiter_.latency_frames()), std::memory_order_release);
    seq_.fetch_add(1, std::memory_order_seq_cst);
}

bool Mixer::anything_playing()
{
    // Reads the list as render() does, so the controller does not free it meanwhile.
    seq_.fetch_add(1, std::memory_order_seq_cst);
    bool playing = false;
    if (const MixList* list = list_.load(std::memory_order_seq_cst))
        for (const StreamCore* s : list->streams)
            playing |= s->state.load(std::memory_order_relaxed) == int(StreamState::Playing);
    seq_.fetch_add(1, std::memory_order_seq_cst);
    return playing;
}

void Mixer::pad_silence(float* out, int n)
{
    // Idle: the limiter's delay line holds silence already, so leaving it untouched keeps
    // the output continuous.
    std::memset(out, 0, std::size_t(n) * 2 * sizeof(float));
    frames_.fetch_add(std::uint64_t(n), std::memory_order_release);
}

}  // namespace qv
