#include "log/play_log.h"
#include "support/file_bytes.h"
#include "support/fake_dialogs.h"
#include "support/small_disk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qv::test::put;
using qv::test::readAll;

using qv::test::FakeDialogs;

class PlayLogFile : public ::testing::Test {
protected:
    QString dayFile(const QString &folder) const { return folder + "/12132026.txt"; }

    qv::ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9))};
    FakeDialogs dialogs;
};

TEST_F(PlayLogFile, ALineAlwaysStartsOnAFreshLine)
{
    // A day's file as a crash or another program may leave it; the next line is never glued on.
    const struct {
        const char *what;
        QByteArray before, after;
    } cases[] = {
        {"no file yet", {}, "08:05:09 - log enabled!\r\n"},
        {"ends in CR LF", "a\r\n", "a\r\n08:05:09 - log enabled!\r\n"},
        {"cut inside a line", "08:01:00 [CH1] - 08:0", "08:01:00 [CH1] - 08:0\r\n08:05:09 - log enabled!\r\n"},
        {"cut between CR and LF", "a\r", "a\r\n08:05:09 - log enabled!\r\n"},
        {"ends in LF", "a\n", "a\n08:05:09 - log enabled!\r\n"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        if (!c.before.isNull())
            put(dayFile(dir.path()), c.before);
        qv::PlayLog log(clock, dialogs, [&] { return dir.path(); });
        EXPECT_TRUE(log.grava_log("08:05:09 - log enabled!")) << c.what;
        EXPECT_EQ(readAll(dayFile(dir.path())).toStdString(), c.after.toStdString()) << c.what;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PlayLogFile, OnAFullDiskALineIsWrittenWholeOrNotAtAll)
{
    qv::test::SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    qv::PlayLog log(clock, dialogs, [&] { return disk.path(); });
    const QString path = dayFile(disk.path());
    // Nearly one page of earlier lines: the disk can take the start of a long line but not its end.
    const QByteArray earlier = QByteArray(3990, 'e') + "\r\n";
    put(path, earlier);
    ASSERT_TRUE(disk.fill());
    const QString line = "08:05:09 [CH1] - 08:05:10 - 08:09:11 - [04:01] " + QString(300, 'T');
    EXPECT_FALSE(log.grava_log(line));
    EXPECT_TRUE(readAll(path) == earlier) << "the cut line was left in the file: " << readAll(path).size() << " bytes";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], "Cannot write to log file : " + path);

    // Once there is room again the next line follows the earlier ones cleanly.
    disk.unfill();
    EXPECT_TRUE(log.grava_log(line));
    EXPECT_TRUE(readAll(path) == earlier + line.toUtf8() + "\r\n");
}

} // namespace
