/*
 * Exercises the script format end to end: renderScript and writeScriptFile produce it, parseScript
 * and readScriptFile read it back into a PageTable, and fitLoadedPage trims an older 12-column
 * page to 9. The tests pin the byte layout: BOM, size line, cw width lines, then col,row,text cell
 * lines ending in CR LF. They also check that text and encodings survive, and that corrupt or
 * damaged input is refused or flagged without touching the table. Other tests check that pipes,
 * folders, devices and oversized files are refused before reading, and that a save replaces the
 * file whole, even on a full disk.
 */
#include "carts/cart_caption.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/stat.h>

namespace qv {
namespace {

// Parses into a fresh default table and records a test failure carrying the parser's message if it
// refuses; the table is returned either way, and "x.rot" only names the input in errors.
PageTable parsed(const QByteArray &bytes)
{
    PageTable t;
    const ScriptResult r = parseScript(bytes, t, "x.rot");
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return t;
}

// Gives an empty array when the file cannot be opened, so a missing file never equals a rendered
// script, which always holds at least its BOM and size line.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A page as the wall leaves it after some work.
PageTable workedPage()
{
    // Commas, ampersands, non-ASCII paths and titles, a time entry, a widened column and
    // single-space cells in row 25 make a round trip keep each kind of content; a space is not
    // empty, so those cells must be written.
    PageTable t = createCartPage();
    const QLocale en(QLocale::English);
    writeCartRow(t, 1, CartRow::media(1, "/music/Rock & Roll/", "Crosby, Stills & Nash.mp3", "4:05",
                                      245123.4, "Suite, Judy Blue Eyes", "Crosby, Stills, Nash & Young",
                                      65280, en));
    writeCartRow(t, 2, CartRow::timeEntry(2, 15461355));
    writeCartRow(t, 24, CartRow::media(24, QString::fromUtf8("/música/ação/"), QString::fromUtf8("Canção.mp3"),
                                       "1:02:03", 3723000, QString::fromUtf8("Canção ☀"), "", 3309306, en));
    t.setColWidth(3, 120);
    for (int c : {0, 1, 2, 3, 8})
        t.setCell(c, 25, " ");
    return t;
}

TEST(ScriptFile, RoundTripKeepsRowsColoursCaptionsAndWidths)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.rot");
    const PageTable page = workedPage();
    ASSERT_TRUE(writeScriptFile(path, page).ok);

