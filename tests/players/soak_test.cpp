// A day on air in simulated time: AUTO with MIX and FADE round a page of 24 short real
// files. Nothing may stall, leak or lose a log line.
#include "support/sim_studio.h"

#include <QFile>
#include <gtest/gtest.h>
#include <cstdio>
#include <unistd.h>

namespace {

using qv::test::SimStudio;

long residentKb()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

TEST(Soak, TwentyFourHoursOfAutoMixAndFade)
{
    const int hours = qEnvironmentVariableIntValue("QUELVORA_SOAK_HOURS") > 0 ? qEnvironmentVariableIntValue("QUELVORA_SOAK_HOURS") : 24;
    SimStudio s;
    s.cfg.rec_log = "1";
    s.cfg.timefadein = 1000;
    // 24 items of 9 to 14.75 s: every one is longer than the 4 s of fade and mix.
    double cycleMs = 0;
    for (int n = 1; n <= 24; ++n) {
        const double seconds = 9.0 + (n % 24) * 0.25;
        s.putTone(n, seconds, -1, 0.5, 0.25, 8000);
        cycleMs += seconds * 1000 - 4000; // the next one starts 4 s before the end
    }
    s.seq->CHK_AUTOClick(true);
    s.seq->CHK_MIXClick(true);
    s.seq->chk_fadeClick(true);
    s.p1->AudioOpenPlay(1);

    int started = 1;
    qv::AudioHandle last1 = s.p1->stream(), last2 = s.p2->stream();
    long rssAfterFirstHour = 0;
    qsizetype logged = 0;
    const int totalSteps = hours * 3600 * 20;
    for (int i = 0; i < totalSteps; ++i) {
        s.step(50);
        // Count every new item that went on air.
        for (auto [p, last] : {std::pair{s.p1.get(), &last1}, std::pair{s.p2.get(), &last2}}) {
            const qv::AudioHandle h = p->stream();
            if (h != 0 && h != *last && s.playing(*p)) {
                ++started;
                *last = h;
            }
        }
        // The test's own copy of the lines must not count as growth: tally and drop them.
        if (s.log.size() >= 64) {
            logged += s.log.size();
            s.log.clear();
        }
        if (i == 3600 * 20)
            rssAfterFirstHour = residentKb();
        if (i > 0 && i % (3 * 3600 * 20) == 0)
            std::printf("soak: %d h, resident %ld kB\n", i / (3600 * 20), residentKb());
        ASSERT_TRUE(s.playing(*s.p1) || s.playing(*s.p2)) << "silence at step " << i;
    }
    const long rssAtEnd = residentKb(); // before the checks below read the log files
    // One log line per item that ended; the one or two still on air have none yet.
    const int onAir = (s.playing(*s.p1) ? 1 : 0) + (s.playing(*s.p2) ? 1 : 0);
    logged += s.log.size();
    EXPECT_EQ(logged, started - onAir);
    // ... and the day's files hold the same lines.
    const qsizetype inFiles = s.logFile(QDate(2026, 12, 13)).size() + s.logFile(QDate(2026, 12, 14)).size();
    EXPECT_EQ(inFiles, logged);
    const double expectedItems = hours * 3600.0 * 1000 / (cycleMs / 24);
    EXPECT_NEAR(started, expectedItems, expectedItems * 0.01);
    EXPECT_TRUE(s.dialogs.messages.isEmpty()) << s.dialogs.messages.join("\n").toStdString();
    // Streams are freed by whoever replaces them: at most the two players' own.
    EXPECT_LE(s.engine.stream_count(), 2u);
    EXPECT_LE(s.engine.sync_count(), 2u);
    if (rssAfterFirstHour > 0) {
        EXPECT_LT(rssAtEnd - rssAfterFirstHour, 2 * 1024) << "resident memory grew";
    }
    std::printf("soak: %d hours, %d items, %lld log lines, resident %ld kB -> %ld kB\n", hours, started,
                static_cast<long long>(logged), rssAfterFirstHour, rssAtEnd);
}

} // namespace
