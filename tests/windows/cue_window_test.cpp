/*
 * Checks Tfm_cue, the window that plays one file for cueing on the cue card. The fixture builds a
 * manual engine with one named device, sets up the channels, stores the cue card in cfg and
 * creates the window over a placed main window before any test runs. step moves audio time on and,
 * while the window's timer runs, calls the player's timer handler by hand, so labels, bars and
 * positions change only when a test steps. Controls are found by object name, so renaming one
 * breaks these tests.
 */
#include "windows/cue_window.h"

#include "controls/level_bar.h"
#include "players/position_bar.h"
#include "support/fake_dialogs.h"
#include "support/tone_files.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using qv::StreamState;

// Cue card number, stored in cfg before the window is built so the window can take it.
constexpr int kCueCard = 2;

class CueWindow : public ::testing::Test {
protected:
    CueWindow()
        : engine(qv::EngineConfig{.manual = true, .manual_device_names = {"Cue card"}}), channels(engine, {})
    {
        // The engine is initialised before the channels read their devices.
        engine.init(-1, 44100);
        channels.InicializaDevices();
        cfg.cue = kCueCard;
        mainWindow.setGeometry(100, 80, 1000, 700);
        // The main window is the parent, so showFile can centre the cue window on it.
        w = std::make_unique<qv::Tfm_cue>(engine, channels, cfg, dialogs, &mainWindow);
    }

    QString tone(const QString &name, double seconds) { return qv::test::makeTone(dir.path(), name, seconds); }

    // Audio and the window's tick in simulated time, 50 ms at a time.
    void step(int ms)
    {
        // Each slice is 50 ms, the timer's interval; a count that is not a multiple of 50 rounds
        // up, so step(120) runs three slices, 150 ms.
        for (int t = 0; t < ms; t += 50) {
            engine.advance(50);
            // The handler runs only while the timer is active, as it would from the real timer, so
            // a closed window is not ticked.
            if (w->Timer_cue->isActive())
                w->player().Timer_cueTimer();
        }
    }

    template <class T> T *child(const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT: a missing control fails the test but returns null, so a
        // caller that dereferences it should check it first.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    qv::AudioHandle stream() { return w->player().stream(); }
    // Position in milliseconds, converted from the stream's byte position.
    qint64 positionMs() { return engine.bytes_to_ms(stream(), engine.position_bytes(stream())); }

    QTemporaryDir dir;
    qv::Engine engine;
    qv::AudioChannels channels;
    qv::AppSettings cfg;
    qv::test::FakeDialogs dialogs;
    QWidget mainWindow;
    std::unique_ptr<qv::Tfm_cue> w;
};

TEST_F(CueWindow, WindowAndControls)
{
    EXPECT_EQ(w->objectName(), "fm_cue");
    EXPECT_EQ(w->windowTitle(), "Quelvora - cue");
    EXPECT_EQ(w->minimumSize(), QSize(379, 172));
    // Above the main window only, not above other programs or the boxes the program opens.
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_EQ(w->Timer_cue->interval(), 50);

    const std::pair<const char *, const char *> buttons[] = {
        {"bt_play3", "play"},     {"bt_pause3", "pause"},  {"bt_stop3", "stop"},
        {"bt_back3", "backward"}, {"bt_step3", "forward"}, {"bt_repeat3", "repeat"},
    };
    for (const auto &[name, hint] : buttons) {
        const QToolButton *b = child<QToolButton>(name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), hint) << name;
        // Each button can be reached with the Tab key.
        EXPECT_NE(b->focusPolicy() & Qt::TabFocus, 0) << name;
    }
    EXPECT_TRUE(child<QToolButton>("bt_repeat3")->isCheckable());
    EXPECT_TRUE(child<QLabel>("lblfile3")->wordWrap());
    child<QLabel>("lblPosition3");
    const qv::PositionBar *bar = child<qv::PositionBar>("pbPosition3");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->toolTip(), QString::fromUtf8("click para avançar ou retroceder a reprodução do áudio."));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    child<qv::LevelBar>("VrIndicator31");
    child<qv::LevelBar>("VrIndicator32");
    const QSlider *volume = child<QSlider>("trackVolume_cue");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->orientation(), Qt::Vertical);
    EXPECT_EQ(volume->minimum(), 0);
    EXPECT_EQ(volume->maximum(), 100);

    // A screen reader names every control.
    for (QWidget *c : w->findChildren<QWidget *>())
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
}