    PageTable back;
    const ScriptResult r = readScriptFile(path, back);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Whole-table equality covers every cell and every column width; the loop then compares the
    // caption paintedCaption builds for each of rows 1 to 24.
    EXPECT_EQ(back, page);
    for (int n = 1; n <= 24; ++n)
        EXPECT_EQ(paintedCaption(readCartRow(back, n), "1"), paintedCaption(readCartRow(page, n), "1"));
    EXPECT_EQ(readCartRow(back, 1).title, "Suite, Judy Blue Eyes");
    EXPECT_EQ(readCartRow(back, 1).colourValue(), 65280);
}

TEST(ScriptFile, WrittenBytesFollowTheFormat)
{
    PageTable t = createCartPage();
    t.setCell(2, 3, "a, b");
    const QByteArray bytes = renderScript(t);

    // A fresh cart page is 9 columns by 26 rows with every column at width 64; the size line comes
    // right after the UTF-8 byte order mark.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "9,26\r\ncw 0,64\r\ncw 1,64\r\n"));
    // All width lines come before any cell line, and the cell lines start with header row 0.
    EXPECT_TRUE(bytes.contains("\r\ncw 8,64\r\n0,0,N.\r\n1,0,TIPO\r\n"));
    // Cells go row by row and by column within a row, and a text with commas is written as it
    // stands after the second comma.
    EXPECT_TRUE(bytes.contains("\r\n5,2,15461355\r\n2,3,a, b\r\n5,3,15461355\r\n"));
    // Row 25 of a fresh page holds nothing, so the last line written is row 24's last cell.
    EXPECT_TRUE(bytes.endsWith("5,24,15461355\r\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "every line ends in CR LF";
    EXPECT_FALSE(bytes.contains("\r\n,")) << "empty cells are not written";
}

TEST(ScriptFile, CommasStayInTheCellText)
{
    // Only the first two commas split a line; everything after the second comma, further and
    // trailing commas included, is the cell's text.
    const PageTable t = parsed("9,26\r\n4,7,Smith, Jones, and Co,\r\n2,7,,leading comma\r\n");
    EXPECT_EQ(t.cell(4, 7), "Smith, Jones, and Co,");
    EXPECT_EQ(t.cell(2, 7), ",leading comma");
}

TEST(ScriptFile, LineBreaksInCellsAreEscapedAndCutOnReading)
{
    // Each case holds the cell text, the cell line renderScript must write for it, and the text
    // parseScript must give back. The written lines show CR becoming a tab, LF becoming char 8 and
    // NUL becoming char 1.
    struct {
        const char *what;
        QString text;
        QByteArray line; // as written
        QString back;    // as read
    } cases[] = {
        {"cr lf", "first\r\nsecond", "1,4,first\t\bsecond", "first"},
        {"lone lf", "first\nsecond", "1,4,first\bsecond", "first"},
        {"lf and nul", QString("a\nb") + QChar(0) + "c", "1,4,a\bb\x01" "c", "a"},
        // Only a text holding char 8 is unescaped: a lone CR comes back as a tab.
        {"lone cr", "a\rb", "1,4,a\tb", "a\tb"},
        {"tab stays", "a\tb", "1,4,a\tb", "a\tb"},
    };
    for (const auto &c : cases) {
        PageTable t(9, 26);
        t.setCell(1, 4, c.text);
        const QByteArray bytes = renderScript(t);
        EXPECT_TRUE(bytes.contains("\r\n" + c.line + "\r\n")) << c.what;
        const PageTable back = parsed(bytes);
        EXPECT_EQ(back.cell(1, 4), c.back) << c.what;
        // Nothing after the break may become a cell of its own.
        PageTable expected(9, 26);
        expected.setCell(1, 4, c.back);
        EXPECT_EQ(back, expected) << c.what;
    }
}

TEST(ScriptFile, LoneLineFeedCannotInjectACell)
{
    PageTable t(9, 26);
    // Unescaped, the LF would end the line and "5,1,255" would be read as a cell of its own;
    // escaped, it is cut off on reading with the rest of the text.
    t.setCell(4, 1, "Title\n5,1,255");
    const PageTable back = parsed(renderScript(t));
    EXPECT_EQ(back.cell(5, 1), "");
    EXPECT_EQ(back.cell(4, 1), "Title");
}

TEST(ScriptFile, ReadsEveryEncodingAndLineEnd)
{
    const QString title = QString::fromUtf8("Ação é «já»");
    const QByteArray utf8 = title.toUtf8();
    // The same title in Windows-1252, one byte per character, so the parser must decode a file
    // that is not UTF-8 this way.
    const QByteArray cp1252 = "A\xE7\xE3o \xE9 \xABj\xE1\xBB";
    // Builds UTF-16 by hand after a byte order mark, writing each code unit low byte first for
    // little-endian and high byte first for big-endian.
    auto utf16 = [](const QString &s, bool le) {
        QByteArray b = le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar ch : s) {
            const char lo = char(ch.unicode() & 0xFF), hi = char(ch.unicode() >> 8);
            b += le ? lo : hi;
            b += le ? hi : lo;
        }
        return b;
    };
    struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"utf-8 with bom", "\xEF\xBB\xBF" "9,26\r\ncw 4,80\r\n4,3," + utf8 + "\r\n"},
        {"utf-8 without bom", "9,26\r\ncw 4,80\r\n4,3," + utf8 + "\r\n"},
        {"windows-1252", "9,26\r\ncw 4,80\r\n4,3," + cp1252 + "\r\n"},
        {"cr only", "9,26\rcw 4,80\r4,3," + utf8 + "\r"},
        {"lf only, no final break", "9,26\ncw 4,80\n4,3," + utf8},
        {"mixed", "9,26\r\ncw 4,80\n4,3," + utf8 + "\r"},
        {"utf-16le", utf16("9,26\r\ncw 4,80\r\n4,3," + title + "\r\n", true)},
        {"utf-16be", utf16("9,26\r\ncw 4,80\r\n4,3," + title + "\r\n", false)},
    };
    // Every case must yield the same size, title and width, so the encoding is worked out from the
    // BOM or the bytes, and CR, LF and CR LF line ends are all accepted, mixed or without a final
    // break.
    for (const auto &c : cases) {
        const PageTable t = parsed(c.bytes);
        EXPECT_EQ(t.colCount(), 9) << c.what;
        EXPECT_EQ(t.rowCount(), 26) << c.what;
        EXPECT_EQ(t.cell(4, 3), title) << c.what;
        EXPECT_EQ(t.colWidth(4), 80) << c.what;
    }
}

