#include "audio/decode_worker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <pthread.h>

#include "audio/stream_core.h"

namespace qv {
namespace {

// Work in slices so freeing or seeking a stream never waits long for the worker.
constexpr std::size_t kSliceFrames = 8192;

}  // namespace

Doorbell::Doorbell() : fd_(::eventfd(0, EFD_SEMAPHORE | EFD_CLOEXEC))
{
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

Doorbell::~Doorbell()
{
    ::close(fd_);
}

void Doorbell::ring(std::uint64_t times)
{
    // The counter cannot come near its limit (2^64 - 2), so this write never blocks.
    while (::write(fd_, &times, sizeof times) < 0 && errno == EINTR) {
    }
}

void Doorbell::wait()
{
    std::uint64_t value;
    while (::read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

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
    bell_.ring(threads_.size());
    for (auto& t : threads_)
        t.join();
}

void DecodeWorker::add(std::shared_ptr<StreamCore> stream)
{
    {
        std::lock_guard lock(mutex_);
        streams_.push_back(std::move(stream));
    }
    bell_.ring();
}

void DecodeWorker::remove(const StreamCore* stream)
{
    std::lock_guard lock(mutex_);
    std::erase_if(streams_, [&](const auto& s) { return s.get() == stream; });
}

void DecodeWorker::wake()
{
    bell_.ring();
}

void DecodeWorker::run(std::size_t first)
{
    pthread_setname_np(pthread_self(), "qv-decode");  // for top -H and the idle check
    std::vector<std::shared_ptr<StreamCore>> work;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
            work = streams_;
        }
        bool more = false;
        // Each thread starts its round at a different stream so they spread over the list.
        for (std::size_t k = 0; k < work.size(); ++k) {
            StreamCore& s = *work[(first + k) % work.size()];
            const bool seek = s.seek_wanted();
            if (!seek && (s.producer_done.load(std::memory_order_acquire) || s.worker_room() < kMinFill)) {
                s.refill_asked.store(false, std::memory_order_release);  // full: the mixer may ask again
                continue;
            }
            // Busy means another thread (or the controller) is decoding this stream: never
            // queue behind a read that may hang, go on to the next stream.
            std::unique_lock decode(s.decode_mutex, std::try_to_lock);
            if (!decode.owns_lock())
                continue;
            if (seek)
                s.apply_requested_seek();
            if (s.worker_room() >= kMinFill)
                s.produce(std::min(kSliceFrames, s.worker_room()));
            if (!s.producer_done.load(std::memory_order_relaxed) && s.worker_room() >= kMinFill)
                more = true;
            else
                s.refill_asked.store(false, std::memory_order_release);  // full: the mixer may ask again
        }
        work.clear();  // a freed stream may be destroyed here, never on the mixing thread
        // Rings that came during the round are counted, so none is lost by sleeping now.
        if (!more)
            bell_.wait();
    }
}

}  // namespace qv
