#pragma once
// Background decoding: keeps every registered stream's ring filled ahead of the mixer.
// The mixer never signals this thread (that could block); the worker looks at the rings
// every few milliseconds and the controller wakes it after opening, seeking or playing.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

class StreamCore;

class DecodeWorker {
public:
    DecodeWorker();
    ~DecodeWorker();

    void add(std::shared_ptr<StreamCore> stream);
    void remove(const StreamCore* stream);
    void wake();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::shared_ptr<StreamCore>> streams_;
    bool stop_ = false;
    bool woken_ = false;
    std::thread thread_;
};

}  // namespace qv