TEST(ScriptFile, OlderTwelveColumnScriptLoads)
{
    QByteArray bytes = "12,26\r\n";
    for (int c = 0; c < 12; ++c)
        bytes += "cw " + QByteArray::number(c) + ",64\r\n";
    bytes += "11,0,  A R Q U I V O S\r\n11,1,one.mp3\r\n3,1,0:30\r\n8,1,/m/\r\n11,5,five, with comma.mp3\r\n";
    PageTable t = parsed(bytes);
    ASSERT_EQ(t.colCount(), 12);
    // After fitting, the page has 9 columns. The file names held in column 11 end up in the rows'
    // file field, joined to column 8's folder for the full path. Row 1, which has a file, reads as
    // type M, and row 2, which has none, stays untyped.
    fitLoadedPage(t);
    EXPECT_EQ(t.colCount(), 9);
    EXPECT_EQ(readCartRow(t, 1).fullPath(), "/m/one.mp3");
    EXPECT_EQ(readCartRow(t, 1).type, "M");
    EXPECT_EQ(readCartRow(t, 5).file, "five, with comma.mp3");
    EXPECT_EQ(readCartRow(t, 2).type, "");
}

TEST(ScriptFile, CorruptFirstLineIsRefusedAndTableKept)
{
    const QByteArray rest = "\r\n2,1,song.mp3\r\n";
    // Each first line is refused: no comma, non-numbers, a zero or negative count, a count too
    // large, or three fields. The table passed in must stay exactly as it was.
    for (const QByteArray first : {"", "abc", "9", "0,26", "9,0", "9,x", "-1,26", "9,-26",
                                   "99999,26", "9,99999999", "x,y,z"}) {
        PageTable t = createCartPage();
        const ScriptResult r = parseScript(first + rest, t, "/scripts/morning.rot");
        EXPECT_FALSE(r.ok) << first.constData();
        // The message carries the name given to parseScript, not a name taken from the bytes.
        EXPECT_EQ(r.error, "File contains no data or corrupt file /scripts/morning.rot");
        EXPECT_EQ(t, createCartPage()) << first.constData();
    }
    PageTable t;
    EXPECT_FALSE(parseScript({}, t, "empty.rot").ok);
    // Blanks around the numbers are tolerated.
    EXPECT_EQ(parsed(" 9 , 26 \r\n").rowCount(), 26);
}

TEST(ScriptFile, StrayLinesAreIgnoredOrReadAsCellZero)
{
    const PageTable t = parsed("9,26\r\n"
                               "cw\r\ncw 3\r\ncw x,5\r\ncw 99,5\r\ncw 2,\r\ncw,7\r\n" // bad widths
                               "5\r\n5,\r\n\r\n"                                   // fewer than two commas
                               "-1,3,neg\r\n9,3,wide\r\n3,26,low\r\n"             // outside
                               "abc,def,zero\r\n");                                // missing numbers count as 0
    // The whole-table comparison shows that no width changed and that no stray line set any cell
    // but (0, 0).
    PageTable expected(9, 26);
    expected.setCell(0, 0, "zero");
    EXPECT_EQ(t, expected);
}

