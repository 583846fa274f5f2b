// The talking clock in simulated time: which time files sound (told apart by their pitch
// in what channel 1's card mixed), one voice at a time, the missing-folder message, and
// AUTO going on after an announcement.
#include "clock/announcer_wiring.h"
#include "clock/time_announcer.h"
#include "support/sim_studio.h"

#include <QProcess>
#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(", ").toStdString() << ']'; }

namespace qv::test {
namespace {

struct TimeFile {
    const char *name;
    int hz;
};
// Each file sounds at its own pitch; carts (putTone) at 440 Hz.
constexpr TimeFile kTimeFiles[] = {
    {"HRS14.mp3", 300},   {"HRS02.mp3", 600},   {"HRS00.mp3", 700},  {"HRS09_O.mp3", 800}, {"HRS13.mp3", 900},
    {"HRS14_O.mp3", 1000}, {"MIN05.mp3", 1100}, {"MIN30.mp3", 1200}, {"MIN59.mp3", 1300},
};
constexpr int kCartHz = 440;
constexpr double kTimeFileSeconds = 0.6;
constexpr double kTimeFileLevel = 0.3;

// Real MP3s (LAME through the ffmpeg command), made once for all tests.
QString timeFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        for (const TimeFile &f : kTimeFiles) {
            QProcess ff;
            ff.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      QStringLiteral("aevalsrc=%1*sin(2*PI*%2*t):s=44100:d=%3").arg(kTimeFileLevel).arg(f.hz).arg(kTimeFileSeconds),
                      "-c:a", "libmp3lame", "-b:a", "128k", dir.filePath(QString::fromLatin1(f.name))});
            if (!ff.waitForFinished(60000) || ff.exitCode() != 0)
                return false;
        }
        return true;
    }();
    if (!made)
        throw std::runtime_error("ffmpeg could not make the time files");
    return dir.path() + u'/';
}

EngineConfig engineWithStudioCard()
{
    EngineConfig c = SimStudio::manualEngine();
    c.manual_device_names = {"Studio"};
    c.manual_capture = true;
    return c;
}

// The studio with the talking clock wired in as the window wires it; channel 1 plays on
// the second card ("Studio", device 2), channel 2 on Default.
struct Rig {
    Rig()
    {
        s.cfg.canal1 = 2;
        s.cfg.canal2 = 1;
        s.cfg.pasta_time = timeFolder();
        connectTimeAnnouncer(announcer, *s.firing, *s.seq, *s.wall, s.channels);
        s.onStep = [this] {
            if (hc1.isActive())
                announcer.Timer_HC1Timer();
            if (hc2.isActive())
                announcer.Timer_HC2Timer();
            listen();
        };
    }

    void at(const QTime &t) { s.clock.set(QDateTime(QDate(2026, 12, 13), t)); }
    void timeEntry(int n)
    {
        writeCartRow(s.wall->shownTable(), n, CartRow::timeEntry(n, kDesignedCartColour));
        s.wall->muda_pagina(s.wall->page);
    }

    // One step's mix of the Studio card: silence, a time file or a cart by its pitch, or "?".
    void listen()
    {
        for (float v : s.engine.take_mixed(1))
            loudestOnDefault = std::max(loudestOnDefault, std::abs(v));
        const std::vector<float> mix = s.engine.take_mixed(2);
        const size_t frames = mix.size() / 2;
        float peak = 0;
        int crossings = 0;
        for (size_t i = 0; i < frames; ++i) {
            peak = std::max(peak, std::abs(mix[2 * i]));
            if (i > 0 && (mix[2 * i] >= 0) != (mix[2 * i - 2] >= 0))
                ++crossings;
        }
        loudest = std::max(loudest, peak);
        QString what;
        if (frames > 0 && peak >= 0.02f) {
            const double hz = crossings / 2.0 / (double(frames) / 44100.0);
            what = QStringLiteral("?");
            if (std::abs(hz - kCartHz) < 40)
                what = QStringLiteral("cart");
            for (const TimeFile &f : kTimeFiles) {
                if (std::abs(hz - f.hz) < 40)
                    what = QString::fromLatin1(f.name);
            }
        }
        // Three steps in a row count as heard: a step that holds the end of one sound and
        // the start of the next tells nothing.
        run = what == current ? run + 1 : 1;
        current = what;
        if (run == 3 && !what.isEmpty())
            heard << what;
    }

