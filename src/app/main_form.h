#pragma once
// The main window: the composition root of the operator's working surface. It owns the
// subsystems and keeps the handler names the rest of the program and the language files
// use; the behaviour itself lives in the subsystems.
#include "app_context.h"
#include "core/settings.h"

#include <QDate>
#include <QMainWindow>

class QTimer;
class QSplitter;
class QToolButton;
class QFrame;

namespace qv {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Life of the window, in the order the platform calls them.
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormDestroy();

    // Buttons that only open other windows.
    void bt_configClick();
    void bt_logClick();
    void Info1Click();

    void LoadSettings();
    void SaveSettings();

    // Set when a start-up check failed: creation ran to its end and the program closes instead of working.
    bool endRequested() const { return endRequested_; }

    // Settings values as read at start (and changed by the program while it runs).
    AppSettings cfg;

    QDate startDate;
    QString dir_old;
    int T1_conta_50ms = 0;
    int T2_conta_50ms = 0;
    int px_color = 0;
    int vol_inicial1 = 0;
    int vol_inicial2 = 0;
    QString script_dir;
    QString video_state = QStringLiteral("0");
    bool loop1 = false, loop2 = false, statusfade1 = false, statusfade2 = false;
    int vol_max1 = 0, vol_max2 = 0, vol_max3 = 0;
    int janela1 = 0;

    // Design sizes kept for the proportional layout.
    int largorig = 0, altorig = 0;
    double fonteorig = 0;

    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer_jingle = nullptr;
    QTimer *Timer_duploclick = nullptr;
    QTimer *Timer_HC1 = nullptr;
    QTimer *Timer_HC2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPanels();
    void buildTopBar(QFrame *bar);
    void createTimers();
    void requestEnd(const QString &message);

    AppContext &ctx_;
    bool shown_ = false;
    bool destroyed_ = false;
    bool endRequested_ = false;
    QSplitter *vSplitter_ = nullptr;
    QSplitter *hSplitter_ = nullptr;
};

} // namespace qv
