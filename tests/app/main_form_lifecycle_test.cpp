/*
 * Runs the whole program the way its entry point does and checks the first run, closing, settings,
 * logging and the sound card from the operator's side. Each test writes a settings file into a
 * temporary folder, then builds a Run, which constructs the main window and its secondary windows
 * and shows them. FakeDialogs stands in for every box and answers from lists the test fills
 * beforehand, so a test must set `answers`, `choices` or `onModal` before the action that asks.
 * Once a Run's block ends, the test reads the settings, log and script files back to see what the
 * program left behind.
 */
#include "app/app_context.h"
#include "app/main_form.h"
#include "i18n/message_catalogue.h"
#include "support/fake_dialogs.h"
#include "support/temp_app_paths.h"
#include "support/tone_files.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "controls/torv_par_button.h"
#include "windows/config_dialog.h"
#include "windows/cue_window.h"
#include "reports/log_viewer.h"
#include "reports/spin_report_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using qv::test::FakeDialogs;

// The members are initialised in declaration order, so `dir` must stay above `paths`:
// `tempAppPaths(dir)` reads the temporary folder, and a reordering would hand it an unconstructed
// QTemporaryDir.
class LifecycleTest : public ::testing::Test {
protected:
    // Writes the bytes exactly as given, with no checking, so a test can feed garbage or
    // half-valid text. It has to run before a Run is built, because the window reads its settings
    // while it is being constructed.
    void writeSettings(const QByteArray &text)
    {
        QDir().mkpath(paths.settingsFolder);
        QFile f(paths.settingsFile());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }

    // The "<missing>" default lets a test tell a key that was never written apart from one that
    // was written with an empty value.
    QString setting(const QString &section, const QString &key)
    {
        return qv::IniFile(paths.settingsFile()).readString(section, key, "<missing>");
    }

    // One run of the program as the entry point does it, stopped after the window is shown.
    struct Run {
        // `run_ok` is set true up front, so a test can see the first-run dialog's Cancel clear it.
        // The secondary windows are created only after the form exists because they are wired to
        // its engine, channels, config and shared state. The closing processEvents delivers the
        // work queued during start-up before the test looks at anything.
        Run(LifecycleTest &t) : ctx(t.paths, t.dialogs, t.clock)
        {
            ctx.engineConfig.manual = true;
            ctx.run_ok = true;
            form = std::make_unique<qv::TMainForm>(ctx);
            qv::createSecondaryWindows(ctx, {form->engine(), form->channels(), form->cfg, form.get(), form->shared()});
            form->present();
            QApplication::processEvents();
        }
        // Destroying the form is itself an exit. The maximised-window test reads settings after a
        // block that never calls close, so this reset is what writes them there, and processEvents
        // then delivers whatever that queued.
        ~Run()
        {
            form.reset();
            QApplication::processEvents();
        }
        // `ctx` is declared before `form`, so it is destroyed after it, and the form never
        // outlives the context it was built from.
        qv::AppContext ctx;
        std::unique_ptr<qv::TMainForm> form;
    };

    // The return value mimics what a modal exec would return: the click accepts or rejects the
    // dialog, and `result()` reports which.
    static int clickButton(QDialog &d, const char *name)
    {
        d.show(); // as the modal run does: the dialog fills its controls when shown
        d.findChild<QAbstractButton *>(name)->click();
        return d.result();
    }

    QTemporaryDir dir;
    // This holds the settings folder and file under `dir`. BadInputStartsWithDefaultsAndSaysWhy
    // changes `settingsFolder` between runs.
    qv::AppPaths paths = qv::test::tempAppPaths(dir);
    FakeDialogs dialogs;
    // A manual clock fixes the start date and the day's log file name, so tests never depend on
    // when they run.
    qv::ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
};

TEST_F(LifecycleTest, FirstRunCancelEndsWithoutTheCloseQuestion)
{
    // The handler cancels the configuration dialog that a missing `pri_vez` brings up.
    dialogs.onModal = [](QDialog &d) { return clickButton(d, "bt_cancel"); };
    {
        Run run(*this);
        EXPECT_EQ(dialogs.modals, QStringList{"FM_config"});
        EXPECT_FALSE(run.ctx.run_ok);
        // The window closes itself through a queued call, so it is still visible until the event
        // loop runs once more.
        QApplication::processEvents(); // the queued close
        EXPECT_FALSE(run.form->isVisible());
    }
    EXPECT_TRUE(dialogs.questions.isEmpty());
    // Cancel must not save `pri_vez`, so the next start is again a first run.
    EXPECT_EQ(setting("Config", "pri_vez"), "<missing>");
}

