/*
 * Tests the cue player against a manual engine whose device 2 is a separate cue card. Every file
 * is opened on that card, and the on-air card must never be touched. The fixture builds the
 * engine, the channels and the cue player in that order, and step() advances audio in 50 ms
 * slices, ticking the cue timer only while it runs. Display fields are checked alongside
 * positions, states and mixed samples. The tests cover repeat, ends while the operator presses
 * buttons, seeking, volume, failed opens and teardown. A final test runs a cart on channel 1 with
 * and without a cue and requires identical output, displays and log.
 */
#include "players/cue_player.h"
#include "support/sim_studio.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using qv::AudioHandle;
using qv::CuePlayer;
using qv::EngineConfig;
using qv::PressedButton;
using qv::StreamState;
using qv::test::FakeDialogs;
using qv::test::makeTone;
using qv::test::SimStudio;

constexpr int kCueCard = 2;

EngineConfig engineWithCueCard()
{
    EngineConfig c = SimStudio::manualEngine();
    // The single named manual device becomes device 2, kCueCard.
    c.manual_device_names = {"Cue card"};
    c.manual_capture = true;
    return c;
}

// Largest absolute sample of one side of interleaved stereo frames.
float peak(const std::vector<float> &frames, int side)
{
    float p = 0;
    // Starting at side 0 or 1 and stepping by 2 reads only the left or only the right samples.
    for (std::size_t i = static_cast<std::size_t>(side); i < frames.size(); i += 2)
        p = std::max(p, std::fabs(frames[i]));
    return p;
}

// The cue player alone on a manual engine whose device 2 is the cue card.
class Cue : public ::testing::Test {
protected:
    Cue() : engine(engineWithCueCard()), channels(engine, {})
    {
        // The engine must be initialised before InicializaDevices, and both before the CuePlayer
        // is built with cfg.cue set.
        engine.init(-1, 44100);
        channels.InicializaDevices();
        cfg.cue = kCueCard;
        cue = std::make_unique<CuePlayer>(engine, channels, cfg, dialogs, timer);
    }

    // For example, tone(3.0) writes "cue_3.wav", which is the name the display is checked against.
    QString tone(double seconds) { return makeTone(dir.path(), QStringLiteral("cue_%1.wav").arg(seconds), seconds); }

    void show(const QString &path)
    {
        cue->cueFile = path;
        cue->FormShow();
    }

    // Audio and the cue's timer, 50 ms at a time.
    void step(int ms)
    {
        // Rounds up to whole 50 ms slices: step(75) advances 100 ms. Once the timer stops, the
        // displays stop updating.
        for (int t = 0; t < ms; t += 50) {
            engine.advance(50);
            if (timer.isActive())
                cue->Timer_cueTimer();
        }
    }

    // Position in milliseconds, from the engine's byte position.
    qint64 positionMs() { return engine.bytes_to_ms(cue->stream(), engine.position_bytes(cue->stream())); }
    StreamState state() { return engine.state(cue->stream()); }

    QTemporaryDir dir;
    qv::Engine engine;
    qv::AudioChannels channels;
    qv::AppSettings cfg;
    FakeDialogs dialogs;
    qv::ManualTicker timer;
    std::unique_ptr<CuePlayer> cue;
};

