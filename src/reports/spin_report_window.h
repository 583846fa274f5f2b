#pragma once
// The spin report window: a period from two calendars, the plays per title in a grid that
// sorts by any column, and the grid saved as Word or Excel or printed. It only reads the
// log files.
#include "core/clock.h"
#include "core/operator_dialogs.h"
#include "report_printing.h"
#include "spin_table_model.h"

#include <QPointer>
#include <QTime>
#include <QWidget>
#include <functional>
#include <memory>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QTableView;

namespace qv {

class Tfm_report : public QWidget {
    Q_OBJECT
public:
    // `logsFolder` is asked at every use; without `printing` the desktop's print dialog and
    // preview are used. `mainWindow` is what the window opens centred on and stays above.
    Tfm_report(std::function<QString()> logsFolder, IClock &clock, IOperatorDialogs &dialogs,
               std::unique_ptr<IReportPrinting> printing = nullptr, QWidget *mainWindow = nullptr);
    ~Tfm_report() override;

    SpinTableModel &grid() { return model_; }

    void bt_see_periodClick();
    void bt_savetodocClick();
    void bt_excellClick();
    void bt_previewClick();

    QCalendarWidget *calendar_from = nullptr, *calendar_Until = nullptr;
    QTableView *AdvStringGrid1 = nullptr;
    QPushButton *bt_see_period = nullptr, *bt_savetodoc = nullptr, *bt_excell = nullptr, *bt_preview = nullptr,
                *bt_exit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QDateTime periodEnd(QCalendarWidget *calendar) const;
    // A text of the window's own that a language file may replace (NamedText).
    QString text(const char *name) const;
    void showColumnNames();
    void setColumnWidths();

    std::function<QString()> logsFolder_;
    IClock &clock_;
    IOperatorDialogs &dialogs_;
    std::unique_ptr<IReportPrinting> printing_;
    QPointer<QWidget> mainWindow_;
    SpinTableModel model_;
    // The time of day the calendars were set at; both ends of a period carry it.
    QTime shownAt_;
};

} // namespace qv
