/*
 * Tests the cart page table: createCartPage builds a nine-column, 26-row grid with a caption row,
 * 24 cart rows and a footer row. fitLoadedPage and Converte_grid1 bring loaded tables of other
 * sizes to that layout. readCartRow and writeCartRow map one row to and from the typed fields of
 * CartRow, and emptyCart and emptyCartResettingColour clear a row. Each test builds its own
 * PageTable, so no state is shared between tests.
 */
#include "carts/cart_page.h"
#include "carts/cart_row.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CartPage, FreshPageHasCaptionsAndDesignedColours)
{
    // Row 0 holds the captions, rows 1 to 24 are the carts and row 25 is the footer.
    const PageTable t = createCartPage();
    ASSERT_EQ(t.colCount(), 9);
    ASSERT_EQ(t.rowCount(), 26);
    const QStringList captions{"N.", "TIPO", "ARQUIVO", "TEMPO", "TITULO", "AUTOR", "INTERPRETE",
                               "DURACAO(SEG)", "DIRETORIO"};
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(t.cell(c, 0), captions[c]);
        EXPECT_EQ(t.colWidth(c), 64);
    }
    // Every cart row starts with the same colour text in column 5, which readCartRow parses to the
    // same number, and with an empty file column.
    for (int n = 1; n <= 24; ++n) {
        EXPECT_EQ(t.cell(5, n), "15461355");
        EXPECT_EQ(readCartRow(t, n).colourValue(), 15461355);
        EXPECT_EQ(t.cell(2, n), "");
    }
    // The footer row lies outside the cart range 1..24, so it gets no colour.
    EXPECT_EQ(t.cell(5, 25), "");
}

TEST(CartPage, OlderTwelveColumnLayoutIsConverted)
{
    // In the twelve-column layout the file name sits in column 11; conversion moves it to column
    // 2.
    PageTable t(12, 26);
    t.setColWidth(2, 250);
    t.setCell(11, 1, "first.mp3");
    t.setCell(3, 1, "3:00");
    t.setCell(8, 1, "/music/");
    t.setCell(11, 24, "last.mp3");
    t.setCell(1, 2, "M");          // stale type without a file name
    t.setCell(2, 2, "stale.mp3");

    // Rows 1 and 24, the first and last cart, keep their type, duration and folder. Row 2 had no
    // file in column 11, so its old column 2 text and its type are both cleared.
    fitLoadedPage(t);
    ASSERT_EQ(t.colCount(), 9);
    ASSERT_EQ(t.rowCount(), 26);
    EXPECT_EQ(t.cell(2, 1), "first.mp3");
    EXPECT_EQ(t.cell(1, 1), "M");
    EXPECT_EQ(t.cell(3, 1), "3:00");
    EXPECT_EQ(t.cell(8, 1), "/music/");
    EXPECT_EQ(t.cell(2, 24), "last.mp3");
    EXPECT_EQ(t.cell(2, 2), "");
    EXPECT_EQ(t.cell(1, 2), "");
    // The width of column 2 survives the conversion.
    EXPECT_EQ(t.colWidth(2), 250);
    // A converted page gets a different caption set from the one createCartPage writes, which is
    // why the fresh-page test expects plain captions.
    EXPECT_EQ(t.cell(0, 0), QString::fromUtf8("  Nº"));
    EXPECT_EQ(t.cell(2, 0), "                       A R Q U I V O S");
    EXPECT_EQ(t.cell(7, 0), QString::fromUtf8("Duração(seg)"));
    EXPECT_EQ(t.cell(8, 0), QString::fromUtf8("Diretório"));
}

TEST(CartPage, NarrowTableKeepsItsFileNames)
{
    // Seven columns are widened to nine. The file and type of row 1 stay in place, and the
    // captions come from yet another set.
    PageTable t(7, 26);
    t.setCell(1, 1, "M");
    t.setCell(2, 1, "song.mp3");
    Converte_grid1(t);
    EXPECT_EQ(t.colCount(), 9);
    EXPECT_EQ(t.cell(2, 1), "song.mp3");
    EXPECT_EQ(t.cell(1, 1), "M");
    EXPECT_EQ(t.cell(4, 0), "Titulo");
}

