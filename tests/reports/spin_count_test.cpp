// Which log lines count for which title, and how plays are tallied into rows.
#include "reports/spin_count.h"

#include <QLocale>
#include <gtest/gtest.h>

// Readable failures for Qt text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A play line as the players lay it out: title padded to column 110, then the folder.
QString playLine(const QString &head, const QString &duration, const QString &title, const QString &folder = "/m/")
{
    // Head, then " - [duration] " and the title. With the usual 36-character head the "[" sits at
    // index 39, the column where a jingle's caption also starts.
    QString line = head + " - [" + duration + "] " + title;
    // Padding is added only below 110 characters. Longer lines get " (" right after the title, as
    // in the 80-character title case: 40 + "04:00] " + 80 = 127 characters, so there is no
    // padding.
    if (line.size() < 110)
        line += QString(110 - line.size(), u' ');
    return line + " (" + folder + ")";
}

// Jingle lines (channel 3) carry no "[duration]" of their own. The caption follows the third time
// directly and may itself begin with the button's "[mm:ss]".
QString jingleLine(const QString &caption)
{
    QString line = "10:00:00 [CH3] - 10:00:00 - 10:00:05 - " + caption;
    if (line.size() < 110)
        line += QString(110 - line.size(), u' ');
    return line + " (/j/)";
}

// Each row states whether parseSpinLine returns an entry and, if so, the expected title and
// duration. For example "01:02:03" shortens to "01:02" (hours and minutes), and "(intro)" leaves
// an empty title, so that line does not count.
TEST(SpinLine, WhichLinesCountAndWhatTheyCountAs)
{
    // title and duration stay empty for lines that must not count; they are read only when counts
    // is true.
    const struct {
        const char *what;
        QString line;
        bool counts;
        QString title, duration;
    } cases[] = {
        {"play line", playLine("10:00:00 [CH1] - 10:00:01 - 10:04:02", "04:01", "Blue Moon"), true, "Blue Moon", "04:01"},
        {"pre-loaded item", playLine("10:00:00 [CH2] P  - 10:04:02", "04:01", "Blue Moon"), true, "Blue Moon", "04:01"},
        {"repeated item", playLine("10:00:00 [CH1] - 10:00:01 L 10:09:00", "04:01", "Blue Moon"), true, "Blue Moon", "04:01"},
        {"an hour or more: hours and minutes", playLine("10:00:00 [CH1] - 10:00:00 - 11:02:03", "01:02:03", "Long Mix"),
         true, "Long Mix", "01:02"},
        {"text from a parenthesis on is dropped", playLine("10:00:00 [CH1] - 10:00:00 - 10:04:00", "04:00", "Blue Moon (live)"),
         true, "Blue Moon", "04:00"},
        {"brackets inside the title are kept", playLine("10:00:00 [CH1] - 10:00:00 - 10:04:00", "04:00", "Hit [radio edit] ]x["),
         true, "Hit [radio edit] ]x[", "04:00"},
        {"non-ASCII title", playLine("10:00:00 [CH2] - 10:00:00 - 10:04:00", "04:00", "Canção Ñandú Øre 東京"), true,
         "Canção Ñandú Øre 東京", "04:00"},
        {"title of 110 columns and more, no padding",
         playLine("10:00:00 [CH1] - 10:00:00 - 10:04:00", "04:00", QString(80, 'T')), true, QString(80, 'T'), "04:00"},
        {"empty duration brackets", playLine("10:00:00 [CH1] - 10:00:00 - 10:04:00", "", "Blue Moon"), false, {}, {}},
        {"empty title", playLine("10:00:00 [CH1] - 10:00:00 - 10:04:00", "04:00", ""), false, {}, {}},
        {"title that is all parenthesis", playLine("10:00:00 [CH1] - 10:00:00 - 10:04:00", "04:00", "(intro)"), false, {}, {}},
        {"video line", "CH1v - 10:00:00 - 10:04:00 - [04:00] Clip" + QString(70, ' ') + " (/v/)", false, {}, {}},
        {"column header", "OPEN     [CH]  - PLAY     - END      - [TIME ] NAME" + QString(60, ' ') + "(FOLDER)", false, {}, {}},
        {"start line", "=== START: 13/12/2026 10:00:00 ===", false, {}, {}},
        {"switch line", "10:00:00 - log enabled!", false, {}, {}},
        {"other tag", playLine("10:00:00 [CH4] - 10:00:00 - 10:04:00", "04:00", "Blue Moon"), false, {}, {}},
        {"a cut line", "10:00:00 [CH1] - 10:0", false, {}, {}},
        {"jingle: its caption", jingleLine("Station ID"), true, "Station ID", ""},
        {"jingle: caption up to a parenthesis", jingleLine("Sweeper (short)"), true, "Sweeper", ""},
        {"jingle: brackets in the caption", jingleLine("ID [night]"), true, "ID [night]", ""},
    };
    for (const auto &c : cases) {
        const std::optional<qv::SpinEntry> e = qv::parseSpinLine(c.line);
        // An ASSERT inside the loop ends the whole test at the first case whose counts is wrong,
        // so later cases are not reported.
        ASSERT_EQ(e.has_value(), c.counts) << c.what << ": " << c.line.toStdString();
        // Title and duration are checked only when an entry came back, so non-counting cases never
        // touch their empty fields.
        if (e) {
            EXPECT_EQ(e->title, c.title) << c.what;
            EXPECT_EQ(e->duration, c.duration) << c.what;
        }
    }
}

