// The play log's lines, column by column, as the players write them.
#include "support/sim_studio.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using qv::test::SimStudio;

// Each test gets its own studio with logging switched on before the body runs;
// LoggingOffWritesNothing switches it back off inside its own body.
class LogLines : public ::testing::Test {
protected:
    void SetUp() override { s.cfg.rec_log = "1"; }
    SimStudio s;
};

// The first 47 columns of a line are open time, channel, play time, end time and length, for
// example "10:00:00 " 9, "[CH1] " to 15, "- " to 17, play to 26, "- " to 28, end to 37, "- " to 39
// and "[00:02] " to 47. The title is then padded to 63 columns, so " (" and the folder begin at
// column 110.
TEST_F(LogLines, NormalAndPreloadedItems)
{
    s.putTone(1, 2.0, -1, 0.5, 0.25, 8000);
    s.putTone(2, 2.0, -1, 0.5, 0.25, 8000);
    s.clock.set(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)));
    s.p1->AudioOpenPlay(1);
    s.p2->cart_ch() = 2;
    // The cart is loaded as NEXT without starting, so its open time is 10:00:00 although it only
    // starts playing after the following one-second step.
    s.p2->carrega_nextplay();
    s.step(1000);
    // It starts at 10:00:01 and runs 2 s, which gives the end time 10:00:03 checked below.
    s.p2->bt_playClick();
    s.step(3000);
    const QStringList lines = s.logFile(QDate(2026, 12, 13));
    ASSERT_EQ(lines.size(), 2);
    const QString normal = lines[0];
    const QString title1 = s.wall->cart(1).caption;
    EXPECT_EQ(normal.left(47), "10:00:00 [CH1] - 10:00:00 - 10:00:02 - [00:02] ");
    EXPECT_EQ(normal.mid(47, 63), title1.leftJustified(63));
    EXPECT_EQ(normal.mid(110), " (" + s.dir.path() + "/)");

    const QString preloaded = lines[1];
    // In a pre-loaded line "P  " stands where the play time would be. The title therefore begins
    // at column 39, and the first 47 columns take its first 8 characters.
    EXPECT_EQ(preloaded.left(47), "10:00:00 [CH2] P  - 10:00:03 - [00:02] " + s.wall->cart(2).caption.left(8));
    // A pre-loaded line is as wide as a normal one: 110 columns, then 2 for " (", the folder, and
    // 2 for "/)".
    EXPECT_EQ(preloaded.size(), 110 + 3 + s.dir.path().size() + 1);
}

// A repeating item writes "L" in place of the "-" before its end time. Three 1 s loops plus the
// last 1.1 s still give one line, which ends at about 10:00:04.
TEST_F(LogLines, RepeatedAndPreloadedRepeatedItems)
{
    s.putTone(1, 1.0, -1, 0.5, 0.25, 8000);
    s.p1->bt_repeatClick(true);
    s.p1->AudioOpenPlay(1);
    s.step(3100); // three loops, one line
    s.p1->bt_repeatClick(false);
    s.step(1100);
    s.p2->bt_repeatClick(true);
    // This points player 2's next load at cart 1, so carrega_nextplay puts cart 1 on channel 2.
    s.p2->cart_ch() = 1;
    s.p2->carrega_nextplay();
    s.p2->bt_playClick();
    s.step(1500);
    // The eject ends the repeating, pre-loaded item and writes its single "P  L" line.
    s.p2->bt_ejectClick();
    ASSERT_EQ(s.log.size(), 2);
    EXPECT_EQ(s.log[0].left(40), "10:00:00 [CH1] - 10:00:00 L 10:00:04 - [");
    EXPECT_EQ(s.log[1].left(32), "10:00:04 [CH2] P  L 10:00:05 - [");
}

// An item waiting as NEXT that is ejected before it ever started did not go on air: no
// play line, or the spin report would count a play that never happened.
TEST_F(LogLines, ANextItemEjectedBeforeItStartedWritesNoLine)
{
    s.cfg.stop_and_play = "0";
    s.cfg.time_mix = 500;
    s.putTone(1, 2.0, -1, 0.5, 0.25, 8000);
    s.putTone(2, 2.0, -1, 0.5, 0.25, 8000);
    const struct {
        const char *how;
        std::function<void()> loadNext;
    } cases[] = {
        {"pre-loaded by AUTO",
         [this] {
             s.seq->CHK_AUTOClick(true);
             s.p1->AudioOpenPlay(1);
             s.step(1000);
             // AUTO is turned off again so that cart 1's end does not start the pre-loaded cart 2.
             s.seq->CHK_AUTOClick(false);
         }},
        {"clicked while the other player plays",
         [this] {
             s.p1->AudioOpenPlay(1);
             s.step(1000);
             s.firing->bt_cart1Click(2);
         }},
    };
    // Each case loads cart 2 as NEXT on player 2 and ejects it unplayed. Only cart 1's line may
    // then appear after it runs to its end.
    for (const auto &c : cases) {
        s.log.clear();
        c.loadNext();
        ASSERT_TRUE(s.p2->nextplay) << c.how;
        ASSERT_EQ(s.p2->slot().cart, 2) << c.how;
        EXPECT_FALSE(s.playing(*s.p2)) << c.how;
        s.p2->bt_ejectClick();
        EXPECT_FALSE(s.p2->holdsCart()) << c.how;
        s.step(1500); // cart 1 plays to its end
        ASSERT_EQ(s.log.size(), 1) << c.how << ": " << s.log.join('\n').toStdString();
        EXPECT_TRUE(s.log[0].contains(" [CH1] - ")) << c.how;
    }
    // Started after waiting, it aired: its line keeps the P of a pre-loaded item.
    s.log.clear();
    s.p1->AudioOpenPlay(1);
    s.step(1000);
    // The open-time column holds the moment the cart is loaded as NEXT, not the moment play is
    // clicked, so it is read here.
    const QString opened = s.clock.now().toString("hh:mm:ss");
    s.firing->bt_cart1Click(2);
    s.step(1500);
    s.p2->bt_playClick();
    s.step(500);
    const QString ended = s.clock.now().toString("hh:mm:ss");
    s.p2->bt_ejectClick();
    ASSERT_EQ(s.log.size(), 2);
    // The 39 compared characters are the open time (8), " [CH2] P  - " (12), the end time (8) and
    // " - [00:02] " (11).
    EXPECT_EQ(s.log[1].left(39), opened + " [CH2] P  - " + ended + " - [00:02] ");
}

