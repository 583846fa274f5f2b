/*
 * Checks PageTable's size rules. Shrinking the grid drops cells and widths beyond the new bounds
 * and keeps those inside. Coordinates outside the grid read empty and ignore writes. Sizes given
 * to the constructor are clamped.
 */
#include "carts/page_table.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PageTable, ResizeKeepsCellsThatStayInside)
{
    PageTable t(12, 26);
    t.setCell(1, 1, "keep");
    // Column 11 lies past the 9 columns kept by the shrink below, so this cell is lost.
    t.setCell(11, 3, "dropped");
    t.setCell(2, 25, "footer");
    t.setColWidth(1, 99);

    t.setColCount(9);
    t.setRowCount(30);
    EXPECT_EQ(t.cell(1, 1), "keep");
    EXPECT_EQ(t.cell(2, 25), "footer");
    EXPECT_EQ(t.colWidth(1), 99);

    t.setColCount(12);
    EXPECT_EQ(t.cell(11, 3), "") << "a cut column comes back empty";
    EXPECT_EQ(t.colWidth(11), PageTable::kDefaultColWidth);
}

TEST(PageTable, OutsideCellsReadEmptyAndIgnoreWrites)
{
    PageTable t(9, 26);
    for (auto [c, r] : {std::pair{-1, 0}, {9, 0}, {0, 26}, {0, -1}}) {
        t.setCell(c, r, "x");
        EXPECT_EQ(t.cell(c, r), "");
    }
    EXPECT_EQ(t, PageTable(9, 26));
}

TEST(PageTable, SizeIsBounded)
{
    // A column count above kMaxCols clamps to it, and a negative row count clamps to zero.
    PageTable t(1'000'000, -5);
    EXPECT_EQ(t.colCount(), PageTable::kMaxCols);
    EXPECT_EQ(t.rowCount(), 0);
}

} // namespace
} // namespace qv
