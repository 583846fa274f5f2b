#pragma once
// A never-shown text table: the storage of one cart page or of the jingle
// pad. Cells are addressed (column, row) as in the script file's lines.
#include <QString>

#include <vector>

namespace qv {

class PageTable {
public:
    static constexpr int kDefaultColWidth = 64;
    // Bounds that keep a hostile "cols,rows" line from allocating the machine
    // away; every layout the program knows is far inside them.
    static constexpr int kMaxCols = 256;
    static constexpr int kMaxRows = 4096;

    PageTable() = default;
    PageTable(int cols, int rows);

    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    // Resizing keeps the cells that stay inside; new cells are empty and new
    // columns get the default width. Counts are clamped to 0..kMax*.
    void setColCount(int cols);
    void setRowCount(int rows);

    // Outside the table a read gives an empty text and a write is ignored.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    bool contains(int col, int row) const
    {
        return col >= 0 && row >= 0 && col < m_cols && row < m_rows;
    }

    // Widths in pixels; carried through files, meaningless to the wall.
    int colWidth(int col) const;
    void setColWidth(int col, int width);

    // Every cell empty; size and widths stay.
    void clearCells();

    bool operator==(const PageTable &other) const = default;

private:
    void resize(int cols, int rows);

    int m_cols = 0;
    int m_rows = 0;
    std::vector<QString> m_cells; // row-major
    std::vector<int> m_widths;
};

} // namespace qv