// The form is still being constructed while the first-run dialog is open and is not yet reachable
// through `run.form`, so the window is found among the top-level widgets by its object name.
bool mainWindowVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "MainForm" && w->isVisible())
            return true;
    return false;
}

TEST_F(LifecycleTest, FirstRunOkThenNextStartGoesStraightToTheWindow)
{
    bool windowBehindDialog = true;
    dialogs.onModal = [&](QDialog &d) {
        windowBehindDialog = mainWindowVisible();
        return clickButton(d, "bt_ok");
    };
    {
        Run run(*this);
        EXPECT_EQ(dialogs.modals, QStringList{"FM_config"});
        // This is read from inside the modal handler: the window is not shown until the
        // configuration dialog has been answered.
        EXPECT_FALSE(windowBehindDialog); // the dialog comes before the window
        EXPECT_TRUE(run.ctx.run_ok);
        EXPECT_TRUE(run.form->isVisible());
        EXPECT_EQ(run.form->windowTitle(), "Quelvora - v6.07 - 06apr2025");
        // OK stores `pri_vez=0`, and that is why the second Run below shows no dialog.
        EXPECT_EQ(setting("Config", "pri_vez"), "0");
        dialogs.answers = {true};
        run.form->close();
    }
    dialogs.modals.clear();
    {
        Run second(*this);
        EXPECT_TRUE(dialogs.modals.isEmpty());
        EXPECT_TRUE(second.form->isVisible());
    }
}

TEST_F(LifecycleTest, CloseAsksOnceAndNoKeepsRunning)
{
    writeSettings("[Config]\npri_vez=0\n");
    Run run(*this);
    run.form->Timer1->start(); // stands for a playing channel
    // The fake answers "no" to the one question the close asks, so close() returns false and the
    // timer keeps running.
    dialogs.answers = {false};
    EXPECT_FALSE(run.form->close());
    EXPECT_EQ(dialogs.questions, QStringList{"Deseja sair?"});
    EXPECT_TRUE(run.form->isVisible());
    EXPECT_TRUE(run.form->Timer1->isActive());

    // The question is read from the catalogue when it is asked.
    run.ctx.fm_msg->findChild<QLabel *>("msg12")->setText("Quit?");
    // This close, answered "yes", shows that the question text was looked up again after the
    // catalogue label changed, not cached from the first ask.
    dialogs.answers = {true};
    EXPECT_TRUE(run.form->close());
    EXPECT_EQ(dialogs.questions, (QStringList{"Deseja sair?", "Quit?"}));
}

// A language file that is refused leaves the texts as they are and says so, once.
TEST_F(LifecycleTest, ARefusedLanguageFileIsSaidOnce)
{
    // A folder whose name ends in .lng passes as a language path by name but cannot be read as a
    // file, which gives the refusal message.
    QDir().mkpath(dir.path() + "/folder.lng");
    writeSettings("[Config]\npri_vez=0\n[Language]\nLanguage=" + (dir.path() + "/folder.lng").toUtf8() + "\n");
    Run run(*this);
    // Three activations: if the check runs on each one, the message must still be shown only once.
    for (int i = 0; i < 3; ++i) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(run.form.get(), &activate);
    }
    const QStringList said = dialogs.messages.filter("is not used");
    ASSERT_EQ(said.size(), 1) << dialogs.messages.join(" | ").toStdString();
    EXPECT_TRUE(said[0].contains("it is a folder"));
    // This answers the close question that tearing the Run down will ask.
    dialogs.answers = {true};
}

