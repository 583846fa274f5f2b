#include "audio/scan_worker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "audio/file_decoder.h"
#include "audio/file_scan.h"

namespace qv {

ScanWorker::ScanWorker() : thread_([this] { run(); }) {}

ScanWorker::~ScanWorker()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
        if (current_)
            current_->cancel();
    }
    cv_.notify_all();
    thread_.join();
}

void ScanWorker::add(std::shared_ptr<FileScan> scan)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(scan));
    }
    cv_.notify_one();
}

void ScanWorker::run()
{
    // Scans are background work: decoding for playback and the UI come first.
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
    std::unique_lock lock(mutex_);
    for (;;) {
        cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_)
            return;
        current_ = std::move(queue_.front());
        queue_.pop_front();
        auto scan = current_;
        lock.unlock();
        if (!scan->cancelled())
            FileDecoder::run_scan(*scan);
        scan.reset();  // the last owner may be a freed stream's scan: released off the lock
        lock.lock();
        current_.reset();
    }
}

}  // namespace qv
