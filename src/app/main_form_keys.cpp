// The main window's keyboard, its serial fader start and its language: what the window
// does with them, kept apart from its panels and its life.
#include "main_form.h"

#include "app/about_window.h"
#include "carts/cart_wall_view.h"
#include "carts/hotkey_filter.h"
#include "carts/qt_serial_line.h"
#include "carts/serial_trigger.h"
#include "controls/torv_par_button.h"
#include "i18n/language_file.h"
#include "i18n/message_catalogue.h"
#include "reports/log_viewer.h"
#include "reports/spin_report_window.h"
#include "windows/config_dialog.h"
#include "windows/cue_window.h"
#include "windows/expand_panel.h"
#include "windows/tag_editor.h"
#include "windows/video_screen.h"
#include "windows/video_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace qv {

namespace {

// Runs `onActivate` each time a watched window becomes active, and with `onShow` also each
// time one is shown (a window shown inside another is never activated itself).
class ActivationWatch : public QObject {
public:
    ActivationWatch(std::function<void(QWidget *)> onActivate, QObject *parent, bool onShow = false)
        : QObject(parent), onActivate_(std::move(onActivate)), onShow_(onShow)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate || (onShow_ && event->type() == QEvent::Show))
            onActivate_(static_cast<QWidget *>(watched));
        return false;
    }

private:
    std::function<void(QWidget *)> onActivate_;
    bool onShow_;
};

void clickButton(QWidget *root, const QString &name)
{
    if (auto *b = root->findChild<QAbstractButton *>(name))
        b->click();
}

} // namespace

void TMainForm::installHotkeys()
{
    if (hotkeys_)
        return;
    HotkeyTargets t;
    t.layout = [this] { return cfg.letras; };
    t.mainWindow = [this] { return static_cast<QWidget *>(this); };
    t.cartButton = [this](int n) -> QWidget * { return wallView_ ? wallView_->cartButton(n) : nullptr; };
    // The cart's own button is clicked: the wall's click handling, guard included.
    t.fireCart = [this](int n) {
        if (wallView_)
            wallView_->cartButton(n)->click();
    };
    t.pointerToCart = [this](int n) {
        if (!wallView_)
            return;
        QWidget *b = wallView_->cartButton(n);
        QCursor::setPos(b->mapToGlobal(b->rect().center()));
        b->setFocus(Qt::MouseFocusReason);
    };
    t.clickPage = [this](int p) { clickButton(this, QStringLiteral("bt_page%1").arg(p)); };
    t.playerKey = [this](CartKeyAction::Kind k) {
        switch (k) {
        case CartKeyAction::Pause1: clickButton(this, QStringLiteral("bt_pause1")); break;
        case CartKeyAction::Pause2: clickButton(this, QStringLiteral("bt_pause2")); break;
        case CartKeyAction::Fade1: player1_->fade_stop(); break;
        case CartKeyAction::Fade2: player2_->fade_stop(); break;
        case CartKeyAction::Stop1: player1_->lblfileClick(); break;
        case CartKeyAction::Stop2: player2_->lblfileClick(); break;
        case CartKeyAction::Mic: sequencer_->bt_micClick(); break;
        default: break;
        }
    };
    t.stopAllKey = [this] { return cfg.stopAllKey; };
    t.stopAll = [this] { stopAll_->press(); };
    hotkeys_ = new HotkeyFilter(std::move(t), this);
    qApp->installEventFilter(hotkeys_);
}

void TMainForm::config_letras()
{
    if (wallView_)
        wallView_->config_letras(keyLayoutFrom(cfg.letras));
}

QWidget *TMainForm::createComLed(QWidget *bar)
{
    serialLine_ = std::make_unique<QtSerialLine>();
    serial_ = std::make_unique<SerialTrigger>(*serialLine_);
    ComLed1 = new QLabel(QStringLiteral("CTS"), bar);
    ComLed1->setObjectName(QStringLiteral("ComLed1"));
    ComLed1->setToolTip(QStringLiteral("Serial port enabled"));
    ComLed1->setAlignment(Qt::AlignCenter);
    ComLed1->setMinimumWidth(40);
    ComLed1->setVisible(false);
    Timer_serial = new QTimer(this);
    Timer_serial->setObjectName(QStringLiteral("Timer_serial"));
    // The port has no signal for a change of CTS: it is looked at while it is open.
    Timer_serial->setInterval(20);
    connect(Timer_serial, &QTimer::timeout, this, &TMainForm::ComPortCTSChange);
    showComLed();
    return ComLed1;
}

