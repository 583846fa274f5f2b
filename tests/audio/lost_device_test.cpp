// A sound card that vanishes and comes back, on a manual engine (simulated time): streams
// keep their positions, are taken over by "Default" or held, never end because of the loss,
// and go back when the card returns.
#include <gtest/gtest.h>

#include "audio/engine.h"
#include "media_fixture.h"

namespace qv {
namespace {

using test::count_sync;
using test::make_tone_wav;

constexpr std::int64_t kBytesPerSecond = 44100 * 4;

class LostDevice : public ::testing::Test {
protected:
    LostDevice() : engine(test::manual_config({"Card A"}))
    {
        EXPECT_TRUE(engine.init(1));
        EXPECT_TRUE(engine.init(2));
    }
    AudioHandle open_on(int device, const std::string& path)
    {
        EXPECT_FALSE(path.empty()) << "ffmpeg could not generate the test file";
        EXPECT_TRUE(engine.set_device(device));
        const AudioHandle h = engine.create_stream(path, false);
        EXPECT_NE(h, 0u) << audio_error_name(engine.last_error());
        return h;
    }
    StreamInfo info(AudioHandle h)
    {
        StreamInfo i;
        EXPECT_TRUE(engine.stream_info(h, i));
        return i;
    }
    // The events since the last call, as "Lost 2", "Moved 2->1 x2", "Returned 2".
    std::vector<std::string> events()
    {
        std::vector<std::string> out;
        for (const DeviceEvent& e : engine.take_device_events()) {
            switch (e.kind) {
            case DeviceEventKind::Lost:
                out.push_back("Lost " + std::to_string(e.device) + " " + e.name);
                break;
            case DeviceEventKind::Returned:
                out.push_back("Returned " + std::to_string(e.device) + " " + e.name);
                break;
            case DeviceEventKind::Moved:
                out.push_back("Moved " + std::to_string(e.device) + "->" + std::to_string(e.output) + " x" +
                              std::to_string(e.streams));
                break;
            }
        }
        return out;
    }
    using Events = std::vector<std::string>;

