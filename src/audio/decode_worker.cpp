#include "audio/decode_worker.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>

#include "audio/stream_core.h"

namespace qv {
namespace {

// Work in slices so freeing or seeking a stream never waits long for the worker.
constexpr std::size_t kSliceFrames = 8192;
constexpr auto kPollInterval = std::chrono::milliseconds(10);

}  // namespace

DecodeWorker::DecodeWorker(int threads)
{
    threads = std::max(1, threads);
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this, i] { run(std::size_t(i)); });
}

DecodeWorker::~DecodeWorker()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void DecodeWorker::add(std::shared_ptr<StreamCore> stream)
{
    {
        std::lock_guard lock(mutex_);
        streams_.push_back(std::move(stream));
        ++wakes_;
    }
    cv_.notify_all();
}

void DecodeWorker::remove(const StreamCore* stream)
{
    std::lock_guard lock(mutex_);
    std::erase_if(streams_, [&](const auto& s) { return s.get() == stream; });
}

void DecodeWorker::wake()
{
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    cv_.notify_all();
}

void DecodeWorker::run(std::size_t first)
{
    pthread_setname_np(pthread_self(), "qv-decode");  // for top -H and the idle check
    std::vector<std::shared_ptr<StreamCore>> work;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        work = streams_;
        const std::uint64_t seen = wakes_;
        lock.unlock();
        bool more = false;
        // Each thread starts its round at a different stream so they spread over the list.
        for (std::size_t k = 0; k < work.size(); ++k) {
            StreamCore& s = *work[(first + k) % work.size()];
            const bool seek = s.seek_wanted();
            if (!seek && (s.producer_done.load(std::memory_order_acquire) || s.worker_room() < kSliceFrames / 4))
                continue;
            // Busy means another thread (or the controller) is decoding this stream: never
            // queue behind a read that may hang, go on to the next stream.
            std::unique_lock decode(s.decode_mutex, std::try_to_lock);
            if (!decode.owns_lock())
                continue;
            if (seek)
                s.apply_requested_seek();
            if (s.worker_room() >= kSliceFrames / 4)
                s.produce(std::min(kSliceFrames, s.worker_room()));
            if (!s.producer_done.load(std::memory_order_relaxed) && s.worker_room() >= kSliceFrames / 4)
                more = true;
        }
        work.clear();  // a freed stream may be destroyed here, never on the mixing thread
        lock.lock();
        if (!more && !stop_)
            cv_.wait_for(lock, kPollInterval, [&] { return stop_ || wakes_ != seen; });
    }
}

}  // namespace qv