TEST(ScriptFile, DamageIsToldFromWhatTheFileDeclares)
{
    const QByteArray whole = renderScript(workedPage());
    // Cuts just before the first cell line; the +2 keeps the CR LF that ends the last width line.
    const QByteArray widths = whole.left(whole.indexOf("\r\n0,0,") + 2);
    QByteArray noise;
    for (int i = 0; i < 40; ++i)
        noise += "\x7F\x05garbage " + QByteArray::number(i) + "\r\n";
    const struct {
        const char *what;
        QByteArray bytes;
        bool damaged;
    } cases[] = {
        {"as written", whole, false},
        {"lost its last carts", whole.left(whole.indexOf("\r\n2,24,") + 2), false},
        {"one stray line", whole + "stray\r\n", false},
        {"first line only", "9,26\r\n", true},
        {"widths only, cells cut away", widths, true},
        {"half the widths", "9,26\r\ncw 0,64\r\ncw 1,64\r\ncw 2,64\r\ncw 3,64\r\n2,1,a.mp3\r\n", true},
        {"no widths, a few cells", "9,26\r\n1,1,M\r\n2,1,c1.mp3\r\n", true},
        {"noise after the widths", widths + noise, true},
    };
    // Damage never makes the parse fail, only looksDamaged differs. Losing the last carts or one
    // stray line leaves it false. A file that is little more than its declarations, or whose body
    // after the widths is noise, sets it.
    for (const auto &c : cases) {
        PageTable t;
        const ScriptResult r = parseScript(c.bytes, t, "x.rot");
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.looksDamaged, c.damaged) << c.what;
    }
    EXPECT_EQ(damagedScriptMessage("/s/a.rot"), "The script file /s/a.rot looks damaged: most of what it declares is "
                                                "missing or cannot be read. The page shows what could be read.");
}

TEST(ScriptFile, GarbageNeverCrashesOrGrowsTheTable)
{
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential generator, so every run feeds the same 200 inputs.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes = round % 2 ? QByteArray("9,26\r\n") : QByteArray();
        const int n = int(next() % 4000);
        for (int i = 0; i < n; ++i) {
            // The value's top byte: below 128 it picks a character from bias, otherwise it is
            // added as a raw high byte.
            const auto b = next() >> 24;
            // Plenty of digits, commas and breaks so that lines look half-valid.
            static const char bias[] = "0123456789,,,\r\n\ncw 8\x01\x09";
            // sizeof bias - 1 leaves out the string's terminating NUL.
            bytes += b < 128 ? bias[b % (sizeof bias - 1)] : char(b);
        }
        PageTable t;
        const ScriptResult r = parseScript(bytes, t, "g.rot");
        // An accepted parse must stay within kMaxCols and kMaxRows whatever the lines declare; a
        // refused one must leave the default table untouched.
        if (r.ok) {
            EXPECT_LE(t.colCount(), PageTable::kMaxCols);
            EXPECT_LE(t.rowCount(), PageTable::kMaxRows);
        } else {
            EXPECT_EQ(t, PageTable());
        }
        // Odd rounds start with a valid size line, so no garbage after it may make the parse fail
        // or change the size.
        if (round % 2) {
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(t.colCount(), 9);
            EXPECT_EQ(t.rowCount(), 26);
        }
    }
}

TEST(ScriptFile, MissingFileIsAnError)
{
    QTemporaryDir dir;
    PageTable t = createCartPage();
    // The error names the missing file, and the table passed in is left as it was.
    const ScriptResult r = readScriptFile(dir.filePath("nope.rot"), t);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("nope.rot"));
    EXPECT_EQ(t, createCartPage());
}

TEST(ScriptFile, OnlyRegularFilesOfSaneSizeAreReadAndNothingBlocks)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.rot");
    // Opening a FIFO for reading blocks until a writer appears, so this case passes only if
    // readScriptFile refuses it without blocking.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToFifo = dir.filePath("link.rot");
    // The link resolves to the FIFO and must be refused in the same words as the FIFO itself.
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString folder = dir.filePath("folder.rot");
    ASSERT_TRUE(QDir().mkdir(folder));
    // A valid start, then more than any page can hold (sparse: no disk space used).
    const QString huge = dir.filePath("huge.rot");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("9,26\r\n2,1,x.mp3\r\n");
        // One byte past kMaxScriptBytes; the valid start shows it is the size alone that gets this
        // file refused.
        ASSERT_TRUE(f.resize(kMaxScriptBytes + 1));
    }
    // Each is refused with what it is, not called a damaged script.
    const struct {
        QString path;
        const char *what;
    } cases[] = {
        {fifo, "a pipe (FIFO)"},   {linkToFifo, "a pipe (FIFO)"},     {folder, "a folder"},
        {huge, "larger than 4 MiB"}, {"/dev/zero", "a device"}, {"/dev/urandom", "a device"},
    };
    for (const auto &c : cases) {
        PageTable t = createCartPage();
        const ScriptResult r = readScriptFile(c.path, t);
        EXPECT_FALSE(r.ok) << c.path.toStdString();
        EXPECT_EQ(r.error, QStringLiteral("Cannot open file \"%1\": it is %2, not a script file.").arg(c.path, c.what));
        EXPECT_EQ(t, createCartPage()) << c.path.toStdString();
    }
    // Right at the cap is still a script.
    ASSERT_TRUE(QFile::resize(huge, kMaxScriptBytes));
    PageTable t;
    EXPECT_TRUE(readScriptFile(huge, t).ok);
}

