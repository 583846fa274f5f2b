// Lines the players write into the day's file through the play log, counted back by the report.
#include "reports/spin_period.h"
#include "support/sim_studio.h"

#include <gtest/gtest.h>

namespace {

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

    const QDateTime day = s.clock.now();
    const qv::SpinReport r = qv::buildSpinReport(s.logsFolder(), day, day);
    QStringList got;
    for (const qv::SpinRow &row : r.rows)
        got << QStringLiteral("%1 x%2 [%3]").arg(row.title).arg(row.plays).arg(row.duration);
    std::sort(got.begin(), got.end());
    QStringList want = {"Blue Moon x3 [00:01]", "Canção do Mar x1 [00:01]", "Hit [radio edit] ] x1 [00:01]",
                        "Rock & Roll x1 [00:01]", "blue moon x1 [00:01]", QString(70, u'Ö') + " x1 [00:01]"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got.join('\n').toStdString(), want.join('\n').toStdString());
}

} // namespace
