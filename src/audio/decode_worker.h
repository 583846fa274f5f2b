#pragma once
// Background decoding: keeps every registered stream's ring filled ahead of the mixer.
// The mixer never signals these threads (that could block); they look at the rings every
// few milliseconds and the controller wakes them after opening, seeking or playing.
// A few threads share the streams, each stream decoded by one of them at a time: a file
// whose read hangs (a network share gone away) holds one thread, the others keep the
// remaining streams filled.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

class StreamCore;

class DecodeWorker {
public:
    static constexpr int kDefaultThreads = 3;

    explicit DecodeWorker(int threads = kDefaultThreads);
    ~DecodeWorker();

    void add(std::shared_ptr<StreamCore> stream);
    void remove(const StreamCore* stream);
    void wake();

private:
    void run(std::size_t first);

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::shared_ptr<StreamCore>> streams_;
    bool stop_ = false;
    std::uint64_t wakes_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace qv
