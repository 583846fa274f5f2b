// The play log's copy in a real PostgreSQL server of the test's own.
#include "log/play_log.h"
#include "log/play_log_database.h"
#include "support/fake_dialogs.h"
#include "support/file_bytes.h"
#include "support/pg_ack_dropper.h"
#include "support/pg_server.h"
#include "support/play_log_rows.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using qv::test::PgServer;
using qv::test::storedRows;
using qv::test::waitFor;

// Builds a player line with play one second after open and end 200 s after it. For example,
// 08:01:00 gives "08:01:00 [CH1] - 08:01:01 - 08:04:20 - [03:20] …", padded to column 110,
// followed by the folder.
QString playLine(const QTime &open, int channel, const QString &title, const QString &duration)
{
    const QString t = open.toString("hh:mm:ss"), p = open.addSecs(1).toString("hh:mm:ss"),
                  e = open.addSecs(200).toString("hh:mm:ss");
    QString line = QStringLiteral("%1 [CH%2] - %3 - %4 - [%5] %6").arg(t).arg(channel).arg(p, e, duration, title);
    if (line.size() < 110)
        line += QString(110 - line.size(), u' ');
    return line + " (/srv/music/)";
}

// One studio PC: its clock, its logs folder, its day files and its database copy.
struct Studio {
    // The clock is fixed at 08:00 on the test day. The spool is the studio's own temporary folder
    // unless one is passed in, so a later studio can reuse an earlier one's spool.
    Studio(const QString &name, const QString &conninfo, qv::PlayLogSenderTiming timing = fastRetries(),
           const QString &spool = {})
        : clock(QDateTime(QDate(2026, 12, 13), QTime(8, 0))),
          log(clock, dialogs, [this] { return logs.path(); }),
          db({conninfo, name, spool.isEmpty() ? spoolDir.path() : spool, timing})
    {
        // Every line the log writes, with its time, is handed to the database copy, so the table
        // sees exactly the lines of the day file.
        log.alsoTo = [this](const QString &line, const QDateTime &when) { db.add(line, when); };
    }
    static qv::PlayLogSenderTiming fastRetries()
    {
        qv::PlayLogSenderTiming t;
        // Short retries and a 2 s connect timeout keep reconnection within the time waitFor
        // allows.
        t.firstRetryMs = 50;
        t.maxRetryMs = 200;
        t.connectTimeoutMs = 2000;
        return t;
    }
    bool start()
    {
        QString error;
        const bool ok = db.start(&error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    QString dayFile(const QDate &day) const
    {
        return QString::fromUtf8(qv::test::readAll(qv::PlayLog::dayFilePath(logs.path(), day)));
    }
    // Delivered means nothing is left waiting in the sender's queue.
    bool delivered() { return waitFor([this] { return db.status().waiting == 0; }); }

    // These folders are declared before log and db so that they exist when the constructor's
    // initialisers use their paths.
    QTemporaryDir logs, spoolDir;
    qv::ManualClock clock;
    qv::test::FakeDialogs dialogs;
    qv::PlayLog log;
    qv::PlayLogDatabase db;
};

class PlayLogDatabaseTest : public qv::test::WithPgServer<::testing::Test> {
protected:
    void SetUp() override
    {
        needServer();
        if (stopped())
            return;
        ASSERT_EQ(server_->ensureRunning(), QString()); // a test that failed with it stopped
        // Each test starts with no table, so rows from an earlier test cannot be counted.
        qv::test::scalar(conninfo(), "DROP TABLE IF EXISTS play_log");
    }
    static QString conninfo() { return server_->conninfo(); }

};

TEST_F(PlayLogDatabaseTest, EveryLineOfTheDayFileIsARowInTheSameOrder)
{
    Studio s("on-air", conninfo());
    ASSERT_TRUE(s.start());
    const QDate day(2026, 12, 13);
    s.log.writeStartLines();
    s.log.grava_log(playLine(QTime(8, 1), 1, "First song (live)", "03:20"));
    s.log.grava_log(playLine(QTime(8, 4), 2, "Ação & reação", "04:01"));
    s.log.grava_log(QStringLiteral("08:06:00 [CH3] - 08:06:01 - 08:06:09 - [00:08] Station ID").leftJustified(110) +
                    " (/srv/jingles/)");
    s.log.grava_log(QStringLiteral("CH1v - 08:07:00 - 08:09:00 - [02:00] Clip").leftJustified(110) + " (/srv/video/)");
    s.log.writeSwitchLine(false);
    // A line written after midnight belongs to the next day, in the file and in the table.
    s.clock.set(QDateTime(day.addDays(1), QTime(0, 0, 30)));
    s.log.grava_log(playLine(QTime(23, 58), 1, "Past midnight", "03:00"));
    s.log.writeEndLine();
    ASSERT_TRUE(s.delivered()) << s.db.status().lastError.toStdString();

    const QVector<qv::test::StoredRow> rows = storedRows(conninfo(), "on-air");
    QVector<qv::test::StoredRow> first, second;
    for (const auto &r : rows)
        (r.day == "2026-12-13" ? first : second).push_back(r);
    EXPECT_EQ(qv::test::joinedAsDayFile(first).toStdString(), s.dayFile(day).toStdString());
    EXPECT_EQ(qv::test::joinedAsDayFile(second).toStdString(), s.dayFile(day.addDays(1)).toStdString());
    QStringList kinds;
    for (const auto &r : rows)
        kinds << r.kind;
    EXPECT_EQ(kinds, (QStringList{"start", "header", "player", "player", "jingle", "video", "switch", "player", "end"}));
    // The first player row's play time is one second after its 08:01:00 open.
    EXPECT_EQ(qv::test::scalar(conninfo(), "SELECT title || '|' || duration || '|' || folder || '|' || play_time::text "
                                           "FROM play_log WHERE kind = 'player' ORDER BY seq LIMIT 1"),
              "First song (live)|03:20|/srv/music/|08:01:01");
    EXPECT_TRUE(s.dialogs.messages.isEmpty());
}

TEST_F(PlayLogDatabaseTest, AServerStoppedMidShowGetsEveryLineOnceWhenItIsBack)
{
    Studio s("studio-b", conninfo());
    ASSERT_TRUE(s.start());
    for (int i = 0; i < 3; ++i)
        s.log.grava_log(playLine(QTime(9, i), 1, QString("Before %1").arg(i), "03:00"));
    ASSERT_TRUE(s.delivered());
    ASSERT_TRUE(waitFor([&] { return s.db.status().connected; }));

    // While the server is down, each write is timed, so the report shows whether writing a line
    // waited on the server.
    server_->stop();
    qint64 longestNs = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        s.log.grava_log(playLine(QTime(10, i), 2, QString("During %1").arg(i), "03:00"));
        longestNs = std::max(longestNs, t.nsecsElapsed());
    }
    // The show went on: every line is in the day file and waits in the spool.
    EXPECT_TRUE(waitFor([&] { return !s.db.status().connected; }));
    EXPECT_EQ(s.db.status().waiting, 20);
    EXPECT_FALSE(s.db.status().lastError.isEmpty());
    RecordProperty("longest_line_write_us_with_server_down", static_cast<int>(longestNs / 1000));
    std::printf("longest play-log line write while the server was down: %.3f ms\n", longestNs / 1e6);

    ASSERT_EQ(server_->startAgain(), QString());
    ASSERT_TRUE(s.delivered()) << s.db.status().lastError.toStdString();
    EXPECT_TRUE(waitFor([&] { return s.db.status().connected; }));
    EXPECT_EQ(qv::test::joinedAsDayFile(storedRows(conninfo(), "studio-b")).toStdString(),
              s.dayFile(QDate(2026, 12, 13)).toStdString());
    // 3 lines before the stop plus 20 during it make 23 distinct lines, so none was stored twice.
    EXPECT_EQ(qv::test::scalar(conninfo(), "SELECT count(DISTINCT line) FROM play_log"), "23");
}

TEST_F(PlayLogDatabaseTest, AStudioKilledWithLinesSpooledDeliversThemAtItsNextStart)
{
    const QString writer = QStringLiteral(QV_PLAYLOG_WRITER);
    const struct {
        const char *what;
        bool serverUp;
        int lines, batch;
    } cases[] = {
        {"server down: every line waits in the spool", false, 50, 500},
        // One line a batch: the kill lands while lines are on their way.
        {"server up: killed while sending", true, 20000, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qv::test::scalar(conninfo(), "DROP TABLE IF EXISTS play_log");
        QTemporaryDir logs, spool;
        if (!c.serverUp)
            server_->stop();
        QProcess p;
        // The helper program writes the given number of lines to the given spool and logs as the
        // named studio, sending them in batches of the given size, and prints "written" once it
        // has written them.
        p.start(writer, {spool.path(), logs.path(), conninfo(), "killed", QString::number(c.lines), QString::number(c.batch)});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(p.waitForReadyRead(60000)) << p.readAllStandardError().toStdString();
        ASSERT_EQ(p.readLine().trimmed(), "written");
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished();
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
        if (!c.serverUp) {
            ASSERT_EQ(server_->startAgain(), QString());
        } else {
            const int before = qv::test::scalar(conninfo(), "SELECT count(*) FROM play_log").toInt();
            // Fewer rows than lines shows that the kill landed while lines were still being sent.
            EXPECT_LT(before, c.lines) << "the kill came after everything was sent";
        }
        // The next start of the same studio, on the same spool.
        Studio next("killed", conninfo(), Studio::fastRetries(), spool.path());
        ASSERT_TRUE(next.start());
        ASSERT_TRUE(next.delivered()) << next.db.status().lastError.toStdString();
        QString dayFiles;
        for (const QFileInfo &f : QDir(logs.path()).entryInfoList({"*.txt"}, QDir::Files, QDir::Name))
            dayFiles += QString::fromUtf8(qv::test::readAll(f.filePath()));
        // Each line ends in "\r\n". The start line and the header add two each.
        EXPECT_EQ(dayFiles.count("\r\n"), c.lines + 4); // two for the start line, two for the header
        // The next start on the same spool delivers what was left, and the table matches the day
        // files with nothing lost or doubled.
        EXPECT_TRUE(qv::test::joinedAsDayFile(storedRows(conninfo(), "killed")) == dayFiles);
    }
}

TEST_F(PlayLogDatabaseTest, ABatchSentAgainAfterItsAcknowledgementWasLostIsStoredOnce)
{
    // The dropper sits between the studio and the server. Once armed, it drops one acknowledgement
    // from the server.
    qv::test::PgAckDropper dropper(server_->port());
    Studio s("studio-c", server_->conninfo(dropper.port()));
    dropper.armOnce();
    ASSERT_TRUE(s.start());
    for (int i = 0; i < 6; ++i)
        s.log.grava_log(playLine(QTime(11, i), 1, QString("Acked %1").arg(i), "03:00"));
    ASSERT_TRUE(s.delivered()) << s.db.status().lastError.toStdString();
    const qv::PlayLogSenderStatus st = s.db.status();
    EXPECT_EQ(dropper.dropped(), 1);
    // The batch whose reply was lost had been committed: sent again, its rows were skipped.
    EXPECT_GE(st.rowsSkipped, 1);
    // Each of the six lines is counted once, either inserted or skipped as already stored.
    EXPECT_EQ(st.rowsInserted + st.rowsSkipped, 6);
    EXPECT_GE(st.attempts, 2);
    EXPECT_EQ(qv::test::joinedAsDayFile(storedRows(conninfo(), "studio-c")).toStdString(),
              s.dayFile(QDate(2026, 12, 13)).toStdString());
}

TEST_F(PlayLogDatabaseTest, AWrongPasswordIsReportedWithoutShowingIt)
{
    Studio s("studio-d", conninfo() + " password=wrong-Pa55word");
    ASSERT_TRUE(s.start());
    s.log.grava_log(playLine(QTime(12, 0), 1, "Waiting", "03:00"));
    ASSERT_TRUE(waitFor([&] { return !s.db.status().lastError.isEmpty(); }));
    const QString error = s.db.status().lastError;
    EXPECT_TRUE(error.contains("password authentication failed")) << error.toStdString();
    EXPECT_FALSE(error.contains("wrong-Pa55word")) << error.toStdString();
    // The line stays waiting, because the failed login never stored it.
    EXPECT_EQ(s.db.status().waiting, 1);
}

} // namespace