    Engine engine;
};

TEST_F(LostDevice, StreamsMoveToDefaultAndBackKeepingTheirPositions)
{
    const std::string three = make_tone_wav("lost_three.wav", 0.5, 440, 3.0);
    const AudioHandle a = open_on(2, three);
    const AudioHandle loaded = open_on(2, three);  // a cart loaded, not playing
    std::atomic<int> ends{0};
    ASSERT_NE(engine.set_sync(a, SyncKind::End, count_sync, &ends), 0u);
    engine.play(a);
    engine.advance(1000);
    ASSERT_EQ(engine.position_bytes(a), kBytesPerSecond);

    engine.simulate_device_loss(2);
    engine.advance(500);  // nothing of the card is mixed from the moment it is gone
    EXPECT_EQ(events(), (Events{"Lost 2 Card A", "Moved 2->1 x2"}));
    EXPECT_TRUE(engine.device_lost(2));
    EXPECT_FALSE(engine.device_lost(1));
    EXPECT_EQ(engine.position_bytes(a), kBytesPerSecond);
    EXPECT_EQ(engine.state(a), StreamState::Playing);
    EXPECT_EQ(info(a).device, 2);
    EXPECT_EQ(info(a).output, 1);
    EXPECT_FALSE(info(a).held);
    DeviceInfo card;
    ASSERT_TRUE(engine.device_info(2, card));
    EXPECT_FALSE(card.enabled);

    // A stream that must stay on its card (pre-listening) is held there, not played on Default.
    ASSERT_TRUE(engine.set_device(2));
    const AudioHandle cue = engine.create_stream(three, false, true);
    ASSERT_NE(cue, 0u);
    EXPECT_EQ(info(cue).output, 2);
    EXPECT_TRUE(info(cue).held);
    engine.play(cue);

    const std::uint64_t default_frames = engine.device_frames(1);
    engine.advance(500);  // plays on Default
    EXPECT_EQ(engine.position_bytes(cue), 0);
    EXPECT_EQ(engine.position_bytes(a), kBytesPerSecond * 3 / 2);
    EXPECT_EQ(engine.device_frames(1) - default_frames, 44100u / 2);
    // A stream opened on the lost card goes where its streams went.
    const AudioHandle late = open_on(2, three);
    EXPECT_EQ(info(late).output, 1);

    engine.simulate_device_return(2);
    engine.advance(500);
    EXPECT_EQ(events(), (Events{"Returned 2 Card A", "Moved 2->2 x3"}));
    EXPECT_FALSE(info(cue).held);
    EXPECT_FALSE(engine.device_lost(2));
    EXPECT_EQ(engine.position_bytes(a), kBytesPerSecond * 2);
    const std::uint64_t card_frames = engine.device_frames(2);
    engine.advance(500);
    EXPECT_EQ(engine.device_frames(2) - card_frames, 44100u / 2);
    EXPECT_EQ(engine.position_bytes(a), kBytesPerSecond * 5 / 2);
    EXPECT_EQ(info(a).output, 2);
    EXPECT_EQ(info(late).output, 2);

    EXPECT_EQ(ends.load(), 0);
    engine.advance(500);
    EXPECT_EQ(ends.load(), 1);  // the end comes after exactly three seconds of playing
    EXPECT_EQ(engine.state(a), StreamState::Stopped);
    EXPECT_EQ(engine.state(loaded), StreamState::Stopped);  // created stopped, never played
    EXPECT_EQ(engine.position_bytes(loaded), 0);
}

TEST_F(LostDevice, StreamsAreHeldWhenNothingCanTakeThemOver)
{
    // "Default" itself is lost: its own streams and those of a card lost after it are held.
    const std::string one = make_tone_wav("lost_one.wav", 0.5, 440, 1.0);
    const AudioHandle d = open_on(1, one);
    const AudioHandle c = open_on(2, one);
    std::atomic<int> ends{0}, slides{0};
    for (AudioHandle h : {d, c}) {
        ASSERT_NE(engine.set_sync(h, SyncKind::End, count_sync, &ends), 0u);
        engine.play(h);
    }
    ASSERT_NE(engine.set_sync(d, SyncKind::SlideEnd, count_sync, &slides), 0u);
    engine.slide_volume(d, 0.0f, 1000);  // a fade that outlasts the loss
    engine.advance(500);
    engine.simulate_device_loss(1);
    engine.advance(100);
    engine.simulate_device_loss(2);
    engine.advance(100);
    EXPECT_EQ(events(), (Events{"Lost 1 Default", "Lost 2 Card A"}));

    engine.advance(5000);  // far beyond the items' length
    for (AudioHandle h : {d, c}) {
        EXPECT_EQ(engine.state(h), StreamState::Playing);
        EXPECT_EQ(engine.level(h), 0u);
        EXPECT_TRUE(info(h).held);
    }
    EXPECT_EQ(engine.position_bytes(d), kBytesPerSecond * 5 / 10);
    EXPECT_EQ(engine.position_bytes(c), kBytesPerSecond * 6 / 10);  // the card played on 100 ms longer
    EXPECT_EQ(info(c).output, 2);
    EXPECT_EQ(ends.load(), 0);
    EXPECT_EQ(slides.load(), 0);
    float v = 0.0f;
    ASSERT_TRUE(engine.volume(d, v));
    EXPECT_NEAR(v, 0.5f, 0.01f);  // the fade waits too

    // Pausing a held item works as ever and survives the return.
    engine.pause(c);
    engine.simulate_device_return(1);
    engine.advance(100);
    EXPECT_EQ(events(), (Events{"Returned 1 Default", "Moved 2->1 x1"}));
    EXPECT_EQ(info(c).output, 1);
    EXPECT_FALSE(info(c).held);
    engine.advance(499);
    EXPECT_EQ(ends.load(), 0);
    engine.advance(1);
    EXPECT_EQ(ends.load(), 1);  // d: 0.5 s before the loss + 0.5 s after
    EXPECT_EQ(slides.load(), 1);  // its fade ended with it
    EXPECT_EQ(engine.state(c), StreamState::Paused);
    EXPECT_EQ(engine.position_bytes(c), kBytesPerSecond * 6 / 10);

    engine.simulate_device_return(2);
    engine.advance(100);
    EXPECT_EQ(events(), (Events{"Returned 2 Card A", "Moved 2->2 x1"}));
    engine.play(c);
    engine.advance(399);
    EXPECT_EQ(ends.load(), 1);
    engine.advance(1);
    EXPECT_EQ(ends.load(), 2);
}

TEST_F(LostDevice, FreeingALostCardFreesItsStreamsWhereverTheyPlay)
{
    const std::string one = make_tone_wav("lost_one.wav", 0.5, 440, 1.0);
    const AudioHandle a = open_on(2, one);
    const AudioHandle home = open_on(1, one);
    engine.play(a);
    engine.simulate_device_loss(2);
    engine.advance(100);
    ASSERT_EQ(info(a).output, 1);
    ASSERT_TRUE(engine.set_device(2));
    ASSERT_TRUE(engine.free_device());
    EXPECT_EQ(engine.length_bytes(a), -1);
    EXPECT_EQ(engine.last_error(), AudioError::BadHandle);
    EXPECT_GT(engine.length_bytes(home), 0);
    EXPECT_EQ(engine.stream_count(), 1u);
    EXPECT_FALSE(engine.device_lost(2));

    EXPECT_FALSE(engine.simulate_device_loss(0)) << "\"No sound\" cannot vanish";
}

}  // namespace
}  // namespace qv
