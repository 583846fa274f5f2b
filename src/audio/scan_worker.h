#pragma once
// The background thread that carries out file scans one after the other, at low priority,
// sleeping while there is none.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace qv {

class FileScan;

class ScanWorker {
public:
    ScanWorker();
    ~ScanWorker();  // cancels the scan in progress and drops the waiting ones
    ScanWorker(const ScanWorker&) = delete;
    ScanWorker& operator=(const ScanWorker&) = delete;

    void add(std::shared_ptr<FileScan> scan);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<FileScan>> queue_;
    std::shared_ptr<FileScan> current_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace qv