TEST(CartPage, FittingAddsFooterBlanksAndKeepsNineColumns)
{
    PageTable t = createCartPage();
    // The rows are trimmed from 30 back to 26. Footer row 25 then gets a single space in columns 0
    // to 3 and 8 and empty text in columns 4 to 7, which overwrites the x in every column.
    t.setRowCount(30);
    for (int c = 0; c < 9; ++c)
        t.setCell(c, 25, "x");
    PageTable dropped = t;

    fitLoadedPage(t);
    EXPECT_EQ(t.rowCount(), 26);
    for (int c : {0, 1, 2, 3, 8})
        EXPECT_EQ(t.cell(c, 25), " ");
    for (int c : {4, 5, 6, 7})
        EXPECT_EQ(t.cell(c, 25), "");
    EXPECT_EQ(t.cell(0, 0), "N.") << "a nine-column page is not converted";

    // With the explicit list {4, 6}, column 6 of the footer is emptied while column 5 keeps its x,
    // unlike the default case above.
    fitLoadedPage(dropped, {4, 6});
    EXPECT_EQ(dropped.cell(5, 25), "x");
    EXPECT_EQ(dropped.cell(6, 25), "");
}

TEST(CartRow, WritesAndReadsTypedColumns)
{
    PageTable t = createCartPage();
    // The Brazilian locale writes and reads the duration with a decimal comma.
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    // 183456.78 ms is stored with one decimal as 183456,8; 65280 goes into the colour column.
    writeCartRow(t, 5, CartRow::media(5, "/m/", "a.mp3", "3:03", 183456.78, "T", "A", 65280, pt));
    writeCartRow(t, 6, CartRow::timeEntry(6, 15461355));

    const CartRow m = readCartRow(t, 5);
    EXPECT_EQ(m.durationMs, "183456,8");
    EXPECT_DOUBLE_EQ(*m.durationMsValue(pt), 183456.8);
    EXPECT_EQ(m.colourValue(), 65280);
    EXPECT_EQ(m.fullPath(), "/m/a.mp3");
    EXPECT_TRUE(m.isMedia());
    // A folder without a trailing slash still joins the file name with one slash.
    EXPECT_EQ(CartRow::media(1, "/m", "a.mp3", "", 0, "", "", 0).fullPath(), "/m/a.mp3");

    // A time entry carries fixed marker text in its file and title, a 3 s duration (0:03, 3000 ms)
    // and no folder.
    const CartRow h = readCartRow(t, 6);
    EXPECT_TRUE(h.isTimeEntry());
    EXPECT_EQ(h.file, "=== TIME ===");
    EXPECT_EQ(h.title, "=== TIME ===");
    EXPECT_EQ(h.durationText, "0:03");
    EXPECT_EQ(h.durationMs, "3000");
    EXPECT_EQ(h.folder, "");
}

TEST(CartRow, ColourColumnThatIsNoNumberGivesNothing)
{
    CartRow r;
    // Empty text, letters, trailing junk and a value beyond the 32-bit range all give nullopt.
    for (const char *bad : {"", "abc", "12x", "99999999999"}) {
        r.colour = bad;
        EXPECT_EQ(r.colourValue(), std::nullopt) << bad;
    }
    r.colour = "-16777201"; // a system colour stored by older settings
    EXPECT_EQ(r.colourValue(), -16777201);
}

TEST(CartRow, EmptyingKeepsOrResetsTheColour)
{
    PageTable t = createCartPage();
    writeCartRow(t, 7, CartRow::media(7, "/m/", "a.mp3", "1:00", 60000, "T", "A", 255));
    writeCartRow(t, 8, CartRow::media(8, "/m/", "b.mp3", "1:00", 60000, "T", "A", 255));

    // emptyCart keeps the colour 255, while emptyCartResettingColour writes the colour text it is
    // given.
    emptyCart(t, 7);
    emptyCartResettingColour(t, 8, "15461355");
    for (int n : {7, 8}) {
        const CartRow r = readCartRow(t, n);
        // Concatenating the text fields checks that all of them are empty at once; the millisecond
        // field is reset to 0 rather than emptied.
        EXPECT_EQ(r.number + r.type + r.file + r.durationText + r.title + r.artist + r.folder, "");
        EXPECT_EQ(r.durationMs, "0");
    }
    EXPECT_EQ(t.cell(5, 7), "255");
    EXPECT_EQ(t.cell(5, 8), "15461355");
}

} // namespace
} // namespace qv
