#include "app/qt_operator_dialogs.h"
#include "windows/config_platform.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

using qv::QtOperatorDialogs;

// While the show runs, a failure report must return at once: the wall and an AUTO
// sequence go on while the box waits for the operator. A box that blocks is closed by the
// watchdog, which the test then reports.
TEST(OperatorDialogs, FailureReportsDuringTheShowNeverWait)
{
    QtOperatorDialogs dialogs;
    dialogs.setMode(QtOperatorDialogs::Mode::Notices);
    bool blocked = false;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            blocked = true;
            modal->close();
        }
    });
    watchdog.start(1000);

    dialogs.message("E3491[4]- opening file: /music/a.mp3");
    dialogs.error("Cannot write to log file : /logs/12132026.txt");
    dialogs.message("E3491[4]- opening file: /music/a.mp3"); // already waiting: not twice
    EXPECT_FALSE(blocked);

    // One at a time, in order, text unchanged; nothing modal.
    QMessageBox *box = dialogs.notices().current();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "E3491[4]- opening file: /music/a.mp3");
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialogs.notices().waiting(), 1u);

    box->button(QMessageBox::Ok)->click();
    box = dialogs.notices().current();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Cannot write to log file : /logs/12132026.txt");
    EXPECT_EQ(dialogs.notices().waiting(), 0u);

    // A termination signal closes what is showing, and nothing opens after it.
    dialogs.setMode(QtOperatorDialogs::Mode::Ending);
    EXPECT_EQ(dialogs.notices().current(), nullptr);
    dialogs.message("The settings could not be saved");
    EXPECT_EQ(dialogs.notices().current(), nullptr);
    EXPECT_FALSE(dialogs.question("Deseja sair?"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QApplication::processEvents();
}

// A state told again and again (a card lost, back, lost) keeps one box, showing the latest
// news, whether that box is on screen or still waiting behind another.
TEST(OperatorDialogs, AStatusReplacesItsOwnBoxInsteadOfPilingUp)
{
    QtOperatorDialogs dialogs;
    dialogs.setMode(QtOperatorDialogs::Mode::Notices);
    dialogs.status("cards", "Sound card lost: USB", false);
    QMessageBox *box = dialogs.notices().current();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    dialogs.status("cards", "Sound card back: USB.", true);
    EXPECT_EQ(dialogs.notices().current(), box);
    EXPECT_EQ(box->text(), "Sound card back: USB.");
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(dialogs.notices().waiting(), 0u);

    dialogs.notices().clear();
    dialogs.error("Cannot write to log file : /logs/12132026.txt");
    dialogs.status("cards", "Sound card lost: USB", false);
    dialogs.status("cards", "Sound card back: USB.", true);
    EXPECT_EQ(dialogs.notices().waiting(), 1u);
    dialogs.notices().current()->button(QMessageBox::Ok)->click();
    ASSERT_NE(dialogs.notices().current(), nullptr);
    EXPECT_EQ(dialogs.notices().current()->text(), "Sound card back: USB.");
    dialogs.notices().clear();
    QApplication::processEvents();
}

// Each kind of dialog opens over the window that asked for it, or over the main window when
// none did, so no window of the program can cover it. The dialog is looked at from inside
// its own event loop, as the desktop sees it, and then cancelled.
TEST(OperatorDialogs, EachDialogOpensAboveTheWindowThatAskedForIt)
{
    // A main window closed by an earlier test has ended the application's loop, and until
    // the application runs its loop again every dialog's loop ends at once.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();

    QtOperatorDialogs dialogs;
    QWidget mainWindow, side;
    mainWindow.show();
    side.show();
    dialogs.setMainWindow(&mainWindow);
    QDialog kept; // made once without a parent, as the program's own dialogs are

    QWindow *stackedOver = nullptr;
    bool opened = false;
    auto lookWhenOpen = [&] {
        stackedOver = nullptr;
        opened = false;
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            opened = true;
            if (modal->windowHandle())
                stackedOver = modal->windowHandle()->transientParent();
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
            else
                modal->close();
        });
    };
    const std::pair<const char *, std::function<void(QWidget *)>> kinds[] = {
        {"question", [&](QWidget *owner) { dialogs.question("Deseja sair?", owner); }},
        {"colour", [&](QWidget *owner) {
             qint32 chosen = 0;
             dialogs.chooseColour(0x0000FF, &chosen, owner);
         }},
        {"open", [&](QWidget *owner) { dialogs.openFileName("Load", "/", "Language Files |*.lng", owner); }},
        {"save", [&](QWidget *owner) { dialogs.saveFileName("Save to Word", "/", "a.docx", "Word document|*.docx", owner); }},
        {"kept dialog", [&](QWidget *owner) { dialogs.runModal(kept, owner); }},
    };
    for (const auto &[kind, open] : kinds) {
        for (QWidget *owner : {&side, static_cast<QWidget *>(nullptr)}) {
            lookWhenOpen();
            open(owner);
            const QWidget *expected = owner ? owner : &mainWindow;
            ASSERT_TRUE(opened) << kind;
            EXPECT_EQ(stackedOver, expected->windowHandle()) << kind << (owner ? " with an owner" : " without one");
        }
    }

    // The configuration's folder picker, over the configuration.
    lookWhenOpen();
    qv::QtConfigPlatform(dialogs, &side).chooseFolder("/");
    ASSERT_TRUE(opened);
    EXPECT_EQ(stackedOver, side.windowHandle());
}

} // namespace
