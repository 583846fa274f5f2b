// The producer side below the Engine: a stream's ring, its seeks and the decode workers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/decode_worker.h"
#include "audio/file_decoder.h"
#include "audio/stream_core.h"
#include "media_fixture.h"

namespace qv {
namespace {

constexpr int kRate = 44100;
constexpr int kPeriod = 512;
// The reserve is four periods, 2048 frames; filled_within uses the same 2048-frame figure as its
// room bound.
constexpr std::size_t kReserve = 4 * kPeriod;

// Both channels carry t/10: every sample tells where in the file it comes from.
std::string ramp_wav()
{
    return test::make_media("ramp.wav", "aevalsrc=exprs=t/10|t/10:s=44100:d=10", {"-c:a", "pcm_s16le"});
}

// A failed open is reported through a nonfatal EXPECT and a null return, so each caller's
// ASSERT_TRUE ends its test.
std::shared_ptr<StreamCore> open_stream(const std::string& path, AudioHandle handle)
{
    std::unique_ptr<FileDecoder> decoder;
    EXPECT_EQ(FileDecoder::open(path, kRate, false, decoder), AudioError::Ok) << path;
    if (!decoder)
        return nullptr;
    return std::make_shared<StreamCore>(handle, 0, kRate, std::move(decoder), 8192, kReserve);
}

TEST(StreamCore, SeekWhileTheRingIsFullIsHeardFromTheNextPeriod)
{
    auto s = open_stream(ramp_wav(), 1);
    ASSERT_TRUE(s);
    // As the worker leaves it: full of the file's start except for the reserve.
    while (s->worker_room() > 0)
        s->produce(s->worker_room());
    // The fill loop stops once worker_room reports nothing, which must leave exactly the reserve
    // writable.
    ASSERT_EQ(s->ring.writable(), kReserve);

    // Six seconds in, frame 264600, where the ramp reads 0.6.
    const std::int64_t target = 6 * kRate;
    {
        // The seek runs under decode_mutex, the same lock the DecodeWorker tests hold to stand for
        // a decoder busy in a read.
        std::lock_guard decode(s->decode_mutex);
        ASSERT_EQ(s->seek(target, kReserve, false), AudioError::Ok);
    }
    // No engine drives this core, so the state is set by hand before mixing.
    s->state.store(int(StreamState::Playing));
    std::vector<float> out(2 * kPeriod, 0.0f), scratch(2 * kPeriod);
    // One period mixed at device frame 1000 must already come from the seek target, not from the
    // old audio that filled the ring.
    s->mix(out.data(), kPeriod, 1000, scratch.data());

    EXPECT_EQ(s->underruns.load(), 0u);
    EXPECT_EQ(s->first_sample_frame.load(), 1000u);
    EXPECT_NEAR(out[0], 0.6, 1e-3);
    // Right channel of frame 511: 0.6 + 511/441000, about 0.60116.
    EXPECT_NEAR(out[2 * (kPeriod - 1) + 1], 0.6 + (kPeriod - 1) / (10.0 * kRate), 1e-3);
    // One period past the target: 264600 + 512 = 265112.
    EXPECT_EQ(s->position.load(), target + kPeriod);
}

bool filled_within(const StreamCore& s, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every 2 ms until less than 2048 frames of room are left or the producer has finished;
    // past the deadline it gives up with false.
    while (s.worker_room() >= 2048 && !s.producer_done.load()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(DecodeWorker, StreamStuckInAReadDoesNotStarveTheOthers)
{
    auto stuck = open_stream(ramp_wav(), 1);
    auto other = open_stream(ramp_wav(), 2);
    ASSERT_TRUE(stuck && other);
    // Held as a decoder blocked in a file read would hold it.
    std::unique_lock held(stuck->decode_mutex);
    DecodeWorker worker;
    worker.add(stuck);
    worker.add(other);
    EXPECT_TRUE(filled_within(*other, std::chrono::seconds(10)));
    // The stuck stream received nothing while its mutex was held.
    EXPECT_EQ(stuck->ring.readable(), 0u);

    held.unlock();
    // After the unlock, wake asks the worker to try the stuck stream again.
    worker.wake();
    EXPECT_TRUE(filled_within(*stuck, std::chrono::seconds(10)));
    worker.remove(stuck.get());
    worker.remove(other.get());
}

TEST(DecodeWorker, SeekAskedForWhileAReadIsInProgressIsCarriedOutByTheWorker)
{
    auto s = open_stream(ramp_wav(), 1);
    ASSERT_TRUE(s);
    while (s->worker_room() > 0)
        s->produce(s->worker_room());
    s->state.store(int(StreamState::Playing));
    std::vector<float> out(2 * kPeriod, 0.0f), scratch(2 * kPeriod);

    // With the mutex held the requested seek cannot be carried out yet, so it stays pending
    // through the mix below.
    std::unique_lock held(s->decode_mutex);
    s->request_seek(3 * kRate);
    // Neither the old audio nor anything else is heard while the seek waits.
    s->mix(out.data(), kPeriod, 0, scratch.data());
    EXPECT_EQ(s->first_sample_frame.load(), ~std::uint64_t(0));
    EXPECT_EQ(out[0], 0.0f);

    DecodeWorker worker;
    worker.add(s);
    held.unlock();
    worker.wake();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits up to 10 s for the worker to clear the pending seek.
    while (s->seek_wanted() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(s->seek_wanted());
    worker.remove(s.get());

    // Mixed at device frame 512. The silent period before it is not taken as the start, so
    // first_sample_frame is 512. The first value is 0.3, at 3 s, and the position is 132300 + 512.
    s->mix(out.data(), kPeriod, kPeriod, scratch.data());
    EXPECT_EQ(s->underruns.load(), 0u);
    EXPECT_EQ(s->first_sample_frame.load(), std::uint64_t(kPeriod));
    EXPECT_NEAR(out[0], 0.3, 1e-3);
    EXPECT_EQ(s->position.load(), 3 * kRate + kPeriod);
}

}  // namespace
}  // namespace qv
