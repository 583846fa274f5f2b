/*
 * Stores a cols x rows grid of texts in row-major order, with one width per column; every size
 * change rebuilds the grid through resize.
 */
#include "carts/page_table.h"

#include <algorithm>

namespace qv {

PageTable::PageTable(int cols, int rows)
{
    resize(cols, rows);
}

void PageTable::resize(int cols, int rows)
{
    // Negative counts become 0 and large ones stop at kMaxCols or kMaxRows.
    cols = std::clamp(cols, 0, kMaxCols);
    rows = std::clamp(rows, 0, kMaxRows);
    std::vector<QString> cells(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    // Only the rectangle both sizes share is carried over, moved from index row*m_cols+c to
    // row*cols+c; cells outside it are dropped.
    for (int r = 0; r < std::min(rows, m_rows); ++r)
        for (int c = 0; c < std::min(cols, m_cols); ++c)
            cells[static_cast<size_t>(r) * cols + c] = std::move(m_cells[static_cast<size_t>(r) * m_cols + c]);
    m_cells = std::move(cells);
    // Kept columns keep their widths; added columns get kDefaultColWidth.
    m_widths.resize(static_cast<size_t>(cols), kDefaultColWidth);
    m_cols = cols;
    m_rows = rows;
}

void PageTable::setColCount(int cols)
{
    resize(cols, m_rows);
}

void PageTable::setRowCount(int rows)
{
    resize(m_cols, rows);
}

QString PageTable::cell(int col, int row) const
{
    if (!contains(col, row))
        return {};
    return m_cells[static_cast<size_t>(row) * m_cols + col];
}

void PageTable::setCell(int col, int row, const QString &text)
{
    if (contains(col, row))
        m_cells[static_cast<size_t>(row) * m_cols + col] = text;
}

int PageTable::colWidth(int col) const
{
    // Outside the columns the width reads as 0, and a write there is ignored.
    return col >= 0 && col < m_cols ? m_widths[static_cast<size_t>(col)] : 0;
}

void PageTable::setColWidth(int col, int width)
{
    if (col >= 0 && col < m_cols)
        m_widths[static_cast<size_t>(col)] = width;
}

void PageTable::clearCells()
{
    for (QString &c : m_cells)
        c.clear();
}

} // namespace qv