TEST_F(Cue, ShowPlaysTheFileOnTheCueCardOnly)
{
    show(tone(3.0));
    ASSERT_NE(cue->stream(), 0u);
    qv::StreamInfo info;
    ASSERT_TRUE(engine.stream_info(cue->stream(), info));
    EXPECT_EQ(info.device, kCueCard);
    EXPECT_EQ(state(), StreamState::Playing);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(cue->display.file, "cue_3.wav");
    EXPECT_EQ(cue->display.volume, 100);
    EXPECT_EQ(cue->display.pressed, PressedButton::Play);

    step(1000);
    // The tone is 0.5 left and 0.25 right; the limiter leaves material below -1 dBFS alone.
    const std::vector<float> heard = engine.take_mixed(kCueCard);
    EXPECT_NEAR(peak(heard, 0), 0.5, 0.01);
    EXPECT_NEAR(peak(heard, 1), 0.25, 0.01);
    // The on-air card (1) stays silent while the cue plays.
    EXPECT_EQ(peak(engine.take_mixed(1), 0), 0.0f);
    EXPECT_EQ(cue->display.remain, "00:02");
    // After 1 s of a 3 s file: 2 s remain, the position is 33 % (1/3 truncated), and the meters
    // show the 0.5 and 0.25 peaks as 50 and 25.
    EXPECT_EQ(cue->display.position, 33);
    EXPECT_EQ(cue->display.meterLeft, 50);
    EXPECT_EQ(cue->display.meterRight, 25);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Cue, RepeatPlaysFromTheStartAtEveryEnd)
{
    // Repeat is pressed before the file is shown, so it applies from the first end.
    cue->bt_repeat3Click(true);
    show(tone(1.0));
    int restarts = 0;
    qint64 last = 0;
    for (int t = 0; t < 4000; t += 50) {
        step(50);
        ASSERT_EQ(state(), StreamState::Playing) << t;
        const qint64 at = positionMs();
        // A drop in position means playback restarted at the start. Four seconds of a 1 s file
        // must give at least 3 restarts.
        if (at < last)
            ++restarts;
        last = at;
    }
    EXPECT_GE(restarts, 3);
    // Every start replaces its notification: they do not pile up over the repeats.
    EXPECT_EQ(engine.sync_count(), 1u);

    // Released, the file ends at its next end.
    cue->bt_repeat3Click(false);
    // 1200 ms covers the remaining part of the 1 s file, so its end is reached and the stream
    // rests paused at 0.
    step(1200);
    EXPECT_EQ(state(), StreamState::Paused);
    EXPECT_EQ(positionMs(), 0);
}

TEST_F(Cue, WithoutRepeatTheEndRewindsAndPlayStartsAgain)
{
    show(tone(3.0));
    // 3200 ms runs past the 3 s end: the stream is paused, rewound to 0, and the displays are
    // zeroed.
    step(3200);
    EXPECT_EQ(state(), StreamState::Paused);
    EXPECT_EQ(positionMs(), 0);
    EXPECT_EQ(cue->display.remain, "00:00");
    EXPECT_EQ(cue->display.position, 0);
    EXPECT_EQ(cue->display.meterLeft, 0);
    step(500);
    EXPECT_EQ(positionMs(), 0); // it waits

    cue->bt_play3Click();
    step(1000);
    EXPECT_EQ(state(), StreamState::Playing);
    EXPECT_EQ(positionMs(), 1000);
    EXPECT_NEAR(peak(engine.take_mixed(kCueCard), 0), 0.5, 0.01);

    // Stop on a stream that ended and was paused at its start still rewinds and shows the length.
    step(2500);
    ASSERT_EQ(cue->display.remain, "00:00");
    cue->bt_stop3Click();
    EXPECT_EQ(cue->display.remain, "00:03");
    EXPECT_EQ(cue->display.pressed, PressedButton::Stop);
    EXPECT_EQ(positionMs(), 0);
    EXPECT_EQ(state(), StreamState::Paused);
}

TEST_F(Cue, AnEndIsHandledWhateverTheOperatorDidBeforeTheTick)
{
    // The end is heard inside advance(); before the tick comes the operator presses a button.
    using Press = void (CuePlayer::*)();
    const std::pair<const char *, Press> presses[] = {
        {"pause", &CuePlayer::bt_pause3Click},
        {"stop", &CuePlayer::bt_stop3Click},
        {"play", &CuePlayer::bt_play3Click},
    };
    for (const auto &[name, press] : presses) {
        SCOPED_TRACE(name);
        show(tone(1.0));
        // step(950) plus advance(100) passes the 1 s end, but no tick follows. fimplay_cue is left
        // set for the tick to handle after the button press.
        step(950);
        engine.advance(100); // the end, without a tick
        ASSERT_TRUE(channels.fimplay_cue);
        (cue.get()->*press)();
        step(100);
        EXPECT_EQ(state(), StreamState::Paused);
        EXPECT_EQ(positionMs(), 0);
        EXPECT_EQ(cue->display.remain, "00:00");
        EXPECT_FALSE(channels.fimplay_cue);
    }
}

TEST_F(Cue, ManyResumesStillEndTheFile)
{
    show(tone(2.0));
    // Twelve pause and resume pairs with 100 ms between them play 1.2 s of the 2 s file.
    for (int i = 0; i < 12; ++i) {
        cue->bt_pause3Click();
        ASSERT_EQ(state(), StreamState::Paused);
        cue->bt_pause3Click();
        ASSERT_EQ(state(), StreamState::Playing);
        EXPECT_EQ(cue->display.pressed, PressedButton::Play);
        step(100);
    }
    EXPECT_EQ(engine.sync_count(), 1u);
    // 1.2 s + 1 s passes the 2 s end despite the many resumes.
    step(1000);
    EXPECT_EQ(state(), StreamState::Paused);
    EXPECT_EQ(cue->display.remain, "00:00");
}