// A jingle counts under what its button shows: the caption after the button's duration,
// whose "&&" the button needs to show one "&".
TEST(SpinLine, JingleTitlesAreTheCaptionAfterItsDuration)
{
    // The caption is fed in as the jingle line's text. Only a leading "[duration]" followed by a
    // space is split off. "[00:05]ID" keeps its brackets in the title, and "&&&&" halves to "&&".
    const struct {
        const char *caption, *title, *duration;
        bool counts;
    } cases[] = {
        {"[00:08] Bed && Drum", "Bed & Drum", "00:08", true},
        {"[00:08] Rock &&&& Roll", "Rock && Roll", "00:08", true},
        {"[01:02:03] Long Bed", "Long Bed", "01:02", true},
        {"[00:05] Sweeper (short)", "Sweeper", "00:05", true},
        {"[00:05] [night] ID", "[night] ID", "00:05", true},
        {"[night] ID", "[night] ID", "", true},
        {"[00:05]ID", "[00:05]ID", "", true},
        {"Station ID", "Station ID", "", true},
        {"[00:05] ", "", "", false},
        {"[00:05] (intro)", "", "", false},
    };
    for (const auto &c : cases) {
        // The captions are UTF-8 byte strings, decoded before they are laid into a jingle line.
        const std::optional<qv::SpinEntry> e = qv::parseSpinLine(jingleLine(QString::fromUtf8(c.caption)));
        ASSERT_EQ(e.has_value(), c.counts) << c.caption;
        if (e) {
            EXPECT_EQ(e->title, QString::fromUtf8(c.title)) << c.caption;
            EXPECT_EQ(e->duration, QString::fromUtf8(c.duration)) << c.caption;
        }
    }
}

// The default locale is pinned to US English because rows() orders titles by locale. TearDown puts
// the system locale back so later tests see the usual default.
class SpinRows : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Gives one "seq|title|duration|plays" line per row. The two-string arg fills %2 and %3 in one
    // pass, so a "%" inside a title is not expanded again.
    static QString rowsText(const QVector<qv::SpinRow> &rows)
    {
        QStringList out;
        for (const qv::SpinRow &r : rows)
            out << QStringLiteral("%1|%2|%3|%4").arg(r.seq).arg(r.title, r.duration).arg(r.plays);
        return out.join('\n');
    }
};

// The text mixes "\r\n", "\n" and a lone "\r" as line ends and has an END line in the middle.
// Apple is still counted 3 times: "Apple (live)", "Apple", and the "Apple" after the END line,
// with the latest duration 04:12. Seq numbers follow the sorted order.
TEST_F(SpinRows, EqualTitlesCountTogetherInLocaleOrder)
{
    qv::SpinCounter counter;
    const QString h = "10:00:00 [CH1] - 10:00:00 - 10:04:00";
    const QString text = playLine(h, "04:00", "banana") + "\r\n" + playLine(h, "03:00", "Banana") + "\r\n" +
                         playLine(h, "04:10", "Apple (live)") + "\r\n" + playLine(h, "04:11", "Apple") + "\r\n" +
                         "=== END: 13/12/2026 23:00:00 ===\r\n" + playLine(h, "04:12", "Apple") + "\n" +
                         playLine(h, "02:00", "cherry") + "\r" + jingleLine("ID") + "\r\n";
    // The whole multi-line text goes in with a single call; rows() then gives the tally.
    counter.addLogText(text);
    // Case-sensitive: "banana" and "Banana" are two titles; the locale puts letters in
    // alphabetical order whatever their case, and the duration is the latest play's.
    EXPECT_EQ(rowsText(counter.rows()).toStdString(), "1|Apple|04:12|3\n"
                                                      "2|banana|04:00|1\n"
                                                      "3|Banana|03:00|1\n"
                                                      "4|cherry|02:00|1\n"
                                                      "5|ID||1");
}

TEST_F(SpinRows, OneTitleOnceGivesOneRow)
{
    qv::SpinCounter counter;
    counter.addLogText(playLine("10:00:00 [CH2] - 10:00:00 - 10:04:00", "04:00", "Only One"));
    // A text without a trailing newline still yields its one play.
    EXPECT_EQ(rowsText(counter.rows()).toStdString(), "1|Only One|04:00|1");
}

} // namespace