// With the cue tool on, a click anywhere on a cart pre-listens it: nothing goes on air.
TEST_F(LifecycleTest, InCueModeAClickOnTheCartButtonCuesAndNeverFires)
{
    qv::test::makeTone(dir.path(), "a.wav", 5.0, 0.5, 0.25, 8000);
    qv::PageTable page = qv::createCartPage();
    qv::writeCartRow(page, 1, qv::CartRow::media(1, dir.path() + "/", "a.wav", "00:05", 5000, {}, {}, qv::kDesignedCartColour));
    ASSERT_TRUE(qv::writeScriptFile(dir.path() + "/show.rot", page).ok);
    writeSettings("[Config]\npri_vez=0\npage1=" + (dir.path() + "/show.rot").toUtf8() + "\n");
    Run run(*this);
    qv::TMainForm &f = *run.form;
    // The cue tool is switched on first; the cart click after it must reach the cue window and
    // neither player.
    f.findChild<QToolButton *>("bt_cue")->click();
    ASSERT_TRUE(f.wall().cueMode);
    f.findChild<qv::TorvParButton *>("bt_cart1")->click();
    EXPECT_EQ(f.wall().canal[1].cart, 0);
    EXPECT_EQ(f.wall().canal[2].cart, 0);
    EXPECT_FALSE(f.Timer1->isActive());
    ASSERT_TRUE(run.ctx.fm_cue);
    EXPECT_TRUE(run.ctx.fm_cue->isVisible());
    EXPECT_EQ(run.ctx.fm_cue->player().cueFile, dir.path() + "/a.wav");
    // The cue window does not take the keys from the window the operator works in.
    EXPECT_TRUE(run.ctx.fm_cue->testAttribute(Qt::WA_ShowWithoutActivating));
    dialogs.answers = {true};
}

// MIX and AUTO hold Play2=Stop1 off only while they are on; the operator's choice comes
// back after them, and it is what the settings keep.
TEST_F(LifecycleTest, MixAndAutoHoldPlay2Stop1OffOnlyWhileTheyAreOn)
{
    // The stored operator choice is on, so a test can see MIX and AUTO override it and then give
    // it back.
    writeSettings("[Config]\npri_vez=0\nstop_and_play=1\n");
    auto box = [](qv::TMainForm &f, const char *name) { return f.findChild<QCheckBox *>(name); };
    {
        Run run(*this);
        qv::TMainForm &f = *run.form;
        QCheckBox *stopAndPlay = box(f, "ck_stop_and_play");
        ASSERT_TRUE(stopAndPlay && box(f, "chk_auto") && box(f, "CHK_MIX"));
        EXPECT_TRUE(stopAndPlay->isChecked());
        // Each holder is toggled on and then off: on, it forces the box unchecked and disabled;
        // off, it restores both.
        for (const char *holder : {"chk_auto", "CHK_MIX"}) {
            box(f, holder)->click();
            EXPECT_FALSE(stopAndPlay->isChecked()) << holder;
            EXPECT_FALSE(stopAndPlay->isEnabled()) << holder;
            box(f, holder)->click();
            EXPECT_TRUE(stopAndPlay->isChecked()) << holder;
            EXPECT_TRUE(stopAndPlay->isEnabled()) << holder;
        }
        box(f, "CHK_MIX")->click(); // the run ends with MIX on
        dialogs.answers = {true};
        f.close();
    }
    // Both are checked after the window closes. `stop_and_play` keeps the operator's 1 even though
    // MIX held the box unchecked when the run ended.
    EXPECT_EQ(setting("Config", "Mix"), "1");
    EXPECT_EQ(setting("Config", "stop_and_play"), "1");
    Run second(*this);
    // The second run starts with MIX on from the settings, so the box starts unchecked; clicking
    // MIX off brings back the stored choice.
    EXPECT_FALSE(box(*second.form, "ck_stop_and_play")->isChecked());
    box(*second.form, "CHK_MIX")->click();
    EXPECT_TRUE(box(*second.form, "ck_stop_and_play")->isChecked());
    dialogs.answers = {true};
}

