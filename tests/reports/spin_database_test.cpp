// The spin report from the station's database (a real PostgreSQL server of the test's
// own), against the same count over the studios' day files.
#include "log/play_log.h"
#include "log/play_log_database.h"
#include "reports/spin_database.h"
#include "reports/spin_report_window.h"
#include "support/fake_dialogs.h"
#include "support/file_bytes.h"
#include "support/pg_server.h"
#include "support/play_log_rows.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using qv::test::PgServer;

// The first of the four days written; SpinFromDatabase's period starts the day after, so day 0
// must not show up in any count.
const QDate kFirst(2026, 3, 1);

// A studio PC whose day files and database copy are written by the same play log.
struct Studio {
    // Members are built in declaration order, so the temp dirs, clock and dialogs exist before log
    // and db use them. db gets the conninfo, the studio name and a spool folder. alsoTo is set
    // only after db.start, and from then on every line the log writes is also added to the
    // database with its clock time.
    Studio(const QString &name, const QString &conninfo)
        : clock(QDateTime(kFirst, QTime(6, 0))), log(clock, dialogs, [this] { return logs.path(); }),
          db({conninfo, name, spool.path(), {}})
    {
        QString error;
        EXPECT_TRUE(db.start(&error)) << error.toStdString();
        log.alsoTo = [this](const QString &line, const QDateTime &when) { db.add(line, when); };
    }
    // The clock is moved first, so the day file and the database row both take this date and time.
    // The three times in the line are all the same, and the line is padded to 110 columns like the
    // players' lines before the folder is appended.
    void play(const QDate &day, const QTime &at, int channel, const QString &title, const QString &duration)
    {
        clock.set(QDateTime(day, at));
        const QString t = at.toString("hh:mm:ss");
        // Both branches give the same layout. On channel 3 the "[duration] title" text is what the
        // parser reads as a jingle caption, so "[00:08] Station ID && jingle" is counted as
        // "Station ID & jingle" with duration 00:08.
        QString line = channel == 3 ? QString("%1 [CH3] - %1 - %1 - [%2] %3").arg(t, duration, title)
                                    : QString("%1 [CH%2] - %1 - %1 - [%3] %4").arg(t).arg(channel).arg(duration, title);
        if (line.size() < 110)
            line += QString(110 - line.size(), u' ');
        log.grava_log(line + " (/srv/music/)");
    }
    QTemporaryDir logs, spool;
    qv::ManualClock clock;
    qv::test::FakeDialogs dialogs;
    qv::PlayLog log;
    qv::PlayLogDatabase db;
};

// Returns a list rather than joined text, so tests can use filter() on single rows.
QStringList rowsText(const QVector<qv::SpinRow> &rows)
{
    QStringList out;
    for (const qv::SpinRow &r : rows)
        out << QString("%1|%2|%3|%4").arg(r.seq).arg(r.title, r.duration).arg(r.plays);
    return out;
}

// Three studios write four days each to their own day files and to one shared play_log table,
// giving both sides of the comparison the same plays.
class SpinFromDatabase : public qv::test::WithPgServer<::testing::Test> {
protected:
    void SetUp() override
    {
        // When stopped() is true after needServer(), SetUp returns before writing anything.
        needServer();
        if (stopped())
            return;
        // The table is dropped so rows from earlier tests are not counted.
        qv::test::scalar(server_->conninfo(), "DROP TABLE IF EXISTS play_log");
        // Three studios over four days; the first day lies outside the period counted.
        const char *titles[] = {"Song A", "Song A (live)", "song a", "Song B", "Ação", "Song C (radio edit)"};
        for (const char *name : {"air", "prod", "second"})
            studios.push_back(std::make_unique<Studio>(name, server_->conninfo()));
        int n = 0;
        for (int d = 0; d < 4; ++d) {
            for (size_t s = 0; s < studios.size(); ++s) {
                Studio &st = *studios[s];
                st.clock.set(QDateTime(kFirst.addDays(d), QTime(6, 0)));
                st.log.writeStartLines();
                // Studio s plays 12 + 5·s titles a day (12, 17 and 22), 200 seconds apart from
                // 07:00. n runs on across studios and days, so each day gets a different mix of
                // titles.
                for (int i = 0; i < 12 + int(s) * 5; ++i, ++n) {
                    const QString title = QString::fromUtf8(titles[(n * 7 + d) % 6]);
                    // One duration for each title counted, so the latest play's is the same
                    // whichever order the lines are read in.
                    const qsizetype counted = title.section('(', 0, 0).trimmed().size() + (title[0] == 's' ? 1 : 0);
                    st.play(kFirst.addDays(d), QTime(7, 0).addSecs(i * 200), 1 + n % 2, title,
                            QString("0%1:1%2").arg(counted % 10).arg(counted % 10));
                }
                // One jingle per studio per day, at 12:00 on channel 3.
                st.play(kFirst.addDays(d), QTime(12, 0), 3, "Station ID && jingle", "00:08");
                st.log.writeEndLine();
            }
        }
        // Waits until each studio's database has nothing left waiting, so every line is on the
        // server before the tests query it.
        for (auto &s : studios)
            ASSERT_TRUE(qv::test::waitFor([&] { return s->db.status().waiting == 0; })) << s->db.status().lastError.toStdString();
    }

    // The count over every studio's day files of the period, as one logs folder would give it.
    QVector<qv::SpinRow> dayFilesOfAll(const QDate &from, const QDate &until) const
    {
        qv::SpinCounter counter;
        for (const auto &s : studios)
            for (QDate d = from; d <= until; d = d.addDays(1))
                counter.addLogText(QString::fromUtf8(qv::test::readAll(qv::PlayLog::dayFilePath(s->logs.path(), d))));
        return counter.rows();
    }

