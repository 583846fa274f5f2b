#pragma once
// The report as a Word document (.docx) and as an Excel workbook (.xlsx): the header row,
// the result rows in the order shown, and the period row. Both files replace their target
// whole or not at all.
#include "spin_period.h"

#include <QByteArray>

namespace qv {

// The .docx package's bytes: one table with the header repeated on every page.
QByteArray docxBytes(const SpinReport &report);

struct ExportResult {
    bool ok = false;
    QString error; // for the operator, naming the file
};

ExportResult saveDocx(const SpinReport &report, const QString &path);
// Seq and Qty as numbers, the texts as text.
ExportResult saveXlsx(const SpinReport &report, const QString &path);

// Text as an XML file may hold it: the control characters XML 1.0 forbids are dropped.
QString xmlSafe(const QString &s);

} // namespace qv