TEST_F(LifecycleTest, TheExitQuestionNamesChangedPagesAndSavesThemOnRequest)
{
    qv::test::makeTone(dir.path(), "a.wav", 1.0, 0.5, 0.25, 8000);
    qv::PageTable page = qv::createCartPage();
    qv::writeCartRow(page, 1, qv::CartRow::media(1, dir.path() + "/", "a.wav", "00:01", 1000, {}, {}, qv::kDesignedCartColour));
    const QString script = dir.path() + "/show.rot";
    ASSERT_TRUE(qv::writeScriptFile(script, page).ok);
    writeSettings("[Config]\npri_vez=0\npage1=" + script.toUtf8() + "\n");
    Run run(*this);
    qv::TMainForm &f = *run.form;
    // Page 1 is unchanged from its script here, so the close asks the plain yes/no question.
    dialogs.answers = {false}; // the page as loaded: the plain question
    EXPECT_FALSE(f.close());
    EXPECT_EQ(dialogs.questions.last(), "Deseja sair?");

    // Emptying cart 1 makes page 1 differ from `show.rot`, which switches the close to a three-way
    // question that names the page as "1 (show)".
    f.wall().lbl_duracao_1MouseUp(1); // cart 1 emptied: page 1 differs from its script
    // Choices are button indexes: given the buttons checked below, 2 is Cancelar and 0 is Salvar.
    dialogs.choices = {2};            // Cancel
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(dialogs.questions.last().contains("1 (show)"));
    EXPECT_EQ(dialogs.choiceButtons.last(), (QStringList{"Salvar", "Descartar", "Cancelar"}));
    EXPECT_TRUE(f.isVisible());

    dialogs.choices = {0}; // Save: the script is written, then the program ends
    EXPECT_TRUE(f.close());
    qv::PageTable saved;
    ASSERT_TRUE(qv::readScriptFile(script, saved).ok);
    // The saved script has an empty file cell in row 1, which proves the change was written before
    // the program ended.
    EXPECT_TRUE(saved.cell(qv::kColFile, 1).isEmpty());
}

TEST_F(LifecycleTest, SettingsWrittenAtExitIncludeSizePositionAndState)
{
    // A stored left of -8 puts the window's left edge off-screen, and the start brings it back to
    // x = 0. `page1` and `Mix` are there to show that keys the exit does not touch survive it.
    writeSettings("[Config]\npri_vez=0\npage1=/s/a.rot\nMix=1\n[Size]\nleft=-8\n");
    {
        Run run(*this);
        EXPECT_EQ(run.form->x(), 0); // a window left on a monitor to the left comes back
        run.form->setGeometry(40, 50, 1250, 700);
        QApplication::processEvents();
        dialogs.answers = {true};
        run.form->close();
    }
    EXPECT_EQ(setting("Size", "width"), "1250");
    EXPECT_EQ(setting("Size", "height"), "700");
    EXPECT_EQ(setting("Size", "state"), "wsnormal");
    EXPECT_EQ(setting("Config", "Mix"), "1");
    EXPECT_EQ(setting("Config", "page1"), "/s/a.rot"); // other keys survive
    // The exit writes a left value of its own.
    EXPECT_NE(setting("Size", "left"), "<missing>");

    // The first run's normal geometry is recorded before maximising, because the exit must store
    // that geometry rather than the maximised one.
    QPoint normalPos;
    QSize normalSize;
    {
        Run run(*this);
        normalPos = run.form->pos();
        normalSize = run.form->size();
        run.form->showMaximized();
        QApplication::processEvents();
    }
    EXPECT_EQ(setting("Size", "state"), "wsmaximized");
    // A run that ends maximised keeps its normal geometry for the next restore ...
    EXPECT_EQ(setting("Size", "width"), QString::number(normalSize.width()));
    EXPECT_EQ(setting("Size", "height"), QString::number(normalSize.height()));
    EXPECT_EQ(setting("Size", "left"), QString::number(normalPos.x()));
    EXPECT_EQ(setting("Size", "top"), QString::number(normalPos.y()));
    {
        Run again(*this);
        // A stored maximised state is restored at the next start, and this Run's exit writes the
        // settings again.
        EXPECT_TRUE(again.form->isMaximized());
    }
    // ... also one that was maximised from its start: the place and a real size come back.
    EXPECT_EQ(setting("Size", "left"), QString::number(normalPos.x()));
    EXPECT_EQ(setting("Size", "top"), QString::number(normalPos.y()));
    EXPECT_GT(setting("Size", "width").toInt(), 0);
    EXPECT_GT(setting("Size", "height").toInt(), 0);
    // A y above 0 shows the stored top is a real placed position.
    EXPECT_GT(normalPos.y(), 0);
}