TEST_F(CueWindow, AFileHandedOverWhileAnotherPlaysReplacesIt)
{
    w->showFile(tone("first.wav", 10.0));
    ASSERT_TRUE(w->isVisible());
    // Centred on the main window, give or take the frame the platform adds.
    EXPECT_LE((w->geometry().center() - mainWindow.geometry().center()).manhattanLength(), 8);
    const qv::AudioHandle first = stream();
    ASSERT_NE(first, 0u);
    step(1000);
    EXPECT_EQ(child<QLabel>("lblfile3")->text(), "first.wav");
    // One second into a 10 s tone the label shows 00:09, the time left, and the bar 10 percent.
    EXPECT_EQ(child<QLabel>("lblPosition3")->text(), "00:09");
    EXPECT_EQ(child<qv::PositionBar>("pbPosition3")->value(), 10);
    EXPECT_EQ(child<qv::LevelBar>("VrIndicator31")->position(), 50);
    EXPECT_EQ(child<qv::LevelBar>("VrIndicator32")->position(), 25);

    w->showFile(tone("second.wav", 4.0));
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(stream(), first);
    qv::StreamInfo info;
    // stream_info fails for a handle once it is freed.
    EXPECT_FALSE(engine.stream_info(first, info)); // freed
    EXPECT_EQ(engine.stream_count(), 1u);
    EXPECT_EQ(engine.state(stream()), StreamState::Playing);
    // The new file starts from the beginning.
    EXPECT_EQ(positionMs(), 0);
    EXPECT_EQ(child<QLabel>("lblfile3")->text(), "second.wav");
    EXPECT_EQ(child<QLabel>("lblfile3")->accessibleName(), "Cue file second.wav");

    // An empty path only closes the window.
    w->showFile(QString());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(engine.stream_count(), 0u);
    EXPECT_FALSE(w->Timer_cue->isActive());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(CueWindow, ClosingFreesTheStream)
{
    w->showFile(tone("first.wav", 10.0));
    step(200);
    // Closing frees the stream and stops the timer, as well as hiding the window.
    w->close();
    EXPECT_EQ(stream(), 0u);
    EXPECT_EQ(engine.stream_count(), 0u);
    EXPECT_FALSE(w->Timer_cue->isActive());
}

TEST_F(CueWindow, ControlsDriveThePlayer)
{
    w->showFile(tone("first.wav", 10.0));
    step(1000);
    auto *play = child<QToolButton>("bt_play3");
    auto *pause = child<QToolButton>("bt_pause3");
    auto *stop = child<QToolButton>("bt_stop3");
    EXPECT_TRUE(play->isChecked());

    pause->click();
    EXPECT_EQ(engine.state(stream()), StreamState::Paused);
    EXPECT_TRUE(pause->isChecked());
    EXPECT_FALSE(play->isChecked());
    pause->click();
    EXPECT_EQ(engine.state(stream()), StreamState::Playing);
    EXPECT_TRUE(play->isChecked());

    // Forward moves 5 s, from 1000 to 6000 ms; back then moves 5 s, to 1000.
    child<QToolButton>("bt_step3")->click();
    EXPECT_EQ(positionMs(), 6000);
    child<QToolButton>("bt_back3")->click();
    EXPECT_EQ(positionMs(), 1000);

    auto *bar = child<qv::PositionBar>("pbPosition3");
    const QPointF at(bar->width() / 2, bar->height() / 2);
    // A press at the bar's middle seeks half-way through the 10 s tone; the tolerance is what one
    // pixel is worth, 10000 ms divided by the bar's width.
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    EXPECT_NEAR(positionMs(), 5000, 10000.0 / bar->width());

    // Slider 40 of 100 sets the stream volume to 0.4.
    child<QSlider>("trackVolume_cue")->setValue(40);
    float v = 0;
    ASSERT_TRUE(engine.volume(stream(), v));
    EXPECT_FLOAT_EQ(v, 0.4f);

    child<QToolButton>("bt_repeat3")->click();
    EXPECT_TRUE(w->player().loop_cue);

    stop->click();
    EXPECT_TRUE(stop->isChecked());
    EXPECT_FALSE(play->isChecked());
    // Stop returns to the start, so the label shows the full 00:10 left and the bar is empty.
    EXPECT_EQ(positionMs(), 0);
    EXPECT_EQ(child<QLabel>("lblPosition3")->text(), "00:10");
    EXPECT_EQ(child<qv::PositionBar>("pbPosition3")->value(), 0);

    play->click();
    // Play after stop starts from 0, so 500 ms later the position is 500.
    step(500);
    EXPECT_EQ(engine.state(stream()), StreamState::Playing);
    EXPECT_EQ(positionMs(), 500);
}

// The window with a file loaded, at its smallest: the bar is white where it has not filled.
// QUELVORA_CUE_PNG names a file to keep the picture in, for a look by eye.
TEST_F(CueWindow, RendersWithAFileLoaded)
{
    w->resize(w->minimumSize());
    w->showFile(tone("Station ID - morning show with a long title.wav", 10.0));
    step(3000);
    const QImage image = w->grab().toImage();
    ASSERT_FALSE(image.isNull());
    if (const QByteArray out = qgetenv("QUELVORA_CUE_PNG"); !out.isEmpty())
        image.save(QString::fromLocal8Bit(out));
    auto *bar = child<qv::PositionBar>("pbPosition3");
    // Three seconds of a 10 s tone fill the bar to 30.
    EXPECT_EQ(bar->value(), 30);
    const int y = bar->geometry().center().y();
    // Three quarters along lies past the 30 percent fill, one tenth along inside it.
    const QPoint emptyPart(bar->geometry().left() + bar->width() * 3 / 4, y);
    const QPoint filledPart(bar->geometry().left() + bar->width() / 10, y);
    // Points are scaled by the device pixel ratio so the check also holds on high-density screens.
    EXPECT_EQ(image.pixelColor(emptyPart * image.devicePixelRatio()), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(filledPart * image.devicePixelRatio()), QColor(Qt::white));
}

} // namespace
