// The threaded engine (decode worker + the silent device's clock thread): the controller
// works on streams while they are being mixed. Built with -fsanitize=thread this is the
// race check of the lock-free paths.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "audio/engine.h"
#include "media_fixture.h"
#include "thread_wakes.h"

namespace qv {
namespace {

struct Ends {
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
};

void on_end(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    auto* e = static_cast<Ends*>(user);
    std::lock_guard lock(e->mutex);  // test only: a program's callback just sets a flag
    ++e->count;
    e->cv.notify_all();
}

// A stream's notifications must be over once stop() or free_stream() has returned: a late
// one would end the item a player started next.
struct Watch {
    std::atomic<bool> closed{false};
    std::atomic<int> late{0};
    AudioHandle sync = 0;
};

void on_slide_end(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    auto* w = static_cast<Watch*>(user);
    if (w->closed.load())
        w->late.fetch_add(1);
}

TEST(RealEngine, ControllerCallsRaceSafelyWithMixingAndDecoding)
{
    const std::string file = test::make_tone_wav("real_tone.wav", 0.5, 440, 3.0);
    const std::string mp3 = test::make_media("real_tone.mp3", "sine=frequency=440:sample_rate=44100:duration=3",
                                             {"-c:a", "libmp3lame"});
    // Declared first: notifications may fire until the engine is gone.
    std::atomic<int> end_count{0};
    Ends ends;
    std::deque<Watch> watches;
    Engine engine;
    ASSERT_TRUE(engine.init(0));
    std::mt19937 rng(7);
    std::vector<AudioHandle> live;
    std::vector<Watch*> live_watch;
    for (int i = 0; i < 300; ++i) {
        const AudioHandle h = engine.create_stream(i % 2 ? file : mp3, i % 5 == 0);
        ASSERT_NE(h, 0u) << audio_error_name(engine.last_error());
        engine.play(h);
        engine.set_sync(h, SyncKind::End, test::count_sync, &end_count);
        engine.set_volume(h, 0.5f);
        engine.slide_volume(h, 0.0f, 1 + rng() % 200);
        if (i % 3 == 0)
            engine.set_agc(h);
        live.push_back(h);
        live_watch.push_back(&watches.emplace_back());
        for (std::size_t k = 0; k < live.size(); ++k) {
            const AudioHandle x = live[k];
            Watch& w = *live_watch[k];
            if (!w.closed.load()) {
                // Short fades keep SlideEnd firing while streams are stopped and freed.
                engine.remove_sync(x, w.sync);
                w.sync = engine.set_sync(x, SyncKind::SlideEnd, on_slide_end, &w);
                engine.slide_volume(x, float(rng() % 2), 1 + rng() % 20);
                if (rng() % 16 == 0) {
                    engine.stop(x);
                    w.closed.store(true);
                }
            }
            engine.set_position_bytes(x, std::int64_t(rng() % 500000) * 4);
            EXPECT_GE(engine.position_bytes(x), 0);
            engine.level(x);
            if (rng() % 4 == 0)
                engine.pause(x);
            else
                engine.play(x);
        }
        if (live.size() > 6) {
            EXPECT_TRUE(engine.free_stream(live.front()));
            live_watch.front()->closed.store(true);
            live.erase(live.begin());
            live_watch.erase(live_watch.begin());
        }
    }
    int late = 0;
    for (const Watch& w : watches)
        late += w.late.load();
    EXPECT_EQ(late, 0) << "notifications ran after stop() or free_stream() had returned";
    // A short stream still ends by itself on the real-time clock.
    const std::string short_file = test::make_tone_wav("real_short.wav", 0.5, 440, 0.2);
    const AudioHandle h = engine.create_stream(short_file, false);
    ASSERT_NE(engine.set_sync(h, SyncKind::End, on_end, &ends), 0u);
    engine.play(h);
    std::unique_lock lock(ends.mutex);
    EXPECT_TRUE(ends.cv.wait_for(lock, std::chrono::seconds(10), [&] { return ends.count == 1; }));
}

TEST(RealEngine, NothingWakesWhileNothingPlays)
{
    const std::string file = test::make_tone_wav("idle_tone.wav", 0.5, 440, 1.0);
    Engine engine;
    ASSERT_TRUE(engine.init(0));
    // A loaded item that is not playing: its buffer is filled once, then there is nothing to do.
    const AudioHandle loaded = engine.create_stream(file, false);
    ASSERT_NE(loaded, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the first fill finish
    const auto before = test::thread_wakes("qv-");
    ASSERT_GE(before.size(), 4u) << "decode workers and the silent clock run as qv-* threads";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto after = test::thread_wakes("qv-");
    for (const auto& [thread, count] : after) {
        const auto it = before.find(thread);
        EXPECT_LE(count - (it == before.end() ? 0 : it->second), 1) << thread << " woke while nothing played";
    }
    // And it still plays when asked to.
    Ends ends;
    ASSERT_NE(engine.set_sync(loaded, SyncKind::End, on_end, &ends), 0u);
    engine.play(loaded);
    std::unique_lock lock(ends.mutex);
    EXPECT_TRUE(ends.cv.wait_for(lock, std::chrono::seconds(10), [&] { return ends.count == 1; }));
    EXPECT_EQ(engine.underruns(loaded), 0u);
}

TEST(RealEngine, SmallBuffersAreRefilledInTimeWithoutTheController)
{
    // 100 ms of decode-ahead and a 3-second item: the workers must refill the buffer some
    // thirty times, woken by the mixer alone, while the controller only waits.
    const std::string file = test::make_tone_wav("refill_tone.wav", 0.5, 440, 3.0);
    Engine engine;
    ASSERT_TRUE(engine.init(0));
    engine.set_decode_ahead_ms(100);
    const AudioHandle h = engine.create_stream(file, false);
    ASSERT_NE(h, 0u);
    Ends ends;
    ASSERT_NE(engine.set_sync(h, SyncKind::End, on_end, &ends), 0u);
    engine.play(h);
    std::unique_lock lock(ends.mutex);
    ASSERT_TRUE(ends.cv.wait_for(lock, std::chrono::seconds(20), [&] { return ends.count == 1; }));
    EXPECT_EQ(engine.underruns(h), 0u);
    EXPECT_EQ(engine.position_bytes(h), engine.length_bytes(h));
}

}  // namespace
}  // namespace qv