TEST_F(LogLines, TitlesAmpersandsAndLength)
{
    s.putTone(1, 1.0, -1, 0.5, 0.25, 8000);
    // A doubled ampersand in the caption is written to the log as a single one.
    s.wall->cart(1).caption = "Rock && Roll";
    s.p1->AudioOpenPlay(1);
    s.step(1200);
    ASSERT_EQ(s.log.size(), 1);
    EXPECT_EQ(s.log[0].mid(47, 11), "Rock & Roll");

    const QString longTitle = QString(80, u'x');
    s.p1->AudioOpenPlay(1);
    // The title is set on the display after the open, and the line carries it, not the cart's
    // caption.
    s.p1->display.title = longTitle;
    s.step(1200);
    ASSERT_EQ(s.log.size(), 2);
    // An 80-character title ends at column 127, so " (" comes right after it.
    EXPECT_EQ(s.log[1].mid(47, 80), longTitle); // past column 110: no blanks, the folder follows
    EXPECT_EQ(s.log[1].mid(127, 2), " (");
}

// An item opened at 23:59:58 that ends at 00:00:02 is written only to the file of the day it ends.
// The day before has none.
TEST_F(LogLines, AfterMidnightTheNewDaysFile)
{
    s.putTone(1, 4.0, -1, 0.5, 0.25, 8000);
    s.clock.set(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 58)));
    s.p1->AudioOpenPlay(1);
    s.step(4200);
    EXPECT_TRUE(s.logFile(QDate(2026, 12, 13)).isEmpty());
    const QStringList lines = s.logFile(QDate(2026, 12, 14));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("23:59:58 [CH1] - 23:59:58 - 00:00:02"));
}

TEST_F(LogLines, LoggingOffWritesNothing)
{
    s.cfg.rec_log = "0";
    s.putTone(1, 1.0, -1, 0.5, 0.25, 8000);
    s.p1->AudioOpenPlay(1);
    s.step(1200);
    EXPECT_TRUE(s.log.isEmpty());
    // Neither the line list nor any file in the logs folder shows a trace of the item.
    EXPECT_TRUE(QDir(s.logsFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(LogLines, UnwritableFolderReportsEveryLineAndPlaybackGoesOn)
{
    QDir(s.logsFolder()).removeRecursively();
    QFile blocker(s.logsFolder()); // a file where the folder should be stops root too
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    for (int n = 1; n <= 2; ++n)
        s.putTone(n, 1.0, -1, 0.5, 0.25, 8000);
    s.seq->CHK_AUTOClick(true);
    s.p1->AudioOpenPlay(1);
    s.step(2500);
    // There is one message per line that could not be written. The file name runs month, day,
    // year, as in 12132026.txt.
    ASSERT_EQ(s.dialogs.messages.size(), 2);
    EXPECT_EQ(s.dialogs.messages[0], "Cannot write to log file : " + s.logsFolder() + "/12132026.txt");
    EXPECT_EQ(s.log.size(), 2); // both items played to their end
}

// The clock is fixed at 08:05:09. The expected text shows that lines end in CRLF: a blank line and
// a START banner, the header and a blank line, the "log disabled!" switch line, then a blank line
// and an END banner.
TEST(PlayLogFile, RunLinesAndHeader)
{
    qv::ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9)));
    qv::test::FakeDialogs dialogs;
    QTemporaryDir dir;
    // The folder comes from the lambda, so the file lands in the temporary directory.
    qv::PlayLog log(clock, dialogs, [&] { return dir.path(); });
    log.writeStartLines();
    log.writeSwitchLine(false);
    log.writeEndLine();
    QFile f(dir.path() + "/12132026.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const QString header = "OPEN     [CH]  - PLAY     - END      - [TIME ] NAME" + QString(60, ' ') + "(FOLDER)";
    // "NAME" ends at index 51 and 60 blanks follow, so "(FOLDER)" starts at index 111, the same
    // column as the "(" of each data line.
    EXPECT_EQ(header.indexOf("(FOLDER)") + 1, 112);
    EXPECT_EQ(text, "\r\n=== START: " + log.dateAndTime() + " ===\r\n" + header + "\r\n\r\n" +
                        "08:05:09 - log disabled!\r\n" + "\r\n=== END: " + log.dateAndTime() + " ===\r\n");
}

} // namespace
