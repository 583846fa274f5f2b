#pragma once
// The log viewer: one day's play log as text, today's when it opens, another day from the
// date picker, and the way to the spin report. It only reads the log files.
#include "core/clock.h"
#include "core/operator_dialogs.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QDateEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class Tfm_log : public QWidget {
    Q_OBJECT
public:
    // `logsFolder` is asked at every load: the setting may change while the program runs.
    // `mainWindow` is what the window opens centred on and stays above.
    Tfm_log(std::function<QString()> logsFolder, IClock &clock, IOperatorDialogs &dialogs,
            QWidget *mainWindow = nullptr);

    // Shows the spin report window; set by whoever creates both.
    std::function<void()> onSpinReport;

    void bt_refreshClick();
    void DateTimePicker1CloseUp();
    void bt_spinreportClick();

    QPlainTextEdit *Memo1 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QPushButton *bt_refresh = nullptr, *bt_spinreport = nullptr, *bt_ok = nullptr;

    // True from the moment a day is asked for until its text is shown.
    bool reading() const { return reading_; }

    // At most this much of a day's file is shown: its last part, the latest plays.
    static constexpr qint64 kShownBytes = 1024 * 1024;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

signals:
    void dayShown();

private:
    // Reads and decodes the day's file on a worker, so a huge file never holds the window;
    // the text replaces the old one when it arrives. A failure empties the text and, when
    // `sayWhy`, is told to the operator.
    void loadDay(const QDate &day, bool sayWhy);
    void addEmptyLine();
    // A text of the window's own that a language file may replace (NamedText).
    QString text(const char *name) const;

    bool reading_ = false;
    quint64 loadNumber_ = 0;
    int emptyLinesAfterLoad_ = 0;

    std::function<QString()> logsFolder_;
    IClock &clock_;
    IOperatorDialogs &dialogs_;
    QPointer<QWidget> mainWindow_;
    bool settingDate_ = false;
};

} // namespace qv