TEST(ScriptFile, SavingReplacesTheWholeFileAndLeavesNoTemporaries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.rot");
    ASSERT_TRUE(writeScriptFile(path, workedPage()).ok);
    const qint64 longSize = QFileInfo(path).size();

    PageTable small(9, 26);
    small.setCell(2, 1, "x.mp3");
    ASSERT_TRUE(writeScriptFile(path, small).ok);
    // The shorter save gives a shorter file, so no tail of the old script is left after the new
    // one.
    EXPECT_LT(QFileInfo(path).size(), longSize);
    EXPECT_EQ(readAll(path), renderScript(small));
    // Hidden files are listed too, so a leftover temporary file with a dot name would show here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.rot"});
}

TEST(ScriptFile, FailedSaveReportsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    // No such folder.
    const ScriptResult r = writeScriptFile(dir.filePath("missing/page.rot"), createCartPage());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("page.rot"));

    // The target is a folder: the save fails and whatever was there stays.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.rot"));
    EXPECT_FALSE(writeScriptFile(dir.filePath("taken.rot"), createCartPage()).ok);
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.rot")).isDir());
    // The refused save may leave no file of any kind, hidden ones included, next to the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// A page with every cart filled: the rendered script is several pages of the disk long.
PageTable fullPage()
{
    // Long folder and title texts on all 24 carts make the rendered script larger than three
    // 4096-byte blocks, so a partly free disk can take some of it but not all.
    PageTable t = createCartPage();
    const QLocale en(QLocale::English);
    for (int n = 1; n <= 24; ++n)
        writeCartRow(t, n, CartRow::media(n, "/music/" + QString(200, u'f') + "/", QStringLiteral("cart %1.mp3").arg(n),
                                          "3:30", 210000, QString(300, u't') + QString::number(n),
                                          QStringLiteral("An artist with a long name %1").arg(n), 65280, en));
    return t;
}

TEST(ScriptFile, FullDiskKeepsTheOldScriptOrWritesTheNewOne)
{
    // Needs a small filesystem the test can mount and fill; without one, the test is skipped with
    // the reason given.
    test::SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = disk.filePath("morning.rot");
    PageTable old(9, 26);
    old.setCell(2, 1, "old.mp3");
    const PageTable page = fullPage();
    ASSERT_GT(renderScript(page).size(), 3 * 4096);

    // Free space from none to more than the new script needs: every save either fails and
    // keeps the old file byte for byte, or succeeds with the whole new file.
    for (const qint64 free : {0, 4096, 2 * 4096, 16 * 4096}) {
        disk.unfill();
        ASSERT_TRUE(writeScriptFile(path, old).ok);
        // Each round first writes the old script on an emptied disk, then fills the disk to leave
        // the given amount free.
        ASSERT_TRUE(disk.fill(free));
        const ScriptResult r = writeScriptFile(path, page);
        const QByteArray after = readAll(path);
        if (r.ok) {
            EXPECT_TRUE(after == renderScript(page)) << "free " << free << ": " << after.size() << " bytes";
        } else {
            EXPECT_TRUE(after == renderScript(old)) << "free " << free << ": " << after.size() << " bytes";
            EXPECT_TRUE(r.error.contains(path)) << r.error.toStdString();
        }
        // Only the round with 16 blocks free may succeed; the tighter ones must fail rather than
        // leave a cut file.
        EXPECT_EQ(r.ok, free >= 16 * 4096) << free;
        // Checked after failures too, so a failed save must remove its own temporary file.
        EXPECT_EQ(disk.entries(), QStringList{"morning.rot"}) << "no temporary left behind, free " << free;
    }
}

} // namespace
} // namespace qv
