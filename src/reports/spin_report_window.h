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
class QComboBox;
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

    // The station's database as a second source, with a filter by studio; asked at every
    // showing and every count (empty: no database, and only the day files are offered).
    // Reading it happens off the UI thread; reportShown follows when the grid holds it.
    void setDatabase(std::function<QString()> conninfo);
    bool countsFromDatabase() const;
    // The studio chosen in the filter; empty for all.
    QString chosenStudio() const;

    void bt_see_periodClick();
    void bt_savetodocClick();
    void bt_excellClick();
    void bt_previewClick();

    QCalendarWidget *calendar_from = nullptr, *calendar_Until = nullptr;
    QTableView *AdvStringGrid1 = nullptr;
    QPushButton *bt_see_period = nullptr, *bt_savetodoc = nullptr, *bt_excell = nullptr, *bt_preview = nullptr,
                *bt_exit = nullptr;
    QComboBox *cb_source = nullptr, *cb_studio = nullptr;

signals:
    // A count finished and the grid shows it (at once for the day files, later for the database).
    void reportShown();
    // The studio filter was filled from the database.
    void studiosListed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QDateTime periodEnd(QCalendarWidget *calendar) const;
    // A text of the window's own that a language file may replace (NamedText).
    QString text(const char *name) const;
    void showColumnNames();
    void setColumnWidths();
    void showReport(const SpinReport &report);
    void showDatabaseControls();
    void listStudios();
    void sourceChanged();

    std::function<QString()> logsFolder_;
    IClock &clock_;
    IOperatorDialogs &dialogs_;
    std::unique_ptr<IReportPrinting> printing_;
    QPointer<QWidget> mainWindow_;
    SpinTableModel model_;
    // The time of day the calendars were set at; both ends of a period carry it.
    QTime shownAt_;
    std::function<QString()> conninfo_;
    QLabel *lbl_source_ = nullptr, *lbl_studio_ = nullptr;
    bool counting_ = false;
};

} // namespace qv