TEST_F(Cue, PausedDisplaysStandStill)
{
    show(tone(10.0));
    step(2000);
    cue->bt_pause3Click();
    EXPECT_EQ(cue->display.pressed, PressedButton::Pause);
    const QString remain = cue->display.remain;
    step(1000);
    // While paused, the position holds at 2000 ms and remain does not change.
    EXPECT_EQ(positionMs(), 2000);
    EXPECT_EQ(cue->display.remain, remain);
}

TEST_F(Cue, BackwardAndForward)
{
    show(tone(10.0));
    step(3200);
    // Back moves 5 s and stops at 0: 3200 ms goes to 0, and later 6000 ms goes to 1000 ms.
    cue->bt_back3Click();
    EXPECT_EQ(positionMs(), 0);
    EXPECT_EQ(cue->display.pressed, PressedButton::Play);
    step(6000);
    cue->bt_back3Click();
    EXPECT_EQ(positionMs(), 1000);

    // A paused stream moves and stays paused.
    cue->bt_pause3Click();
    // Forward moves 5 s, from 1000 ms to 6000 ms, and a paused stream stays paused.
    cue->bt_step3Click();
    EXPECT_EQ(positionMs(), 6000);
    EXPECT_EQ(state(), StreamState::Paused);
    cue->bt_pause3Click();

    // Forward is not bounded: past the end the file ends.
    cue->bt_step3Click();
    EXPECT_GE(positionMs(), 10000);
    step(150);
    EXPECT_EQ(state(), StreamState::Paused);
    EXPECT_EQ(positionMs(), 0);
    EXPECT_EQ(cue->display.remain, "00:00");
}

TEST_F(Cue, PositionBarClick)
{
    show(tone(10.0));
    step(3000);
    // A click at x of width maps to x/width of the length: 100 of 200 on 10 s gives 5000 ms.
    cue->pbPosition3MouseDown(100, 200);
    EXPECT_EQ(positionMs(), 5000);
    step(100);
    EXPECT_EQ(cue->display.position, 51);
    // 100 ms later the position is 5100 ms, shown as 51 %, and the 4.9 s left is shown as "00:05".
    EXPECT_EQ(cue->display.remain, "00:05");
    cue->pbPosition3MouseDown(0, 200);
    EXPECT_EQ(positionMs(), 0);

    cue->bt_pause3Click();
    cue->pbPosition3MouseDown(50, 200);
    EXPECT_EQ(positionMs(), 2500);
    EXPECT_EQ(state(), StreamState::Paused);

    // A very short file: 0.02 s a pixel at least, and a click beyond its length ends it.
    cue->FormClose();
    show(tone(0.1));
    // 0.1 s over 200 px would be 0.5 ms a pixel, so the 20 ms floor applies: 3 px gives 60 ms.
    // Then 10 px gives 200 ms, past the end.
    cue->pbPosition3MouseDown(3, 200);
    EXPECT_EQ(positionMs(), 60);
    cue->pbPosition3MouseDown(10, 200);
    step(150);
    EXPECT_EQ(state(), StreamState::Paused);
    EXPECT_EQ(cue->display.remain, "00:00");
}

TEST_F(Cue, VolumeFollowsTheSlider)
{
    show(tone(10.0));
    // Slider 57 sets the stream volume to 0.57.
    cue->trackVolume_cueChange(57);
    float v = 0;
    ASSERT_TRUE(engine.volume(cue->stream(), v));
    EXPECT_FLOAT_EQ(v, 0.57f);
    step(100);
    // Reading 0.57 back gives 56, so the heard left peak is about 0.5 × 0.56.
    EXPECT_EQ(cue->display.volume, 56); // read back truncated
    step(1000);
    EXPECT_NEAR(peak(engine.take_mixed(kCueCard), 0), 0.5 * 0.56, 0.01);
}

