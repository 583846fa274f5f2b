#pragma once
// The report on paper (or PDF): "Quelvora - SPIN REPORT" at the top of each page, the
// column header repeated under it, the grid scaled to the page's width, the period after
// the last row, the date at the bottom centre and "page/count" at the bottom right.
#include "spin_period.h"

#include <QDate>

class QPagedPaintDevice;

namespace qv {

// Result rows and the period row a page holds under its header, for a page of that
// size in device pixels.
int reportRowsPerPage(const QSize &pageSize);
int reportPageCount(int resultRows, int rowsPerPage);

// Draws every page; returns the number drawn.
int printSpinReport(QPagedPaintDevice &device, const SpinReport &report, const QDate &today);

} // namespace qv