void TMainForm::showComLed()
{
    const bool on = serial_->ledOn();
    ComLed1->setVisible(serial_->ledVisible());
    ComLed1->setStyleSheet(on ? QStringLiteral("background: #30e030; color: black; font-weight: bold; border-radius: 3px;")
                              : QStringLiteral("background: #204020; color: #80a080; font-weight: bold; border-radius: 3px;"));
    ComLed1->setAccessibleName(on ? QStringLiteral("Serial trigger line on") : QStringLiteral("Serial trigger line off"));
}

void TMainForm::config_serial()
{
    QString reason;
    const SerialTrigger::Applied a = serial_->config_serial(cfg.serial, cfg.serial_port, &reason);
    if (serial_->ledVisible())
        Timer_serial->start();
    else
        Timer_serial->stop();
    showComLed();
    if (a == SerialTrigger::Applied::Failed)
        ctx_.dialogs.message(serialPortMessage(cfg.serial_port));
}

void TMainForm::ComPortCTSChange()
{
    const SerialTrigger::Polled polled = serial_->poll();
    if (polled == SerialTrigger::Polled::Lost)
        Timer_serial->stop();
    showComLed();
    if (polled == SerialTrigger::Polled::Press)
        clickUnderPointer();
    else if (polled == SerialTrigger::Polled::Lost)
        ctx_.dialogs.message(serialPortLostMessage(serial_->portName()));
}

void TMainForm::clickUnderPointer()
{
    // The contact presses whatever control of the program the pointer rests on, as the
    // operator's left button would.
    const QPoint global = QCursor::pos();
    QPointer<QWidget> w = QApplication::widgetAt(global);
    if (!w)
        return;
    const QPointF local = w->mapFromGlobal(QPointF(global));
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &press);
    if (!w)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
}

void TMainForm::closeSerialPort()
{
    if (!serial_)
        return;
    serial_->closePort();
    Timer_serial->stop();
}

QList<LanguageEntry> TMainForm::languageEntries()
{
    const QString path = findLanguageFile(cfg.language, ctx_.paths.programFolder);
    QString refusal;
    QList<LanguageEntry> entries = readLanguageFile(path, &refusal);
    // The file is read at every activation: a refused one is said once, not each time.
    if (!refusal.isEmpty() && path != refusedLanguageFile_) {
        refusedLanguageFile_ = path;
        ctx_.dialogs.message(QStringLiteral("The language file %1 is not used: %2. The texts stay as they are.")
                                 .arg(path, refusal));
    } else if (refusal.isEmpty()) {
        refusedLanguageFile_.clear();
    }
    return entries;
}

void TMainForm::applyLanguageFile(bool mainWindowToo)
{
    applyEntries(languageEntries(), mainWindowToo);
}

void TMainForm::applyEntries(const QList<LanguageEntry> &entries, bool mainWindowToo)
{
    if (mainWindowToo)
        applyLanguage(this, entries);
    if (ctx_.FM_config)
        applyLanguage(ctx_.FM_config.get(), entries);
    if (ctx_.fm_msg)
        applyLanguage(ctx_.fm_msg.get(), entries);
}

QList<QWidget *> TMainForm::otherWindows() const
{
    const QList<QWidget *> all{ctx_.fm_sobre.get(), ctx_.fm_log.get(), ctx_.fm_cue.get(), ctx_.Tela.get(),
                               ctx_.fm_report.get(), ctx_.form_video.get(), ctx_.form_tag.get(), ctx_.Form_ajuste.get()};
    QList<QWidget *> windows;
    for (QWidget *w : all)
        if (w)
            windows << w;
    return windows;
}

void TMainForm::applyLanguageEverywhere()
{
    // The file is read once for all the windows.
    const QList<LanguageEntry> entries = languageEntries();
    applyEntries(entries, true);
    for (QWidget *w : otherWindows())
        applyLanguage(w, entries);
}

void TMainForm::watchDialogLanguage()
{
    if (languageWatched_)
        return;
    languageWatched_ = true;
    if (ctx_.FM_config) {
        auto *dialog = new ActivationWatch([this](QWidget *) { applyLanguageFile(false); }, this);
        ctx_.FM_config->installEventFilter(dialog);
    }
    // The other windows take the file as they open and as they come to the front, so one
    // chosen while they were hidden reaches them too.
    auto *others = new ActivationWatch([this](QWidget *w) { applyLanguage(w, languageEntries()); }, this, true);
    for (QWidget *w : otherWindows())
        w->installEventFilter(others);
}

} // namespace qv
