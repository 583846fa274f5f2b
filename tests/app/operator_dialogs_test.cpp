#include "app/qt_operator_dialogs.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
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

} // namespace
