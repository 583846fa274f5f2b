// MIDI pads as a way in: bindings read and written, messages read, pads pressed and lit.
// The last test plays a controller through real MIDI ports on a JACK server of its own.
#include "remote/midi_remote.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <rtmidi/RtMidi.h>

#include <gtest/gtest.h>

#include <mutex>
#include <unistd.h>

namespace qv {
namespace {

// Each text must parse or fail as listed, and a failure must explain itself in why. Per the cases,
// the kind is read in any case and extra spaces are ignored. Channels run 1 to 16, numbers 0 to
// 127, and cart 25 is refused. A second number after the cart is its page.
TEST(MidiMap, BindingsReadAndWriteAsTheSettingsKeepThem)
{
    const struct {
        const char *text;
        bool ok;
        MidiTrigger trigger;
        RemoteCommand command;
    } cases[] = {
        {"note 1 36 cart/fire 5", true, {MidiKind::Note, 1, 36}, {RemoteAction::FireCart, 5, 0, false}},
        {"  CC 16 127   auto 1 ", true, {MidiKind::Control, 16, 127}, {RemoteAction::SetAuto, 0, 0, true}},
        {"note 10 0 jingle/fire 18", true, {MidiKind::Note, 10, 0}, {RemoteAction::FireJingle, 18, 0, false}},
        {"note 1 40 stopall", true, {MidiKind::Note, 1, 40}, {RemoteAction::StopAll, 0, 0, false}},
        {"note 1 41 cart/fire 3 2", true, {MidiKind::Note, 1, 41}, {RemoteAction::FireCart, 3, 2, false}},
        {"note 0 36 cart/fire 5", false, {}, {}},
        {"note 17 36 cart/fire 5", false, {}, {}},
        {"note 1 128 cart/fire 5", false, {}, {}},
        {"pitch 1 36 cart/fire 5", false, {}, {}},
        {"note 1 36 cart/fire 25", false, {}, {}},
        {"note 1 36 cart/fire x", false, {}, {}},
        {"note 1 36 /quelvora/stopall", false, {}, {}},
        {"note 1 36", false, {}, {}},
        {"", false, {}, {}},
    };
    for (const auto &c : cases) {
        QString why;
        const auto b = parseMidiBinding(QString::fromLatin1(c.text), &why);
        ASSERT_EQ(b.has_value(), c.ok) << c.text << ": " << why.toStdString();
        if (!b) {
            EXPECT_FALSE(why.isEmpty()) << c.text;
            continue;
        }
        // Each success must also survive being written back with midiBindingText and read again.
        EXPECT_EQ(b->trigger, c.trigger) << c.text;
        EXPECT_EQ(b->command, c.command) << c.text;
        // Only the command is compared after the round trip; the trigger was already checked two
        // lines above.
        EXPECT_EQ(parseMidiBinding(midiBindingText(*b))->command, c.command) << "written back: " << c.text;
    }
    // Writing back squeezes runs of spaces to one and keeps the lower-case kind as given.
    EXPECT_EQ(midiBindingText(*parseMidiBinding("cc  2 7  page   3")), "cc 2 7 page 3");
}

// Per the cases, note-on with velocity 0 and note-off both count as releases. A control at 127 is
// a press and at 63 a release. The channel is the status byte's low nibble plus one, so 0x9F gives
// 16 and 0xB3 gives 4. Short, malformed or other messages give nothing.
TEST(MidiMap, MessagesArePressesReleasesOrNothing)
{
    using B = std::vector<unsigned char>;
    const struct {
        B bytes;
        std::optional<MidiPress> expected;
    } cases[] = {
        {{0x90, 36, 100}, MidiPress{{MidiKind::Note, 1, 36}, true}},
        {{0x9F, 0, 1}, MidiPress{{MidiKind::Note, 16, 0}, true}},
        {{0x90, 36, 0}, MidiPress{{MidiKind::Note, 1, 36}, false}},
        {{0x80, 36, 64}, MidiPress{{MidiKind::Note, 1, 36}, false}},
        {{0xB3, 20, 127}, MidiPress{{MidiKind::Control, 4, 20}, true}},
        {{0xB3, 20, 63}, MidiPress{{MidiKind::Control, 4, 20}, false}},
        {{0xE0, 0, 64}, std::nullopt},  // pitch bend
        {{0xF8}, std::nullopt},         // clock
        {{0x90, 36}, std::nullopt},     // cut short
        {{0x90, 0x80, 1}, std::nullopt}, // a status byte where data belongs
        {{}, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto p = readMidiMessage(c.bytes);
        ASSERT_EQ(p.has_value(), c.expected.has_value());
        if (p) {
            EXPECT_EQ(p->trigger, c.expected->trigger);
            EXPECT_EQ(p->pressed, c.expected->pressed);
        }
    }
    // padMessage builds the outgoing triple. For note 36 on channel 2 the status is 0x91, and a
    // control value of 300 is held at 127.
    EXPECT_EQ(padMessage({MidiKind::Note, 2, 36}, kPadOnAir), (B{0x91, 36, 127}));
    EXPECT_EQ(padMessage({MidiKind::Control, 16, 7}, 300), (B{0xBF, 7, 127}));
}

TEST(MidiRemote, APadDoesItsActionOnPressOnlyAndLearningTakesThePadInstead)
{
    MidiRemote midi;
    QList<RemoteCommand> done;
    QStringList reports;
    // Records every command; only CueCart is refused, with text, so the report path can be
    // checked.
    midi.execute = [&](const RemoteCommand &c) {
        done << c;
        return c.action == RemoteAction::CueCart ? QStringLiteral("Cart %1 is empty").arg(c.n) : QString();
    };
    midi.report = [&](const QString &t) { reports << t; };
    MidiSettings s; // no input: no port is opened, the bindings still map
    for (const char *line : {"note 1 36 cart/fire 5", "cc 1 20 auto 1", "note 1 37 cart/cue 2"})
        s.bindings << *parseMidiBinding(QString::fromLatin1(line));
    // With no input named, start still succeeds. received() is then fed by hand, as the port would
    // feed it.
    ASSERT_TRUE(midi.start(s));
    midi.received({0x90, 36, 100});
    midi.received({0x80, 36, 0});
    midi.received({0x90, 36, 0});
    midi.received({0x91, 36, 100}); // another channel: nothing bound
    midi.received({0xB0, 20, 127});
    midi.received({0xB0, 20, 0});
    // Of six messages only the note-on 36 and the control at 127 act. The releases and the unbound
    // channel do nothing.
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done[0], (RemoteCommand{RemoteAction::FireCart, 5, 0, false}));
    EXPECT_EQ(done[1], (RemoteCommand{RemoteAction::SetAuto, 0, 0, true}));
    midi.received({0x90, 37, 90});
    // The cue's refusal is reported once, carrying both the binding's trigger text and execute's
    // message.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("note 1 37") && reports[0].contains("empty")) << reports[0].toStdString();

    std::optional<MidiTrigger> learned;
    done.clear();
    // While learning, the next press goes to the callback instead of running its binding.
    midi.learn([&](const MidiTrigger &t) { learned = t; });
    midi.received({0x80, 50, 0}); // a release is not a choice
    EXPECT_FALSE(learned);
    midi.received({0x90, 36, 100});
    ASSERT_TRUE(learned);
    EXPECT_EQ(*learned, (MidiTrigger{MidiKind::Note, 1, 36}));
    EXPECT_TRUE(done.isEmpty()) << "the learned press does nothing else";
    midi.received({0x90, 36, 100});
    EXPECT_EQ(done.size(), 1) << "learning takes one press";
}

// A JACK server with dummy audio: real MIDI ports without a sound card.
class JackServer {
public:
    // Returns false when jackd is not on the PATH or does not start. The server is named after
    // this process id, so parallel runs do not share one. Every JACK client in this process is
    // pointed at it through the environment, with autostart off. qWaitFor then retries a probe
    // port for up to 10 s until the server accepts clients.
    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty())
            return false;
        name_ = QStringLiteral("qvtest%1").arg(::getpid());
        qputenv("JACK_DEFAULT_SERVER", name_.toUtf8());
        qputenv("JACK_NO_START_SERVER", "1");
        jackd_.setProcessChannelMode(QProcess::MergedChannels);
        // The dummy driver at 48000 Hz with 256-frame periods, without realtime scheduling, needs
        // no sound card and no special rights.
        jackd_.start(QStringLiteral("jackd"), {"-n", name_, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"});
        if (!jackd_.waitForStarted(3000))
            return false;
        return QTest::qWaitFor([] {
            // RtMidi reaches the server only when a port is opened.
            try {
                RtMidiOut probe(RtMidi::UNIX_JACK, "probe");
                probe.openVirtualPort("probe");
                return true;
            } catch (const RtMidiError &) {
                return false;
            }
        }, 10000);
    }
    // Asks jackd to end and kills it if it is still running after 3 s. It then waits again, so no
    // process is left behind.
    ~JackServer()
    {
        if (jackd_.state() != QProcess::NotRunning) {
            jackd_.terminate();
            if (!jackd_.waitForFinished(3000))
                jackd_.kill();
            jackd_.waitForFinished(3000);
        }
    }
    QByteArray output() { return jackd_.readAll(); }

private:
    QString name_;
    QProcess jackd_;
};

// Two RtMidi virtual ports play the controller: keys sends presses to the remote's input, and
// lights collects what the remote lights.
TEST(MidiRemote, ARealControllerFiresACartAndItsPadIsLitByTheCartsState)
{
    JackServer jack;
    if (!jack.start())
        GTEST_SKIP() << "no JACK server (jackd) to carry real MIDI";
    // The controller: keys it sends and lights it receives.
    RtMidiOut keys(RtMidi::UNIX_JACK, "pad");
    keys.openVirtualPort("qv-pad-keys");
    // Filled by the RtMidi callback on its own thread, so every read goes through the mutex.
    struct Received {
        std::mutex mutex;
        std::vector<std::vector<unsigned char>> messages;
    } received; // outlives the port that fills it
    RtMidiIn lights(RtMidi::UNIX_JACK, "pad");
    lights.setCallback(
        [](double, std::vector<unsigned char> *m, void *user) {
            auto *r = static_cast<Received *>(user);
            std::lock_guard lock(r->mutex);
            r->messages.push_back(*m);
        },
        &received);
    lights.openVirtualPort("qv-pad-lights");
    // Returns a copy taken under the lock, so callers can index it while the callback keeps
    // appending.
    const auto litSoFar = [&] {
        std::lock_guard lock(received.mutex);
        return received.messages;
    };

    MidiRemote midi;
    QList<RemoteCommand> done;
    // Cart 5's light follows this value: execute sets it on air, and cartLight reports it for cart
    // 5 and off for every other cart.
    int cart5 = kPadReady;
    midi.execute = [&](const RemoteCommand &c) {
        done << c;
        cart5 = kPadOnAir;
        return QString();
    };
    midi.cartLight = [&](int n) { return n == 5 ? cart5 : kPadOff; };
    MidiSettings s{QStringLiteral("qv-pad-keys"), QStringLiteral("qv-pad-lights"), QStringLiteral("jack"), {}};
    s.bindings << *parseMidiBinding("note 1 36 cart/fire 5") << *parseMidiBinding("note 1 37 cart/fire 6");
    QString why;
    // On failure the message lists the JACK input ports the remote can see, showing whether the
    // keys port was found.
    ASSERT_TRUE(midi.start(s, &why)) << why.toStdString() << "\nports: " << MidiRemote::inputPorts("jack").join(", ").toStdString();
    EXPECT_TRUE(MidiRemote::inputPorts("jack").join(u' ').contains("qv-pad-keys"));

    using B = std::vector<unsigned char>;
    // On start each bound pad is lit from cartLight in binding order: 36 as cart 5 ready, then 37
    // as cart 6 off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return litSoFar().size() >= 2; }, 5000)) << "lit at start";
    EXPECT_EQ(litSoFar()[0], (B{0x90, 36, kPadReady}));
    EXPECT_EQ(litSoFar()[1], (B{0x90, 37, kPadOff}));

    const B press{0x90, 36, 110};
    keys.sendMessage(&press);
    // qWaitFor processes events, which lets the press handed over from the MIDI side reach
    // execute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 1; }, 5000)) << "the press arrives on the window thread";
    EXPECT_EQ(done[0], (RemoteCommand{RemoteAction::FireCart, 5, 0, false}));
    // Only pad 36's light changed, so the first call sends one message and the second none. The
    // 200 ms wait then confirms exactly three messages.
    midi.stateChanged();
    midi.stateChanged(); // the same state again sends nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return litSoFar().size() >= 3; }, 5000));
    QTest::qWait(200);
    ASSERT_EQ(litSoFar().size(), 3u);
    EXPECT_EQ(litSoFar()[2], (B{0x90, 36, kPadOnAir}));

    // Stopping darkens the pad that was lit; 36 goes off as the fourth message.
    midi.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return litSoFar().size() >= 4; }, 5000)) << "its pads are darkened when it stops";
    EXPECT_EQ(litSoFar()[3], (B{0x90, 36, kPadOff}));
}

} // namespace
} // namespace qv