    SimStudio s{engineWithStudioCard()};
    ManualTicker hc1, hc2;
    TimeAnnouncer announcer{s.engine, s.channels, s.cfg, s.clock, s.dialogs, hc1, hc2};
    QStringList heard;
    QString current;
    int run = 0;
    float loudest = 0;
    float loudestOnDefault = 0;
};

TEST(TimeAnnouncement, PlaysTheHourThenTheMinuteOfTheClockOnChannelOnesCard)
{
    struct Case {
        QTime at;
        const char *clock_fmt;
        QStringList heard;
    };
    const Case cases[] = {
        {QTime(14, 5, 0), "1", {"HRS14.mp3", "MIN05.mp3"}},
        {QTime(14, 5, 0), "0", {"HRS02.mp3", "MIN05.mp3"}},
        {QTime(0, 30, 0), "0", {"HRS00.mp3", "MIN30.mp3"}},
        {QTime(9, 0, 0), "1", {"HRS09_O.mp3"}},
        // The minute is read when the hour file ends: by then 13:59 has become 14:00.
        {QTime(13, 59, 59, 700), "1", {"HRS13.mp3"}},
    };
    for (const Case &c : cases) {
        Rig r;
        r.at(c.at);
        r.s.cfg.clock_fmt = QString::fromLatin1(c.clock_fmt);
        r.announcer.bt_clockClick();
        r.s.step(3000);
        EXPECT_EQ(r.heard, c.heard) << c.at.toString().toStdString() << " clock_fmt " << c.clock_fmt;
        EXPECT_FALSE(r.announcer.announcing());
        EXPECT_EQ(r.s.engine.stream_count(), 0u);
        EXPECT_EQ(r.loudestOnDefault, 0.0f);
        EXPECT_TRUE(r.s.dialogs.messages.isEmpty());
    }
}

TEST(TimeAnnouncement, AStartWhileOneSpeaksEndsThatOneFirst)
{
    Rig r;
    r.at(QTime(14, 5, 0));
    r.announcer.bt_clockClick();
    r.s.step(300);
    const AudioHandle first = r.announcer.stream();
    ASSERT_NE(first, 0u);
    r.at(QTime(13, 5, 0, 300));
    r.announcer.bt_clockClick();
    EXPECT_NE(r.announcer.stream(), first);
    EXPECT_EQ(r.s.engine.stream_count(), 1u);
    r.s.step(3000);
    EXPECT_EQ(r.heard, (QStringList{"HRS14.mp3", "HRS13.mp3", "MIN05.mp3"}));
    // Never two voices: one file alone peaks near its level, two together well above it.
    EXPECT_LT(r.loudest, 1.3 * kTimeFileLevel);
}

TEST(TimeAnnouncement, WithoutATimeFolderOnlyTheButtonSaysSo)
{
    Rig r;
    r.s.cfg.pasta_time.clear();
    r.announcer.bt_clockClick();
    EXPECT_EQ(r.s.dialogs.messages, QStringList{"Please configure folder to times"});
    r.s.dialogs.messages.clear();

    // A time entry fired from the wall, and one that AUTO meets: no box, no sound, and
    // AUTO goes on with the cart after it.
    r.s.putTone(1, 1.0, -1, 0.5, 0.25, 8000);
    r.timeEntry(2);
    r.s.putTone(3, 1.0, -1, 0.5, 0.25, 8000);
    r.s.firing->bt_cart1Click(2);
    EXPECT_EQ(r.announcer.stream(), 0u);
    r.s.seq->CHK_AUTOClick(true);
    r.s.p1->AudioOpenPlay(1);
    r.s.step(1500);
    EXPECT_EQ(r.s.wall->canal[2].cart, 3);
    EXPECT_TRUE(r.s.playing(*r.s.p2));
    EXPECT_FALSE(r.announcer.announcing());
    EXPECT_TRUE(r.s.dialogs.messages.isEmpty());
}

