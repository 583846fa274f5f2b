// The report grid: sorting by a column keeps the period row last.
#include "reports/spin_table_model.h"

#include <gtest/gtest.h>

namespace {

// A built report from 12/1 to 12/13 with four rows (seq, title, duration, plays). Beta and beta
// differ only in case, so the title sorts can be checked on a tie.
qv::SpinReport sample()
{
    qv::SpinReport r;
    r.built = true;
    r.first = QDate(2026, 12, 1);
    r.last = QDate(2026, 12, 13);
    r.rows = {{1, "alpha", "03:00", 10}, {2, "Beta", "01:00", 9}, {3, "beta", "02:00", 2}, {4, "Gamma", "10:00", 1}};
    return r;
}

// Joins one column's cells, including the trailing period row.
QString column(const qv::SpinTableModel &m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.cellText(r, c);
    return out.join('|');
}

// Each case sorts a fresh model. Qty ascending goes 1, 2, 9, 10 (Gamma, beta, Beta, alpha).
// Duration descending goes 10:00, 03:00, 02:00, 01:00. In every case the period text stays in the
// last row.
TEST(SpinTable, SortingKeepsThePeriodRowLast)
{
    const struct {
        int column;
        Qt::SortOrder order;
        const char *titles;
    } cases[] = {
        {qv::SpinTableModel::Title, Qt::DescendingOrder, "Gamma|Beta|beta|alpha|2026.12.01 to 2026.12.13"},
        {qv::SpinTableModel::Title, Qt::AscendingOrder, "alpha|Beta|beta|Gamma|2026.12.01 to 2026.12.13"},
        // Numbers by value: 10 after 9, not before 2.
        {qv::SpinTableModel::Qty, Qt::AscendingOrder, "Gamma|beta|Beta|alpha|2026.12.01 to 2026.12.13"},
        {qv::SpinTableModel::Duration, Qt::DescendingOrder, "Gamma|alpha|beta|Beta|2026.12.01 to 2026.12.13"},
        {qv::SpinTableModel::Seq, Qt::DescendingOrder, "Gamma|beta|Beta|alpha|2026.12.01 to 2026.12.13"},
    };
    for (const auto &c : cases) {
        qv::SpinTableModel m;
        m.setReport(sample());
        m.sort(c.column, c.order);
        EXPECT_EQ(column(m, qv::SpinTableModel::Title).toStdString(), c.titles) << c.column;
        EXPECT_EQ(m.cellText(m.rowCount() - 1, qv::SpinTableModel::Seq), "Period:");
    }
}

// With no report, the grid still has one row, the period footer. It shows "Period:" in the Seq
// column and empty text under Title.
TEST(SpinTable, HeaderAndFooterOfAnEmptyGrid)
{
    qv::SpinTableModel m;
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_FALSE(m.hasResults());
    QStringList header;
    for (int c = 0; c < m.columnCount(); ++c)
        header << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(header.join('|').toStdString(), "Seq|Title|Duration|Qty");
    EXPECT_EQ(column(m, 0), "Period:");
    EXPECT_EQ(column(m, 1), "");
}

} // namespace
