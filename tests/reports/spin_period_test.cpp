// The days a period reads, and a report built from the day files of a logs folder.
#include "report_fixture.h"
#include "reports/spin_period.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using qv::test::LogsFolder;

// Formats each date as "MMdd", space-separated, with empty text for no days.
QString days(const QVector<QDate> &ds)
{
    QStringList out;
    for (const QDate &d : ds)
        out << d.toString("MMdd");
    return out.join(' ');
}

// The zone is pinned so the daylight-saving cases fall on known clock changes. A date counts only
// when until reaches from's time of day: 12/1 10:00 to 12/3 09:59 gives two days, and to 12/3
// 10:01 gives three.
TEST(SpinPeriod, DaysRead)
{
    const QTimeZone lisbon("Europe/Lisbon");
    ASSERT_TRUE(lisbon.isValid());
    auto at = [&](int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), lisbon);
    };
    const struct {
        const char *what;
        QDateTime from, until;
        const char *days;
    } cases[] = {
        {"equal days", at(12, 13, 10), at(12, 13, 10), "1213"},
        {"first after last", at(12, 14, 10), at(12, 13, 10), ""},
        {"same day, earlier time last", at(12, 13, 10), at(12, 13, 9), ""},
        {"whole days plus one", at(12, 1, 10), at(12, 3, 10), "1201 1202 1203"},
        {"a part day is dropped", at(12, 1, 10), at(12, 3, 9, 59), "1201 1202"},
        {"more than a part day is not a day", at(12, 1, 10), at(12, 3, 10, 1), "1201 1202 1203"},
        {"across the year", at(12, 31, 8), at(1, 1, 8).addYears(1), "1231 0101"},
        // 23 and 25 hour days: the calendar counts, not the clock.
        {"spring forward", at(3, 28, 12), at(3, 29, 12), "0328 0329"},
        {"fall back", at(10, 24, 0, 30), at(10, 26, 0, 30), "1024 1025 1026"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(days(qv::periodDays(c.from, c.until)).toStdString(), c.days) << c.what;
}

TEST(SpinPeriod, ReadsOnlyThePeriodsDayFilesAndWritesNothing)
{
    // Each day() call writes one file holding the given titles. The missing 12/14 file must not be
    // reported as unreadable.
    LogsFolder logs;
    logs.day(QDate(2026, 12, 12), {"Before"});
    logs.day(QDate(2026, 12, 13), {"A", "B"});
    // 12/14 has no file.
    logs.day(QDate(2026, 12, 15), {"A"});
    logs.day(QDate(2026, 12, 16), {"After"});
    // An operator's own file with the name a scratch file would have.
    qv::test::put(logs.path() + "/temp.txt", qv::test::reportLine("Not a day").toUtf8());
    const QStringList before = logs.entries();
    const QFileInfo tempBefore(logs.path() + "/temp.txt");

    // 09:00 to 09:00 covers 12/13–12/15, which leaves out "Before" and "After". A gets 2 plays
    // (13th and 15th) and B gets 1.
    const qv::SpinReport r = qv::buildSpinReport(logs.path(), QDateTime(QDate(2026, 12, 13), QTime(9, 0)),
                                                 QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    ASSERT_TRUE(r.built);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0].title, "A");
    EXPECT_EQ(r.rows[0].plays, 2);
    EXPECT_EQ(r.rows[1].title, "B");
    EXPECT_EQ(r.rows[1].plays, 1);
    EXPECT_EQ(r.periodText(), "2026.12.13 to 2026.12.15");
    EXPECT_EQ(r.fileStem(), "20261213-20261215");
    EXPECT_TRUE(r.unreadable.isEmpty());
    // The folder listing and temp.txt's bytes must not change, so the report neither adds files
    // nor overwrites temp.txt.
    EXPECT_EQ(logs.entries(), before);
    EXPECT_EQ(qv::test::readAll(logs.path() + "/temp.txt"), qv::test::reportLine("Not a day").toUtf8());
}

TEST(SpinPeriod, FirstDayAfterLastGivesNoReport)
{
    LogsFolder logs;
    logs.day(QDate(2026, 12, 13), {"A"});
    const qv::SpinReport r = qv::buildSpinReport(logs.path(), QDateTime(QDate(2026, 12, 14), QTime(9, 0)),
                                                 QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    // When from's day is after until's day, built is false, rows stay empty and periodText gives
    // empty text.
    EXPECT_FALSE(r.built);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_EQ(r.periodText(), "");
}

TEST(SpinPeriod, ADayFileThatCannotBeReadIsNamedNotHungOn)
{
    LogsFolder logs;
    logs.day(QDate(2026, 12, 13), {"A"});
    // A pipe where a day file belongs would block a plain open for ever.
    const QString fifo = qv::PlayLog::dayFilePath(logs.path(), QDate(2026, 12, 14));
    // mkfifo returns 0 on success; the pipe sits at the exact path of 12/14's day file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const qv::SpinReport r = qv::buildSpinReport(logs.path(), QDateTime(QDate(2026, 12, 13), QTime(9, 0)),
                                                 QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].plays, 1);
    ASSERT_EQ(r.unreadable.size(), 1);
    // The entry starts with the pipe's path, and other text may follow it. Day 13 is still
    // counted.
    EXPECT_TRUE(r.unreadable[0].startsWith(fifo)) << r.unreadable[0].toStdString();
}

TEST(SpinPeriod, OlderEightBitDayFilesAreRead)
{
    LogsFolder logs;
    // Windows-1252 "Canção", as older builds wrote the log.
    qv::test::put(qv::PlayLog::dayFilePath(logs.path(), QDate(2026, 12, 13)),
                  qv::test::reportLine(QString::fromLatin1("Can\xe7\xe3o")).toLatin1() + "\r\n");
    const qv::SpinReport r = qv::buildSpinReport(logs.path(), QDateTime(QDate(2026, 12, 13), QTime(9, 0)),
                                                 QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].title, QString::fromUtf8("Canção"));
}

} // namespace
