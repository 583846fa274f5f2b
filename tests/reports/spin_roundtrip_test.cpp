// Lines the players write into the day's file through the play log, counted back by the report.
#include "jingles/jingle_loading.h"
#include "reports/spin_period.h"
#include "support/sim_studio.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The report's rows for the day of the studio's clock, as "title xplays [duration]", sorted.
QString reportOf(qv::test::SimStudio &s)
{
    const QDateTime day = s.clock.now();
    const qv::SpinReport r = qv::buildSpinReport(s.logsFolder(), day, day);
    QStringList got;
    for (const qv::SpinRow &row : r.rows)
        got << QStringLiteral("%1 x%2 [%3]").arg(row.title).arg(row.plays).arg(row.duration);
    std::sort(got.begin(), got.end());
    return got.join('\n');
}

TEST(SpinRoundTrip, PlayedTitlesAreCountedFromTheirOwnLogLines)
{
    qv::test::SimStudio s;
    s.cfg.rec_log = "1";
    s.cfg.use_tag = "1";
    const QStringList titles = {
        "Canção do Mar",        // non-ASCII
        "Hit [radio edit] ]",   // brackets inside
        "Blue Moon (live)",     // counted with the plain title
        "Blue Moon",
        "Rock & Roll",          // '&' shown doubled on the cart, single in the log
        "blue moon",            // differs only in case
        QString(70, u'Ö'),      // longer than the padded column
    };
    for (int n = 1; n <= titles.size(); ++n) {
        const QString file = QStringLiteral("t%1.wav").arg(n);
        qv::test::makeTone(s.dir.path(), file, 1.0, 0.5, 0.25, 8000);
        qv::writeCartRow(s.wall->shownTable(), n,
                         qv::CartRow::media(n, s.dir.path() + "/", file, qv::DurtoStr(1000), 1000, titles[n - 1], {},
                                            qv::kDesignedCartColour));
    }
    s.wall->muda_pagina(s.wall->page);
    // Plays in order: 1, 2, 3, 4, 4, 5, 6, 7, the last on channel 2.
    for (int n : {1, 2, 3, 4, 4, 5, 6}) {
        s.p1->AudioOpenPlay(n);
        s.step(1300);
    }
    s.p2->AudioOpenPlay(7);
    s.step(1300);
    ASSERT_EQ(s.log.size(), 8) << s.log.join('\n').toStdString();

    QStringList want = {"Blue Moon x3 [00:01]", "Canção do Mar x1 [00:01]", "Hit [radio edit] ] x1 [00:01]",
                        "Rock & Roll x1 [00:01]", "blue moon x1 [00:01]", QString(70, u'Ö') + " x1 [00:01]"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(reportOf(s).toStdString(), want.join('\n').toStdString());
}

// Items put on the other player as NEXT count only once they went on air.
TEST(SpinRoundTrip, ANextItemEjectedBeforeItAiredIsNoPlay)
{
    qv::test::SimStudio s;
    s.cfg.rec_log = "1";
    s.cfg.use_tag = "1";
    s.cfg.stop_and_play = "0";
    const QStringList titles = {"Opener", "Never Aired", "Waited Then Aired"};
    for (int n = 1; n <= titles.size(); ++n) {
        const QString file = QStringLiteral("t%1.wav").arg(n);
        const int ms = n == 1 ? 2000 : 1000;
        qv::test::makeTone(s.dir.path(), file, ms / 1000.0, 0.5, 0.25, 8000);
        qv::writeCartRow(s.wall->shownTable(), n,
                         qv::CartRow::media(n, s.dir.path() + "/", file, qv::DurtoStr(ms), ms, titles[n - 1], {},
                                            qv::kDesignedCartColour));
    }
    s.wall->muda_pagina(s.wall->page);
    s.p1->AudioOpenPlay(1);
    s.step(500);
    s.firing->bt_cart1Click(2); // waits on player 2
    s.step(300);
    ASSERT_TRUE(s.p2->nextplay);
    s.p2->bt_ejectClick();      // and is thrown out unplayed
    s.step(500);
    s.firing->bt_cart1Click(3); // waits on player 2 in its turn
    s.step(1000);               // cart 1 ends
    ASSERT_TRUE(s.p2->nextplay);
    s.p2->bt_playClick();       // and goes on air
    s.step(1300);
    ASSERT_EQ(s.log.size(), 2) << s.log.join('\n').toStdString();
    EXPECT_EQ(reportOf(s).toStdString(), "Opener x1 [00:02]\nWaited Then Aired x1 [00:01]");
}

// A jingle's row is titled as its button reads, without the button's duration, the
// "&&" that shows an "&" or the dot of a long extension.
TEST(SpinRoundTrip, AJingleCountsUnderItsCaptionsTitle)
{
    qv::test::SimStudio s;
    s.cfg.rec_log = "1";
    const QString flac = s.dir.path() + "/Bed & Drum.flac";
    QProcess ff;
    ff.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=8", "-c:a", "flac", flac});
    ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0) << ff.readAllStandardError().toStdString();
    qv::ManualTicker jingleTimer;
    qv::JingleSet set{s.cfg, s.dialogs, s.dir.path() + "/quelvora.ini"};
    qv::JinglePlayer player{set, s.engine, s.channels, *s.wall, s.cfg, s.dialogs, s.clock, jingleTimer};
    qv::TagServices tags;
    qv::CartLoader carts{*s.wall, s.channels, s.engine, tags, s.cfg, s.dialogs};
    qv::JingleLoader loader{set, player, carts, *s.wall, s.cfg, s.dialogs};
    player.writeLogLine = [&s](const QString &line) {
        s.log << line;
        s.playLog->grava_log(line);
    };
    loader.dropFiles(1, {flac});
    ASSERT_EQ(set.button(1).caption, "[00:08] Bed && Drum");
    for (int play = 0; play < 2; ++play) {
        player.AGB1Click(1);
        s.step(1000);
        player.AGB1Click(1); // stopped by a second click: its line is written
    }
    ASSERT_EQ(s.log.size(), 2);
    // The caption from column 40, padded to column 110, the folder after it.
    EXPECT_EQ(s.log[0].mid(39, 71).toStdString(), QString("[00:08] Bed && Drum").leftJustified(71).toStdString());
    EXPECT_EQ(reportOf(s).toStdString(), "Bed & Drum x2 [00:08]");
}

} // namespace