// Yes to the close question ends the program even while another of its windows is open.
TEST_F(LifecycleTest, ClosingTheMainWindowEndsTheProgramWithOtherWindowsOpen)
{
    writeSettings("[Config]\npri_vez=0\n");
    Run run(*this);
    run.ctx.fm_log->show();
    dialogs.answers = {true};
    // The close is queued so that it runs inside the event loop started below, where quitting the
    // application can actually end exec.
    QTimer::singleShot(0, run.form.get(), [&] { run.form->close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // instead of hanging the suite
    // 0 means the program left the loop on its own. The timeout above exits with 99, and the open
    // log window must not hold the program alive.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(dialogs.questions.size(), 1);
    run.ctx.fm_log->hide();
}

// A sound card that vanishes is named on screen (a box that waits for nobody and a red
// marker) and nowhere else; the marker goes when the card is back.
TEST_F(LifecycleTest, ALostSoundCardIsNamedOnScreenUntilItReturns)
{
    writeSettings("[Config]\npri_vez=0\n");
    Run run(*this);
    qv::TMainForm &f = *run.form;
    // The output-check timer runs from the start; the test calls `pollOutputs` itself so it need
    // not wait for that timer.
    EXPECT_TRUE(f.Timer_outputs->isActive());
    auto *marker = f.findChild<QLabel *>("lbl_output_lost");
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->isVisible());

    // The engine advances past the loss before the poll, so the poll sees the device as gone.
    ASSERT_TRUE(f.engine().simulate_device_loss(1));
    f.engine().advance(1000);
    f.pollOutputs();
    EXPECT_TRUE(marker->isVisible());
    // The marker and the error both name the device, here "Default".
    EXPECT_TRUE(marker->text().contains("Default")) << marker->text().toStdString();
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_TRUE(dialogs.errors.last().startsWith("Sound card lost: Default"));

    ASSERT_TRUE(f.engine().simulate_device_return(1));
    // Advanced 1500 ms after the return, then polled again, to see the card come back.
    f.engine().advance(1500);
    f.pollOutputs();
    EXPECT_FALSE(marker->isVisible());
    // Good news: told without an error.
    EXPECT_EQ(dialogs.errors.size(), 1);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.messages.last().startsWith("Sound card back: Default"));
    dialogs.answers = {true};
    f.close();
}

