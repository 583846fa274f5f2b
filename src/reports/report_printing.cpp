/*
 * Qt's print dialog and print preview behind IReportPrinting; both run modally.
 */
#include "report_printing.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qv {

bool QtReportPrinting::printSetup(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    return dialog.exec() == QDialog::Accepted;
}

void QtReportPrinting::preview(QPrinter &printer, const std::function<void(QPrinter &)> &paint, QWidget *parent)
{
    QPrintPreviewDialog dialog(&printer, parent);
    // paint is captured by reference, which holds because exec returns before preview does.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *p) { paint(*p); });
    dialog.exec();
}

} // namespace qv
