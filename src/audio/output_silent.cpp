#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

#include "audio/mixer.h"
#include "audio/output_backend.h"

namespace qv {
namespace {

class SilentOutput final : public OutputBackend {
public:
    // Nobody hears this device, so it needs no short periods: 40 ms at a time keeps its
    // wake-ups (which cost more than the mixing here) few while positions and ends stay
    // well within a player's 50 ms tick.
    SilentOutput(int period_frames, Mixer& mixer)
        : mixer_(mixer), period_(std::max(period_frames, mixer.rate() / 25))
    {
        thread_ = std::thread([this] { run(); });
    }
    ~SilentOutput() override
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

    void wake() override
    {
        {
            std::lock_guard lock(mutex_);
            kicked_ = true;
        }
        cv_.notify_all();
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "qv-silent");
        using clock = std::chrono::steady_clock;
        std::vector<float> buffer(std::size_t(period_) * 2);
        auto start = clock::now();
        std::uint64_t frames = 0;
        std::unique_lock lock(mutex_);
        bool idle = false;
        while (!stop_) {
            if (idle && !kicked_) {
                // Nothing plays: no reason to wake up until a stream starts.
                cv_.wait(lock, [this] { return stop_ || kicked_; });
                start = clock::now();
                frames = 0;
                idle = false;
                continue;
            }
            // Deadlines come from the frame count, so late wake-ups catch up instead of drifting.
            // Whole seconds and the rest apart: frames * 1e9 would overflow after a few days.
            const std::uint64_t rate = std::uint64_t(mixer_.rate());
            const auto due = start + std::chrono::seconds(frames / rate) +
                             std::chrono::nanoseconds((frames % rate) * 1'000'000'000ull / rate);
            // A stream just started or moved is mixed at once rather than at the next period
            // (up to 40 ms away): the clock then runs one period ahead, never more.
            const auto one_period = std::chrono::nanoseconds(std::uint64_t(period_) * 1'000'000'000ull / rate);
            const auto now = clock::now();
            if (now < due && !(kicked_ && due - now <= one_period)) {
                if (kicked_)
                    cv_.wait_until(lock, due - one_period, [this] { return stop_; });
                else
                    cv_.wait_until(lock, due, [this] { return stop_ || kicked_; });
                continue;
            }
            // After a suspend or a stalled machine, start counting afresh instead of
            // rendering the missed minutes at once.
            if (now - due > std::chrono::milliseconds(250)) {
                start = now;
                frames = 0;
            }
            kicked_ = false;
            lock.unlock();
            mixer_.render(buffer.data(), period_);
            idle = mixer_.idle();
            frames += std::uint64_t(period_);
            lock.lock();
        }
    }

    Mixer& mixer_;
    const int period_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool kicked_ = false;  // a render is due even if the last one found nothing playing
    std::thread thread_;
};

}  // namespace

std::unique_ptr<OutputBackend> open_silent_output(int period_frames, Mixer& mixer)
{
    return std::make_unique<SilentOutput>(period_frames, mixer);
}

}  // namespace qv