// A click on the volume bar's track keeps the level like a dragged handle does.
TEST_F(LifecycleTest, AClickOnTheVolumeTrackKeepsTheLevel)
{
    writeSettings("[Config]\npri_vez=0\n");
    Run run(*this);
    auto *bar = run.form->findChild<QSlider *>("trackVolume");
    ASSERT_NE(bar, nullptr);
    // The bar and the player's stored level both start at 100, so any drop caused by the click can
    // be seen.
    bar->setValue(100);
    run.form->player1().vol_inicial = 100;
    // The point is 3 px above the bar's bottom edge, on the track rather than on the handle, so
    // the press pages the value down instead of grabbing the handle.
    const QPoint track(bar->width() / 2, bar->height() - 3);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(track), bar->mapToGlobal(QPointF(track)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(track), bar->mapToGlobal(QPointF(track)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QApplication::sendEvent(bar, &release);
    ASSERT_LT(bar->value(), 100);
    // The player's level must follow the value the track click produced, as it does after a drag.
    EXPECT_EQ(run.form->player1().vol_inicial, bar->value());
    dialogs.answers = {true};
    run.form->close();
}

TEST_F(LifecycleTest, BadInputStartsWithDefaultsAndSaysWhy)
{
    // Binary garbage: nothing recognisable, so every default (a first run).
    QByteArray garbage;
    // 97 is odd, so `(i * 97 + 13) % 256` runs through all 256 byte values before it repeats: i =
    // 0 gives 13, i = 1 gives 110, i = 2 gives 207, i = 3 gives 304 - 256 = 48.
    for (int i = 0; i < 2000; ++i)
        garbage.append(static_cast<char>((i * 97 + 13) % 256));
    writeSettings(garbage);
    dialogs.onModal = [](QDialog &d) { return clickButton(d, "bt_ok"); };
    {
        Run run(*this);
        // 4000 is the default `time_mix`, which shows the garbage was read as no settings at all.
        EXPECT_EQ(run.form->cfg.time_mix, 4000);
        EXPECT_TRUE(run.ctx.run_ok);
    }

    // A bad number: one message naming section, key and value; the default is used.
    dialogs.errors.clear();
    // This gives a non-numeric value and a line without "=": the single error expected below means
    // only the bad number is reported.
    writeSettings("[Config]\npri_vez=0\ntime_mix=four\nlines without equals\n");
    {
        Run run(*this);
        EXPECT_EQ(run.form->cfg.time_mix, 4000);
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors[0].contains("[Config] time_mix = \"four\""));
    }

    // A settings folder that cannot exist: the program says so and runs on defaults.
    dialogs.errors.clear();
    // A plain file named "blocked" makes any folder under it impossible to create, so the settings
    // folder cannot be made.
    QFile blocker(dir.path() + "/blocked");
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    paths.settingsFolder = dir.path() + "/blocked/cfg/";
    {
        Run run(*this);
        EXPECT_TRUE(run.form->isVisible());
        ASSERT_FALSE(dialogs.errors.isEmpty());
        EXPECT_TRUE(dialogs.errors[0].contains("settings folder"));
        dialogs.answers = {true};
        run.form->close();
    }
    // ... and at exit it says the settings were not saved.
    EXPECT_TRUE(dialogs.errors.last().contains("could not be saved"));
}

TEST_F(LifecycleTest, EveryRunWithLoggingAddsStartHeaderAndEndLines)
{
    const QString logs = dir.path() + "/logs";
    QDir().mkpath(logs);
    // The day's log file is named from the manual clock's date, as month, day and year.
    const QString day = logs + "/12132026.txt";
    writeSettings("[Config]\npri_vez=0\n[Files]\nrec_log=0\nlogs=" + logs.toUtf8() + "\n");
    {
        Run run(*this);
        dialogs.answers = {true};
        run.form->close();
    }
    // With `rec_log=0` the run writes no start, header or end line, so the file is never created.
    EXPECT_FALSE(QFile::exists(day)); // logging off: not even the run's lines

    writeSettings("[Config]\npri_vez=0\n[Files]\nrec_log=1\nlogs=" + logs.toUtf8() + "\n");
    // Two runs write to the same day's file and each adds its own lines, so every marker is
    // counted twice.
    for (int i = 0; i < 2; ++i) {
        Run run(*this);
        dialogs.answers = {true};
        run.form->close();
    }
    QFile f(day);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_EQ(text.count("=== START: "), 2);
    EXPECT_EQ(text.count("OPEN     [CH]  - PLAY"), 2);
    EXPECT_EQ(text.count("=== END: "), 2);
    // Lines end in CR LF, and each run's block opens with a blank line before its start marker.
    EXPECT_TRUE(text.startsWith("\r\n=== START: "));
    EXPECT_TRUE(text.endsWith(" ===\r\n"));
}

TEST_F(LifecycleTest, TheWallFiresCartsOntoThePlayers)
{
    qv::test::makeTone(dir.path(), "a.wav", 5.0, 0.5, 0.25, 8000);
    qv::test::makeTone(dir.path(), "b.wav", 5.0, 0.5, 0.25, 8000);
    qv::PageTable page = qv::createCartPage();
    qv::writeCartRow(page, 1, qv::CartRow::media(1, dir.path() + "/", "a.wav", "00:05", 5000, {}, {}, qv::kDesignedCartColour));
    qv::writeCartRow(page, 2, qv::CartRow::media(2, dir.path() + "/", "b.wav", "00:05", 5000, {}, {}, qv::kDesignedCartColour));
    ASSERT_TRUE(qv::writeScriptFile(dir.path() + "/show.rot", page).ok);
    writeSettings("[Config]\npri_vez=0\nMix=1\npage1=" + (dir.path() + "/show.rot").toUtf8() + "\n");

    Run run(*this);
    qv::TMainForm &f = *run.form;
    EXPECT_TRUE(f.findChild<QCheckBox *>("CHK_MIX")->isChecked()); // switches as stored
    EXPECT_FALSE(f.findChild<QCheckBox *>("ck_stop_and_play")->isEnabled());
    EXPECT_EQ(f.findChild<QPushButton *>("bt_page1")->text(), "show");
    auto *cart1 = f.findChild<qv::TorvParButton *>("bt_cart1");
    ASSERT_NE(cart1, nullptr);
    EXPECT_EQ(cart1->text(), "a.wav");
    EXPECT_EQ(f.findChild<QLabel *>("lbl_duracao_1")->text(), "00:05");
    // The total is the sum of the two 5-second carts on the page.
    EXPECT_EQ(f.findChild<QLabel *>("lbl_total")->text(), "00:00:10");

    cart1->click();
    EXPECT_EQ(f.wall().canal[1].cart, 1);
    EXPECT_EQ(f.findChild<QLabel *>("lblfile")->text(), "a.wav");
    EXPECT_EQ(f.findChild<QLabel *>("lblPosition_remain")->text(), "-00:05");
    EXPECT_TRUE(f.Timer1->isActive());
    // The engine is advanced 1 s and the player's tick is called directly, because the timer is
    // not running in this test: 1 s of a 5 s file gives 00:01 elapsed and 20 on the progress bar.
    f.engine().advance(1000);
    f.player1().TimerTick();
    EXPECT_EQ(f.findChild<QLabel *>("lblPosition_elapsed")->text(), "00:01");
    EXPECT_EQ(f.findChild<QProgressBar *>("pbPosition")->value(), 20);

    // With MIX a second cart goes straight to player 2.
    f.firing().janela1 = 200;
    f.findChild<qv::TorvParButton *>("bt_cart2")->click();
    // With MIX on, a second cart goes to player 2 while player 1 is still playing, without waiting
    // for it to end.
    EXPECT_EQ(f.wall().canal[2].cart, 2);
    EXPECT_EQ(f.findChild<QLabel *>("lblfile2")->text(), "b.wav");
    dialogs.answers = {true};
    f.close();
}

TEST_F(LifecycleTest, WindowStructureTimersAndButtons)
{
    writeSettings("[Config]\npri_vez=0\n[Files]\nrec_log=1\n");
    Run run(*this);
    qv::TMainForm &f = *run.form;
    EXPECT_EQ(f.objectName(), "MainForm");
    // These are the expected intervals in ms; every timer is checked to be idle at start, since
    // nothing plays yet.
    const std::pair<const char *, int> timers[] = {{"Timer1", 50},           {"Timer2", 50},    {"Timer_jingle", 200},
                                                   {"Timer_duploclick", 50}, {"Timer_HC1", 50}, {"Timer_HC2", 50}};
    for (const auto &[name, ms] : timers) {
        auto *t = f.findChild<QTimer *>(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->interval(), ms) << name;
        EXPECT_FALSE(t->isActive()) << name;
    }
    for (const char *name : {"A_Panel_Top", "B_Panel_Esquerdo", "A_Panel_Displays", "B_Panel_Carts", "C_Panel_Rodape",
                             "C_Panel_Direito", "Panel_central", "Panel_Direito", "Panel_sub", "Panel_directorylistbox",
                             "Panel_filelist", "Panel_rodape_direito"})
        EXPECT_NE(f.findChild<QWidget *>(name), nullptr) << name;
    // Fixed sizes of the top bar, the central column and both splitter handles.
    EXPECT_EQ(f.findChild<QWidget *>("A_Panel_Top")->height(), 41);
    EXPECT_EQ(f.findChild<QWidget *>("Panel_central")->width(), 64);
    EXPECT_EQ(f.findChild<QSplitter *>("BC_VSplitter")->handleWidth(), 6);
    EXPECT_EQ(f.findChild<QSplitter *>("BC_HSplitter")->handleWidth(), 6);

    const std::pair<const char *, const char *> hints[] = {
        {"bt_exit", "Exit"}, {"bt_config", "Settings"}, {"bt_log", "View Log"}};
    for (const auto &[name, hint] : hints)
        EXPECT_EQ(f.findChild<QToolButton *>(name)->toolTip(), hint);
    EXPECT_EQ(f.findChild<QToolButton *>("bt_sobre")->text(), "Quelvora");
    // The log button is enabled only because the settings turn logging on.
    EXPECT_TRUE(f.findChild<QToolButton *>("bt_log")->isEnabled()); // logging is on

    EXPECT_EQ(f.player1().vol_max, 100);
    EXPECT_EQ(f.player2().vol_max, 100);
    EXPECT_EQ(f.firing().janela1, 200u);
    EXPECT_EQ(f.shared().video_state, "0");
    EXPECT_TRUE(f.channels().fimplay1);
    EXPECT_EQ(f.startDate, QDate(2026, 12, 13));
    EXPECT_EQ(f.wall().script_dir, paths.dataFolder + "scripts/");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString(); // the audio checks passed

    // The about button opens the about window modally.
    f.findChild<QToolButton *>("bt_sobre")->click();
    // Both buttons open their windows through the modal path, which FakeDialogs records by object
    // name.
    EXPECT_EQ(dialogs.modals.last(), "fm_sobre");
    f.findChild<QToolButton *>("bt_config")->click();
    EXPECT_EQ(dialogs.modals.last(), "FM_config");
    dialogs.answers = {true};
    f.close();
}

} // namespace