TEST(TimeAnnouncement, AutoGoesOnOnChannelOneWhenTheAnnouncementEnds)
{
    enum Start { FiredFromTheWall, MetByAuto };
    struct Case {
        const char *what;
        Start start;
        QTime at;
        bool autoOn;
        QStringList heard;  // before the next cart
        bool cart4OnChannel1;
    };
    const Case cases[] = {
        {"time entry fired with AUTO on", FiredFromTheWall, QTime(14, 5, 0), true, {"HRS14.mp3", "MIN05.mp3"}, true},
        {"time entry fired, AUTO off", FiredFromTheWall, QTime(14, 5, 0), false, {"HRS14.mp3", "MIN05.mp3"}, false},
        // Carts 1, time entry 2, empty 3 that ends the sequence, 4: AUTO announces the time
        // after cart 1, and the sequence goes on from channel 2's cart, the empty 3.
        {"time entry at the end of the sequence", MetByAuto, QTime(14, 5, 0), true, {"cart", "HRS14.mp3", "MIN05.mp3"}, true},
        {"no minute file", FiredFromTheWall, QTime(14, 7, 0), true, {"HRS14.mp3"}, true},
        {"no hour file", FiredFromTheWall, QTime(15, 5, 0), true, {}, true},
        // Cart 4 follows cart 1 at once: one stretch of cart sound.
        {"no hour file, time entry met by AUTO", MetByAuto, QTime(15, 5, 0), true, {}, true},
    };
    for (const Case &c : cases) {
        Rig r;
        r.at(c.at);
        r.s.cfg.stopblank = QStringLiteral("1");
        r.s.putTone(1, 1.0, -1, 0.5, 0.25, 8000);
        r.timeEntry(c.start == MetByAuto ? 2 : 3);
        r.s.putTone(4, 5.0, -1, 0.5, 0.25, 8000);
        if (c.autoOn)
            r.s.seq->CHK_AUTOClick(true);
        if (c.start == FiredFromTheWall)
            r.s.firing->bt_cart1Click(3);
        else
            r.s.p1->AudioOpenPlay(1);
        r.s.step(3500);
        EXPECT_FALSE(r.announcer.announcing()) << c.what;
        const bool cart4 = r.s.wall->canal[1].cart == 4 && r.s.playing(*r.s.p1);
        EXPECT_EQ(cart4, c.cart4OnChannel1) << c.what;
        QStringList expected = c.heard;
        if (c.cart4OnChannel1)
            expected << QStringLiteral("cart");
        EXPECT_EQ(r.heard, expected) << c.what;
        EXPECT_TRUE(r.s.dialogs.messages.isEmpty()) << c.what;
    }
}

TEST(TimeAnnouncement, ATimeEntryMetOnChannelOneIsAnnouncedOnce)
{
    // Carts 1 and 2, the time entry 3, and the empty 4 that ends the sequence: cart 2 ends
    // on channel 2, AUTO announces 3 and stops at 4. Going on from channel 2's cart after
    // the announcement meets the time entry 3 again.
    Rig r;
    r.at(QTime(14, 5, 0));
    r.s.cfg.stopblank = QStringLiteral("1");
    r.s.putTone(1, 1.0, -1, 0.5, 0.25, 8000);
    r.s.putTone(2, 1.0, -1, 0.5, 0.25, 8000);
    r.timeEntry(3);
    r.s.seq->CHK_AUTOClick(true);
    r.s.p1->AudioOpenPlay(1);
    r.s.step(8000);
    EXPECT_EQ(r.heard, (QStringList{"cart", "HRS14.mp3", "MIN05.mp3"}));
    EXPECT_FALSE(r.announcer.announcing());
    EXPECT_FALSE(r.s.p1->holdsCart());
    EXPECT_FALSE(r.s.p2->holdsCart());
}

} // namespace
} // namespace qv::test