TEST_F(Cue, FilesThatCannotPlayAreReportedAndNothingIsLoaded)
{
    struct Case {
        const char *name;
        int device;
        QString file;
        QString message;
    };
    const QString missing = dir.path() + "/none.mp3";
    const QString good = tone(1.0);
    const Case cases[] = {
        {"missing file", kCueCard, missing, "Error opening file: " + missing},
        {"no such cue device", 7, good, "The cue output device 7 is not available: " + good},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        cfg.cue = c.device;
        // Device 1 is made current, so a wrong fallback to the on-air card would show up in
        // stream_count.
        engine.set_device(1); // an on-air card is current
        show(c.file);
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(cue->stream(), 0u);
        EXPECT_EQ(engine.stream_count(), 0u); // nothing opened on the current card either
        // With no stream loaded, every control and tick must leave the engine untouched.
        cue->bt_play3Click();
        cue->bt_pause3Click();
        cue->bt_stop3Click();
        cue->bt_step3Click();
        cue->pbPosition3MouseDown(50, 200);
        step(200);
        EXPECT_EQ(engine.stream_count(), 0u);
        EXPECT_EQ(cue->display.remain, "00:00");
    }
}

TEST_F(Cue, CloseFreesTheStreamAndTheEndReleasesTheCueCard)
{
    show(tone(10.0));
    step(500);
    // FormClose frees the stream and stops the timer.
    cue->FormClose();
    EXPECT_EQ(cue->stream(), 0u);
    EXPECT_EQ(engine.stream_count(), 0u);
    EXPECT_FALSE(timer.isActive());

    show(tone(10.0));
    // FormDestroy releases the cue card but leaves the on-air card (1) initialised. After that,
    // FormShow opens nothing.
    cue->FormDestroy();
    qv::DeviceInfo info;
    ASSERT_TRUE(engine.device_info(kCueCard, info));
    EXPECT_FALSE(info.initialised);
    ASSERT_TRUE(engine.device_info(1, info));
    EXPECT_TRUE(info.initialised);
    EXPECT_EQ(engine.stream_count(), 0u);
    // Afterwards it leaves the engine alone.
    show(tone(10.0));
    EXPECT_EQ(engine.stream_count(), 0u);
}

// The on-air side must not notice the cue: a cart on channel 1 with and without a cue file
// playing on its own card gives the same sound, displays and log line.
TEST(CueBesideTheAir, ChannelOneIsUntouched)
{
    struct Run {
        std::vector<float> air;
        QStringList displays;
        QStringList log;
        float cuePeak = 0;
    };
    // One 5 s run with cart 1 on channel 1. When withCue is true, a 2.5 s cue tone at 0.3 plays on
    // the cue card, and at 1000 ms the operator uses back, volume and a position click on it. Each
    // 50 ms the player 1 display is recorded.
    auto run = [](bool withCue) {
        SimStudio s(engineWithCueCard());
        s.cfg.cue = kCueCard;
        s.cfg.rec_log = "1";
        s.putTone(1, 4.0, -1, 0.5, 0.25);
        qv::ManualTicker cueTimer;
        CuePlayer cue(s.engine, s.channels, s.cfg, s.dialogs, cueTimer);
        Run r;
        s.p1->AudioOpenPlay(1);
        if (withCue) {
            cue.cueFile = makeTone(s.dir.path(), "cue.wav", 2.5, 0.3, 0.3);
            cue.FormShow();
        }
        for (int t = 0; t < 5000; t += 50) {
            s.step(50);
            if (cueTimer.isActive())
                cue.Timer_cueTimer();
            if (t == 1000 && withCue) {
                cue.bt_back3Click();
                cue.trackVolume_cueChange(80);
                cue.pbPosition3MouseDown(30, 200);
            }
            const qv::PlayerDisplay &d = s.p1->display;
            r.displays << QStringLiteral("%1 %2 %3 %4 %5 %6")
                              .arg(d.elapsed, d.remain)
                              .arg(d.position)
                              .arg(d.meterLeft)
                              .arg(d.meterRight)
                              .arg(d.volume);
        }
        r.air = s.engine.take_mixed(1);
        r.cuePeak = peak(s.engine.take_mixed(kCueCard), 0);
        for (QString line : s.log)
            r.log << line.replace(s.dir.path(), "<folder>");
        EXPECT_TRUE(s.dialogs.messages.isEmpty());
        return r;
    };
    const Run without = run(false);
    const Run with = run(true);
    EXPECT_NEAR(with.cuePeak, 0.3, 0.01);
    EXPECT_EQ(without.cuePeak, 0.0f);
    ASSERT_FALSE(without.air.empty());
    EXPECT_NEAR(peak(without.air, 0), 0.5, 0.01);
    // The on-air samples must be equal sample for sample, not merely close.
    EXPECT_TRUE(with.air == without.air);
    EXPECT_EQ(with.displays, without.displays);
    ASSERT_EQ(without.log.size(), 1);
    EXPECT_EQ(with.log, without.log);
}

} // namespace
