/*
 * Checks that describeLogLine reads every kind of play-log line back into its kind, channel,
 * times, duration, title and folder. It also checks that conninfoForDisplay shows a connection
 * string's parts and never its password. The cases are tables, each run under SCOPED_TRACE so that
 * a failure names its line.
 */
#include "log/log_line_facts.h"
#include "log/pg_link.h"
#include "log/play_log.h"

#include <gtest/gtest.h>

namespace {

// Pads a line with spaces to column 110, as the log writes it, and appends the suffix. A longer
// line gets the suffix straight after its text.
QString padded(QString s, const QString &suffix)
{
    if (s.size() < 110)
        s += QString(110 - s.size(), u' ');
    return s + suffix;
}

TEST(LogLineFacts, EveryLineKindIsReadBackIntoItsFields)
{
    using K = qv::LogLineKind;
    // A jingle line keeps its whole "[00:08] …" caption as the title and has no duration. A video
    // line's play time is its open time.
    const struct {
        QString line;
        K kind;
        int channel;
        const char *open, *play, *end, *duration, *title, *folder;
    } cases[] = {
        {padded("08:00:01 [CH1] - 08:00:02 - 08:03:30 - [03:28] Song A (live)", " (/m/a/)"), K::Player, 1,
         "08:00:01", "08:00:02", "08:03:30", "03:28", "Song A (live)", "/m/a/"},
        // Pre-loaded: no play time, "P" for the dash.
        {padded("08:00:01 [CH2] P  - 08:09:00 - [01:02:03] Long set", " (/m/(old) b/)"), K::Player, 2, "08:00:01",
         "", "08:09:00", "01:02:03", "Long set", "/m/(old) b/"},
        // Repeated: " L " before the end time.
        {padded("08:00:01 [CH1] - 08:00:02 L 08:10:00 - [02:00] Loop", " (/m/)"), K::Player, 1, "08:00:01",
         "08:00:02", "08:10:00", "02:00", "Loop", "/m/"},
        // A title past column 110: the suffix follows it directly.
        {"08:00:01 [CH1] - 08:00:02 - 08:03:30 - [03:28] " + QString(80, u'x') + " (/m/c/)", K::Player, 1, "08:00:01",
         "08:00:02", "08:03:30", "03:28", qPrintable(QString(80, u'x')), "/m/c/"},
        {padded("09:00:00 [CH3] - 09:00:01 - 09:00:09 - [00:08] Ident && more", " (/j/)"), K::Jingle, 3, "09:00:00",
         "09:00:01", "09:00:09", "", "[00:08] Ident && more", "/j/"},
        {padded("CH2v - 10:00:00 - 10:04:00 - [04:00] Clip", " (/v/)"), K::Video, 2, "10:00:00", "10:00:00",
         "10:04:00", "04:00", "Clip", "/v/"},
        {"\r\n=== START: 13/12/2026 08:05:09 ===", K::Start, 0, "", "", "", "", "", ""},
        {"\r\n=== END: 13/12/2026 18:05:09 ===", K::End, 0, "", "", "", "", "", ""},
        {qv::PlayLog::columnHeader(), K::Header, 0, "", "", "", "", "", ""},
        {"08:05:09 - log enabled!", K::Switch, 0, "08:05:09", "", "", "", "", ""},
        {"something else entirely", K::Other, 0, "", "", "", "", "", ""},
    };
    for (const auto &c : cases) {
        const qv::LogLineFacts f = qv::describeLogLine(c.line);
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.channel, c.channel);
        EXPECT_EQ(f.openTime, QString::fromUtf8(c.open));
        EXPECT_EQ(f.playTime, QString::fromUtf8(c.play));
        EXPECT_EQ(f.endTime, QString::fromUtf8(c.end));
        EXPECT_EQ(f.duration, QString::fromUtf8(c.duration));
        EXPECT_EQ(f.title, QString::fromUtf8(c.title));
        EXPECT_EQ(f.folder, QString::fromUtf8(c.folder));
    }
}

// Each case lists parts that must appear quoted in the shown text. The password's value, and the
// word itself, must never appear.
TEST(ConninfoForDisplay, NeverShowsAPassword)
{
    const struct {
        const char *conninfo;
        QStringList shown; // each must be there
    } cases[] = {
        {"host=db port=5432 dbname=station user=air password=hunter2",
         {"host='db'", "port='5432'", "dbname='station'", "user='air'"}},
        {"postgresql://air:hunter2@db:5432/station", {"host='db'", "port='5432'", "dbname='station'", "user='air'"}},
        {"host=db password='it\\'s hunter2'", {"host='db'"}},
        // Unreadable: libpq's own message would quote the text, so nothing of it is shown.
        {"host=db password hunter2", {"(a connection string that cannot be read)"}},
    };
    for (const auto &c : cases) {
        const QString shown = qv::conninfoForDisplay(QString::fromUtf8(c.conninfo));
        for (const QString &part : c.shown)
            EXPECT_TRUE(shown.contains(part)) << c.conninfo << " -> " << shown.toStdString();
        EXPECT_FALSE(shown.contains("hunter2")) << c.conninfo << " -> " << shown.toStdString();
        EXPECT_FALSE(shown.contains("password")) << c.conninfo << " -> " << shown.toStdString();
    }
}

} // namespace
