/*
 * Draws the spin report onto a paged device in a fixed logical grid, scaled so the grid fills the
 * page's width. reportRowsPerPage turns the page's height in those units into a row count after
 * the title, header and bottom band; reportPageCount adds one item for the period row.
 * printSpinReport takes cell text from SpinTableModel and on each page draws the title, the
 * header, its slice of rows with the model's last row bold, and the date and page number at the
 * bottom.
 */
#include "report_print.h"

#include "spin_table_model.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

namespace qv {

namespace {

// The grid's own column widths; the page is drawn in these units and scaled to fit.
constexpr int kColumnWidths[SpinTableModel::ColumnCount] = {50, 400, 60, 50};
// Must equal the sum of kColumnWidths, or the grid no longer spans the page exactly.
constexpr int kGridWidth = 50 + 400 + 60 + 50;
constexpr int kRowHeight = 18;
constexpr int kTitleHeight = 34;
constexpr int kBottomHeight = 26;
constexpr int kFontPixels = 9;

// A page 1120 pixels wide gives a scale of 2.0.
double scaleFor(const QSize &page)
{
    return static_cast<double>(page.width()) / kGridWidth;
}

// A 1120 by 1584 page is 792 units high at that scale.
double logicalHeight(const QSize &page)
{
    return page.height() / scaleFor(page);
}

void drawRow(QPainter &p, int y, const QStringList &cells, bool bold, bool numbersRight)
{
    QFont f = p.font();
    f.setBold(bold);
    p.setFont(f);
    const QFontMetrics fm(f);
    int x = 0;
    for (int c = 0; c < SpinTableModel::ColumnCount; ++c) {
        const QRect box(x, y, kColumnWidths[c], kRowHeight);
        p.drawRect(box);
        const QRect inner = box.adjusted(2, 0, -2, 0);
        const bool right = numbersRight && (c == SpinTableModel::Seq || c == SpinTableModel::Qty);
        p.drawText(inner, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   fm.elidedText(cells.value(c), Qt::ElideRight, inner.width()));
        x += kColumnWidths[c];
    }
}

} // namespace

int reportRowsPerPage(const QSize &pageSize)
{
    if (pageSize.isEmpty())
        return 1;
    // For 792 units: 792 - 34 - 26 - 18 = 714, and 714 / 18 floors to 39 rows.
    const double free = logicalHeight(pageSize) - kTitleHeight - kBottomHeight - kRowHeight;
    return std::max(1, static_cast<int>(std::floor(free / kRowHeight)));
}

int reportPageCount(int resultRows, int rowsPerPage)
{
    const int items = resultRows + 1; // the period row follows the last result
    // 78 results make 79 items, three pages at 39 per page; no results still gives one page.
    return std::max(1, (items + rowsPerPage - 1) / rowsPerPage);
}

int printSpinReport(QPagedPaintDevice &device, const SpinReport &report, const QDate &today)
{
    SpinTableModel model;
    model.setReport(report);
    const QSize page(device.width(), device.height());
    const int perPage = reportRowsPerPage(page);
    const int items = model.rowCount();
    const int pages = reportPageCount(static_cast<int>(report.rows.size()), perPage);
    const double scale = scaleFor(page);
    const int bottom = static_cast<int>(logicalHeight(page));

    QPainter p;
    // A device the painter cannot open gives no pages.
    if (!p.begin(&device))
        return 0;
    QStringList header;
    for (int c = 0; c < SpinTableModel::ColumnCount; ++c)
        header << SpinTableModel::headerText(c);
    const QString date = today.toString(QStringLiteral("dd/MM/yyyy"));

    for (int pg = 0; pg < pages; ++pg) {
        if (pg > 0)
            device.newPage();
        // The transform is reset on each page so the scale is not applied on top of the last
        // page's.
        p.resetTransform();
        p.scale(scale, scale);
        QFont f = p.font();
        f.setPixelSize(kFontPixels);
        f.setBold(true);
        p.setFont(f);
        // A zero-width pen is one device pixel whatever the scale.
        p.setPen(QPen(Qt::black, 0));
        p.drawText(QRect(0, 0, kGridWidth, kTitleHeight - 8), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("Quelvora - SPIN REPORT"));
        int y = kTitleHeight;
        drawRow(p, y, header, true, false);
        y += kRowHeight;
        for (int i = pg * perPage; i < std::min(items, (pg + 1) * perPage); ++i) {
            QStringList cells;
            for (int c = 0; c < SpinTableModel::ColumnCount; ++c)
                cells << model.cellText(i, c);
            const bool footer = i == items - 1;
            drawRow(p, y, cells, footer, !footer);
            y += kRowHeight;
        }
        f.setBold(false);
        p.setFont(f);
        // The bottom band sits at the page's logical bottom, not under the last row.
        const QRect foot(0, bottom - kBottomHeight + 6, kGridWidth, kBottomHeight - 6);
        p.drawText(foot, Qt::AlignHCenter | Qt::AlignVCenter, date);
        p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1/%2").arg(pg + 1).arg(pages));
    }
    p.end();
    return pages;
}

} // namespace qv
