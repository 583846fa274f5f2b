#pragma once
// Background decoding: keeps every registered stream's ring filled ahead of the mixer.
// The threads sleep until they are needed: the controller rings the doorbell after opening,
// seeking or playing, and the mixer rings it when a playing stream's ring has run down to
// its refill mark (StreamCore::refill_mark). Ringing is one eventfd write, which never waits
// and never allocates, so the mixing thread may do it.
// A few threads share the streams, each stream decoded by one of them at a time: a file
// whose read hangs (a network share gone away) holds one thread, the others keep the
// remaining streams filled.
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

class StreamCore;

// Counts rings; wait() takes one, sleeping while there is none.
class Doorbell {
public:
    Doorbell();
    ~Doorbell();
    Doorbell(const Doorbell&) = delete;
    Doorbell& operator=(const Doorbell&) = delete;

    void ring(std::uint64_t times = 1);  // any thread, the mixing thread included
    void wait();

private:
    int fd_;
};

class DecodeWorker {
public:
    static constexpr int kDefaultThreads = 3;
    // A stream with less room than this counts as full: it is not worth a read.
    static constexpr std::size_t kMinFill = 2048;

    explicit DecodeWorker(int threads = kDefaultThreads);
    ~DecodeWorker();

    void add(std::shared_ptr<StreamCore> stream);
    void remove(const StreamCore* stream);
    void wake();
    // For StreamCore::refill_bell: how the mixer asks for more.
    Doorbell* doorbell() { return &bell_; }

private:
    void run(std::size_t first);

    std::mutex mutex_;
    Doorbell bell_;
    std::vector<std::shared_ptr<StreamCore>> streams_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace qv
