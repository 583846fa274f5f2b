#pragma once
// The print dialog and the print preview, behind an interface so the report's print
// button runs headless in tests.
#include <functional>

class QPrinter;
class QWidget;

namespace qv {

class IReportPrinting {
public:
    virtual ~IReportPrinting() = default;
    // The print dialog (printer or PDF file); false when cancelled.
    virtual bool printSetup(QPrinter &printer, QWidget *parent) = 0;
    // The preview; `paint` draws every page onto the printer whenever it is asked to, and
    // the operator prints from the preview.
    virtual void preview(QPrinter &printer, const std::function<void(QPrinter &)> &paint, QWidget *parent) = 0;
};

class QtReportPrinting final : public IReportPrinting {
public:
    bool printSetup(QPrinter &printer, QWidget *parent) override;
    void preview(QPrinter &printer, const std::function<void(QPrinter &)> &paint, QWidget *parent) override;
};

} // namespace qv