    std::vector<std::unique_ptr<Studio>> studios;
};

TEST_F(SpinFromDatabase, EveryStudioOrOneCountsAsTheirDayFilesDo)
{
    // From day 1 09:00 to day 3 09:00 the same time of day is reached, so days 1–3 are counted.
    // That matches from.date() through until.date() below.
    const QDateTime from(kFirst.addDays(1), QTime(9, 0)), until(kFirst.addDays(3), QTime(9, 0));
    QString error;
    // An empty studio name counts every studio.
    const qv::SpinReport all = qv::buildSpinReportFromDatabase(server_->conninfo(), from, until, {}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(all.built);
    const QStringList expected = rowsText(dayFilesOfAll(from.date(), until.date()));
    EXPECT_EQ(rowsText(all.rows), expected);
    // Parenthesis, letter case and jingles by caption counted as in the files.
    EXPECT_TRUE(expected.filter("|Song A|").size() == 1 && expected.filter("|song a|").size() == 1) << expected.join('\n').toStdString();
    // 9 = three studios × three days in the period, one jingle each, under the caption with "&&"
    // shown as "&".
    EXPECT_EQ(expected.filter("|Station ID & jingle|00:08|9").size(), 1) << expected.join('\n').toStdString();

    const qv::SpinReport prod = qv::buildSpinReportFromDatabase(server_->conninfo(), from, until, "prod", &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // studios[1] is "prod", so its own day files must give the same rows.
    EXPECT_EQ(rowsText(prod.rows), rowsText(qv::buildSpinReport(studios[1]->logs.path(), from, until).rows));

    EXPECT_EQ(qv::playLogStudios(server_->conninfo(), &error), (QStringList{"air", "prod", "second"}));
}

TEST_F(SpinFromDatabase, ADatabaseThatCannotBeReachedIsAnErrorNotAnEmptyReport)
{
    QString error;
    const QDateTime day(kFirst, QTime(9, 0));
    // conninfo(1) is connection settings this test expects to fail; a failure must set error and
    // also return no rows.
    const qv::SpinReport r = qv::buildSpinReportFromDatabase(server_->conninfo(1), day, day, {}, &error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_TRUE(qv::playLogStudios(server_->conninfo(1), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SpinFromDatabase, TheWindowCountsOneStudioFromTheDatabaseWithoutHoldingTheScreen)
{
    qv::ManualClock clock(QDateTime(kFirst.addDays(3), QTime(15, 0)));
    qv::test::FakeDialogs dialogs;
    QString conninfo;
    // The window's own day files are studios[2]'s ("second"). conninfo starts empty, which the
    // window takes as having no database.
    qv::Tfm_report w([&] { return studios[2]->logs.path(); }, clock, dialogs);
    w.setDatabase([&] { return conninfo; });
    w.show();
    // Without a database only the day files are offered.
    EXPECT_TRUE(w.cb_source->isHidden());
    EXPECT_TRUE(w.cb_studio->isHidden());

    // The spy is made before the window is shown again, since showing it again is what reads the
    // new conninfo and may start listing studios.
    conninfo = server_->conninfo();
    QSignalSpy listed(&w, &qv::Tfm_report::studiosListed);
    w.hide();
    w.show();
    EXPECT_FALSE(w.cb_source->isHidden());
    // The studio list stays disabled until source index 1 (the database) is chosen.
    EXPECT_FALSE(w.cb_studio->isEnabled());
    EXPECT_FALSE(w.cb_source->accessibleName().isEmpty());
    EXPECT_FALSE(w.cb_studio->accessibleName().isEmpty());
    w.cb_source->setCurrentIndex(1);
    EXPECT_TRUE(w.cb_studio->isEnabled());
    ASSERT_TRUE(listed.wait(20000));
    QStringList items;
    for (int i = 0; i < w.cb_studio->count(); ++i)
        items << w.cb_studio->itemText(i);
    // "All studios" sits at index 0, so index 2 below picks "prod".
    EXPECT_EQ(items, (QStringList{"All studios", "air", "prod", "second"}));
    w.cb_studio->setCurrentIndex(2);

    w.calendar_from->setSelectedDate(kFirst.addDays(1));
    w.calendar_Until->setSelectedDate(kFirst.addDays(2));
    QSignalSpy shown(&w, &qv::Tfm_report::reportShown);
    w.bt_see_periodClick();
    // The count runs off the UI thread: the click returns before the grid is filled.
    EXPECT_FALSE(w.bt_see_period->isEnabled());
    ASSERT_TRUE(shown.wait(20000));
    EXPECT_TRUE(w.bt_see_period->isEnabled());
    const QDateTime from(kFirst.addDays(1), QTime(15, 0)), until(kFirst.addDays(2), QTime(15, 0));
    // Index 2 is "prod", so the grid must match studios[1]'s day files over the same period.
    EXPECT_EQ(rowsText(w.grid().report().rows), rowsText(qv::buildSpinReport(studios[1]->logs.path(), from, until).rows));
    EXPECT_GT(w.grid().report().rows.size(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    // Back to the day files: this PC's own ("second"), at once.
    w.cb_source->setCurrentIndex(0);
    w.bt_see_periodClick();
    EXPECT_EQ(rowsText(w.grid().report().rows), rowsText(qv::buildSpinReport(studios[2]->logs.path(), from, until).rows));
}

} // namespace
