#include "audio/decode_worker.h"

#include <algorithm>
#include <chrono>

#include "audio/stream_core.h"

namespace qv {
namespace {

// Work in slices so freeing or seeking a stream never waits long for the worker.
constexpr std::size_t kSliceFrames = 8192;
constexpr auto kPollInterval = std::chrono::milliseconds(10);

}  // namespace

DecodeWorker::DecodeWorker()
{
    thread_ = std::thread([this] { run(); });
}

DecodeWorker::~DecodeWorker()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void DecodeWorker::add(std::shared_ptr<StreamCore> stream)
{
    {
        std::lock_guard lock(mutex_);
        streams_.push_back(std::move(stream));
        woken_ = true;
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
        woken_ = true;
    }
    cv_.notify_all();
}

void DecodeWorker::run()
{
    std::vector<std::shared_ptr<StreamCore>> work;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        work = streams_;
        woken_ = false;
        lock.unlock();
        bool more = false;
        for (auto& s : work) {
            if (s->producer_done.load(std::memory_order_acquire) || s->ring.writable() < kSliceFrames / 4)
                continue;
            std::lock_guard decode(s->decode_mutex);
            s->produce(std::min(kSliceFrames, s->ring.writable()));
            if (!s->producer_done.load(std::memory_order_relaxed) && s->ring.writable() >= kSliceFrames / 4)
                more = true;
        }
        work.clear();  // a freed stream may be destroyed here, never on the mixing thread
        lock.lock();
        if (!more && !stop_)
            cv_.wait_for(lock, kPollInterval, [this] { return stop_ || woken_; });
    }
}

}  // namespace qv
