/*
 * Drives the main window through keys, a serial port that cannot be opened, and language files.
 * The fixture writes a settings file into temporary application paths; start then builds the
 * context with fake dialogs and a manual clock, the main form from that context, and the secondary
 * windows from the form's parts, in that order. The language tests point cfg.language at a file,
 * call FormActivate or applyLanguageEverywhere, and read back captions, tooltips, accessible names
 * and catalogue texts. The last test swaps in the real Qt dialogs and answers their boxes from a
 * timer while they block.
 */
#include "app/app_context.h"
#include "app/about_window.h"
#include "app/main_form.h"
#include "app/qt_operator_dialogs.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "controls/torv_par_button.h"
#include "i18n/language_file.h"
#include "i18n/message_catalogue.h"
#include "support/fake_dialogs.h"
#include "support/temp_app_paths.h"
#include "support/tone_files.h"
#include "reports/log_viewer.h"
#include "reports/spin_report_window.h"
#include "windows/config_dialog.h"
#include "windows/cue_window.h"
#include "windows/expand_panel.h"
#include "windows/tag_editor.h"
#include "windows/video_screen.h"
#include "windows/video_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qv::test::FakeDialogs;

// The shipped language files, as the build puts them beside the program.
QString shipped(const QString &name)
{
    // QUELVORA_BINARY is the built program's path; the .lng files are looked up in its folder.
    return QFileInfo(QStringLiteral(QUELVORA_BINARY)).absolutePath() + "/" + name;
}

class KeysLanguageTest : public ::testing::Test {
protected:
    // Must run before start, so the settings are on disk when the context and the window are
    // built; a failed open returns early through the assertion.
    void writeSettings(const QByteArray &text)
    {
        QDir().mkpath(paths.settingsFolder);
        QFile f(paths.settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // The order matters: the secondary windows take the form's engine, channels, cfg and shared
    // parts, so they can only be made after the form.
    void start()
    {
        ctx = std::make_unique<qv::AppContext>(paths, dialogs, clock);
        // Set on the context before the form that is built from it.
        ctx->engineConfig.manual = true;
        ctx->run_ok = true;
        form = std::make_unique<qv::TMainForm>(*ctx);
        qv::createSecondaryWindows(*ctx, {form->engine(), form->channels(), form->cfg, form.get(), form->shared()});
        form->present();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The form goes first, and pending events are processed, while the context it refers to
        // still exists.
        form.reset();
        QApplication::processEvents();
    }

    void tap(int qtKey)
    {
        // Keys go to whatever has focus, as a real key press would; with no focus they go to the
        // form.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    QTemporaryDir dir;
    // Built from dir, so dir must stay declared above paths: members are initialised in
    // declaration order.
    qv::AppPaths paths = qv::test::tempAppPaths(dir, QFileInfo(QStringLiteral(QUELVORA_BINARY)).absolutePath() + "/");
    FakeDialogs dialogs;
    qv::ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    std::unique_ptr<qv::AppContext> ctx;
    std::unique_ptr<qv::TMainForm> form;
};

TEST_F(KeysLanguageTest, KeysFireCartsThroughTheClickGuardAndLabelTheWall)
{
    qv::test::makeTone(dir.path(), "a.wav", 5.0, 0.5, 0.25, 8000);
    qv::PageTable page = qv::createCartPage();
    // Carts 5 and 6 both hold the same five-second tone.
    for (int n : {5, 6})
        qv::writeCartRow(page, n,
                         qv::CartRow::media(n, dir.path() + "/", "a.wav", "00:05", 5000, {}, {}, qv::kDesignedCartColour));
    ASSERT_TRUE(qv::writeScriptFile(dir.path() + "/show.rot", page).ok);
    writeSettings("[Config]\npri_vez=0\nMix=1\nLetras=2\npage1=" + (dir.path() + "/show.rot").toUtf8() + "\n");
    start();
    // Key events depend on the active window; asserted here so a failure shows as that, not as
    // carts that did not fire.
    QApplication::setActiveWindow(form.get());
    ASSERT_EQ(QApplication::activeWindow(), form.get());
    // With these settings cart 5 is labelled with its key, F5, while cart 24 shows "+".
    EXPECT_EQ(form->findChild<QLabel *>("ncart_5")->text(), "F5");
    EXPECT_EQ(form->findChild<QLabel *>("ncart_24")->text(), "+");

    tap(Qt::Key_F5);
    EXPECT_EQ(form->wall().canal[1].cart, 5);
    tap(Qt::Key_F6); // within the guard: dropped like a second click
    EXPECT_EQ(form->wall().canal[2].cart, 0);
    // With janela1 changed to 200, the same F6 that was dropped a moment ago fires cart 6 on the
    // second player.
    form->firing().janela1 = 200;
    tap(Qt::Key_F6);
    EXPECT_EQ(form->wall().canal[2].cart, 6);

    // The arrow walk: focus on cart 9, Up shows page 3.
    form->findChild<QWidget *>("bt_cart9")->setFocus();
    tap(Qt::Key_Up);
    EXPECT_EQ(form->wall().page, 3);
    // Page 3 was never written, so its cart 9 is empty, yet it keeps its key F9.
    EXPECT_EQ(form->findChild<QWidget *>("bt_cart9")->accessibleName(), "Cart 9, empty");
    EXPECT_EQ(form->findChild<QWidget *>("bt_cart9")->accessibleDescription(), "Key F9");
    // Yes to the exit question, so the close goes through.
    dialogs.answers = {true};
    form->close();
}

TEST_F(KeysLanguageTest, APortThatCannotBeOpenedIsSaidAndTheLedStaysHidden)
{
    // Serial is switched on with a port path inside the temporary folder that does not exist, so
    // opening it fails at start.
    writeSettings("[Config]\npri_vez=0\nSerial=1\nserial_port=" + (dir.path() + "/no-such-tty").toUtf8() + "\n");
    start();
    // Exactly one message: the failure is reported once, naming both the feature and the port
    // path.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("\"trigger by serial port\""));
    EXPECT_TRUE(dialogs.messages[0].contains(dir.path() + "/no-such-tty"));
    // With the port closed, neither the LED nor the serial polling timer is left running.
    EXPECT_TRUE(form->ComLed1->isHidden());
    EXPECT_FALSE(form->Timer_serial->isActive());
}

TEST_F(KeysLanguageTest, SwitchingAmongTheShippedFilesChangesTheWindowAndTheMessages)
{
    writeSettings("[Config]\npri_vez=0\n");
    start();
    auto *config = form->findChild<QAbstractButton *>("bt_config");
    auto *newPage = form->findChild<QAbstractButton *>("bt_new");
    struct Expect {
        const char *file, *exitQuestion, *configHint, *newCaption;
    };
    // English comes last again, to show that switching back restores its texts and does not only
    // work on the first load.
    const Expect rows[] = {
        {"english.lng", "Do you want to exit?", "Settings", "New"},
        {"portugues.lng", "Deseja sair?", "Configurações", "Novo"},
        {"espanol.lng", "¿Desea salir?", "Configuración", "Nuevo"},
        {"english.lng", "Do you want to exit?", "Settings", "New"},
    };
    for (const Expect &e : rows) {
        form->cfg.language = shipped(e.file);
        // FormActivate reads cfg.language and applies it to the window and to the message
        // catalogue.
        form->FormActivate();
        EXPECT_EQ(ctx->fm_msg->text("msg12"), QString::fromUtf8(e.exitQuestion)) << e.file;
        EXPECT_EQ(config->toolTip(), QString::fromUtf8(e.configHint)) << e.file;
        EXPECT_EQ(newPage->text(), QString::fromUtf8(e.newCaption)) << e.file;
    }
    // The close question comes in the language last applied.
    dialogs.answers = {true};
    form->close();
    // Only one question, and it is in English.
    EXPECT_EQ(dialogs.questions, QStringList{"Do you want to exit?"});
}

// The three files carry the same keys, and every key names a control or a text that is
// there and takes it; so a window or a control added later without its texts shows here.
// Every caption and text of the main window 150 characters long: the window still fits the
// screen's work area, and an elided control keeps its whole text in its tooltip and name.
TEST_F(KeysLanguageTest, AVerboseLanguageFileDoesNotWidenTheWindowPastTheWorkArea)
{
    writeSettings("[Config]\npri_vez=0\n");
    start();
    QFile english(shipped("english.lng"));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    // Twenty-five "Wordy " give 150 characters; trimming the last space leaves 149.
    const QByteArray wordy = QByteArray("Wordy ").repeated(25).trimmed();
    QByteArray verbose;
    int long_ = 0;
    for (const QByteArray &line : english.readAll().split('\n')) {
        // A line without '=' gives -1 here; the max with 0 turns that into an empty key, so such
        // lines are copied unchanged.
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = line.left(std::max<qsizetype>(eq, 0)).toLower();
        // Keys are lowercased, so e.g. "MainForm.bt_new.Caption" counts whatever its case; only
        // the main window's captions and texts get the wordy value.
        const bool text = key.startsWith("mainform.") && (key.endsWith(".caption") || key.endsWith(".text"));
        verbose += text ? line.left(eq + 1) + wordy + '\n' : line + '\n';
        long_ += text ? 1 : 0;
    }
    // More than ten texts replaced, so the width check below actually tests something.
    ASSERT_GT(long_, 10);
    const QString file = dir.filePath("verbose.lng");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(verbose);
    out.close();

    // The test screen is narrower than the window's own least width; the texts may not add to it.
    const int ownLeast = form->minimumSizeHint().width();
    form->cfg.language = file;
    form->applyLanguageEverywhere();
    QApplication::processEvents();
    const int workArea = form->screen()->availableGeometry().width();
    // The bound is whichever is larger, the work area or the window's own least width, so the
    // texts may widen the window only up to the work area.
    EXPECT_LE(form->minimumSizeHint().width(), std::max(workArea, ownLeast));
    auto *newPage = form->findChild<QAbstractButton *>("bt_new");
    ASSERT_TRUE(newPage);
    // U+2026 is the ellipsis: the caption is elided rather than widening the button.
    EXPECT_TRUE(newPage->text().endsWith(QChar(0x2026))) << newPage->text().toStdString();
    // The whole text leads the tooltip, which may still end with the hint.
    EXPECT_TRUE(newPage->toolTip().startsWith(wordy)) << newPage->toolTip().toStdString();
    EXPECT_EQ(newPage->accessibleName(), wordy);

    // Back to a file of ordinary texts: whole texts, and the tooltip is the hint alone.
    form->cfg.language = shipped("english.lng");
    form->applyLanguageEverywhere();
    QApplication::processEvents();
    // Ordinary texts fit, so no ellipsis remains and the long text is gone from the tooltip and
    // the name.
    EXPECT_FALSE(newPage->text().endsWith(QChar(0x2026))) << newPage->text().toStdString();
    EXPECT_FALSE(newPage->toolTip().contains("Wordy")) << newPage->toolTip().toStdString();
    EXPECT_FALSE(newPage->accessibleName().contains("Wordy"));
}

TEST_F(KeysLanguageTest, TheShippedFilesNameTheSameExistingControls)
{
    writeSettings("[Config]\npri_vez=0\n");
    start();
    // The window names used in the language files, mapped to the live widgets they stand for.
    const QMap<QString, QWidget *> windows = {
        {"MainForm", form.get()},          {"FM_config", ctx->FM_config.get()}, {"fm_msg", ctx->fm_msg.get()},
        {"fm_sobre", ctx->fm_sobre.get()}, {"fm_log", ctx->fm_log.get()},       {"fm_cue", ctx->fm_cue.get()},
        {"Tela", ctx->Tela.get()},         {"fm_report", ctx->fm_report.get()}, {"form_video", ctx->form_video.get()},
        {"form_tag", ctx->form_tag.get()}, {"Form_ajuste", ctx->Form_ajuste.get()},
    };
    QMap<QString, QSet<QString>> keysOf;
    for (const char *file : {"english.lng", "espanol.lng", "portugues.lng"}) {
        const QList<qv::LanguageEntry> entries = qv::readLanguageFile(shipped(file));
        // Over 300 entries per file, so a file read as empty or cut short fails here.
        ASSERT_GT(entries.size(), 300) << file;
        QSet<QString> keys;
        for (const qv::LanguageEntry &e : entries) {
            // One key per window, component and property, collected so the three files can be
            // compared as sets.
            const QString key = e.window + "." + e.component + "." + e.property;
            keys.insert(key);
            EXPECT_TRUE(QStringList({"Caption", "Hint", "Text", "Name"}).contains(e.property)) << file << " " << key.toStdString();
            QWidget *window = windows.value(e.window);
            ASSERT_NE(window, nullptr) << file << " names no window: " << key.toStdString();
            // applyLanguage returns how many targets the entry reached; 1 means it names exactly
            // one existing control or text.
            EXPECT_EQ(qv::applyLanguage(window, {e}), 1) << file << " reaches nothing with " << key.toStdString();
            EXPECT_FALSE(e.text.trimmed().isEmpty()) << file << " leaves " << key.toStdString() << " empty";
        }
        keysOf[file] = keys;
    }
    // Spanish and Portuguese must carry exactly the English keys, neither more nor fewer.
    EXPECT_EQ(keysOf["espanol.lng"], keysOf["english.lng"]);
    EXPECT_EQ(keysOf["portugues.lng"], keysOf["english.lng"]);
    dialogs.answers = {true};
    form->close();
}

// Spanish reaches what stayed English before: the log viewer, the spin report, the cue
// window, right-click menus, column headers, the names icon buttons are spoken by, and the
// program's Yes/No and file dialogs; English reaches the tag editor's tip.
TEST_F(KeysLanguageTest, SpanishReachesTheOtherWindowsMenusHeadersAndDialogs)
{
    writeSettings("[Config]\npri_vez=0\n");
    start();
    form->cfg.language = shipped("espanol.lng");
    // Spanish is applied once, and every window checked below takes its texts from that single
    // call.
    form->FormActivate();

    ctx->fm_log->show();
    EXPECT_EQ(ctx->fm_log->windowTitle(), "Quelvora - registro");
    EXPECT_EQ(ctx->fm_log->bt_spinreport->text(), "Informe de emisiones");
    EXPECT_EQ(ctx->fm_log->bt_refresh->text(), "Actualizar");
    ctx->fm_log->hide();
    ctx->fm_report->show();
    EXPECT_EQ(ctx->fm_report->bt_savetodoc->text(), "Guardar en Word");
    EXPECT_EQ(ctx->fm_report->AdvStringGrid1->model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Título"));
    ctx->fm_report->hide();
    ctx->fm_cue->show();
    EXPECT_EQ(ctx->fm_cue->windowTitle(), "Quelvora - escucha");
    EXPECT_EQ(ctx->fm_cue->findChild<QWidget *>("bt_back3")->accessibleName(), "Retroceder 5 segundos");
    ctx->fm_cue->hide();

    auto *list = form->findChild<QAbstractItemView *>("vst_filelistbox");
    ASSERT_NE(list, nullptr);
    // Column headers of the file list follow the language too, not only buttons.
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "Nombre");
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Duración"));
    const std::pair<const char *, const char *> menuEntries[] = {
        {"rename_listbox", "Cambiar nombre"}, {"delete_listbox", "Borrar"}, {"Clear_item_tabset", "Borrar"},
        {"Font_maior_jingle", "Letra +"}};
    for (const auto &[name, text] : menuEntries) {
        auto *a = form->findChild<QAction *>(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), QString::fromUtf8(text)) << name;
    }
    const std::pair<const char *, const char *> spoken[] = {
        {"bt_config", "Configuración"}, {"bt_refresh", "Actualizar la lista"}, {"bt_play1", "Reproducir, canal 1"},
        {"bt_fontlist_up", "Letra más grande en la lista"}};
    for (const auto &[name, text] : spoken)
        EXPECT_EQ(form->findChild<QWidget *>(name)->accessibleName(), QString::fromUtf8(text)) << name;

    // A message of the program's own, from the catalogue: no time folder is set.
    form->findChild<QAbstractButton *>("bt_clock")->click();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages.last(), QString::fromUtf8("Elija en la configuración la carpeta de las locuciones de la hora."));

    // The boxes and dialogs the program opens, with its real dialogs: a question, then a
    // Save as onto a file that is there, which asks before replacing it.
    // A main window closed by an earlier test ended the message loop, which ends any box at
    // once: a loop run to its end starts the next one afresh.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // The exit is queued first, so exec runs one pass of a fresh loop and returns; the modal boxes
    // below then run their own loops normally.
    QCoreApplication::exec();
    qv::QtOperatorDialogs real;
    // The real dialogs draw their texts from the same catalogue as fm_msg, so their questions come
    // out in Spanish.
    real.setCatalogue([this](const QString &key) { return ctx->fm_msg->text(key); });
    QStringList seen;
    // question and saveFileName block inside their own loops, so a timer polling every 20 ms looks
    // for the active modal widget and answers it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            QStringList buttons;
            for (const QAbstractButton *b : box->buttons())
                buttons << b->text();
            // Sorted, so the button order in the expected text does not depend on the platform's
            // layout.
            buttons.sort();
            seen << box->text() + " | " + buttons.join(" ");
            // No to the exit question, so question returns false; Yes to any other box, which here
            // is the question about replacing the file.
            const bool exitQuestion = box->text() == ctx->fm_msg->text("msg12");
            box->button(exitQuestion ? QMessageBox::No : QMessageBox::Yes)->click();
        } else if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            seen << files->labelText(QFileDialog::LookIn) + " | " + files->labelText(QFileDialog::Accept);
            files->selectFile(dir.filePath("informe.docx"));
            static_cast<QDialog *>(files)->accept(); // as its Save button does
        }
    });
    answer.start(20);
    EXPECT_FALSE(real.question(ctx->fm_msg->text("msg12")));
    // An empty file already at the chosen name, so the save asks before replacing it.
    QFile existing(dir.filePath("informe.docx"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    EXPECT_EQ(real.saveFileName("Guardar en Word", dir.path(), "informe.docx", "Documento de Word|*.docx"),
              dir.filePath("informe.docx"));
    answer.stop();
    // In order: the exit question, the save dialog's labels, then the question about replacing the
    // file.
    EXPECT_EQ(seen, (QStringList{QString::fromUtf8("¿Desea salir? | &No &Sí"), "Buscar en: | &Guardar",
                                 QString::fromUtf8("informe.docx ya existe.\n¿Desea reemplazarlo? | &No &Sí")}));

    // Back to English for the tag editor, whose tooltip is checked in that language.
    form->cfg.language = shipped("english.lng");
    form->FormActivate();
    ctx->form_tag->show();
    EXPECT_EQ(ctx->form_tag->findChild<QWidget *>("bt_RebuildTag")->toolTip(),
              "Artist and title from the file name (ARTIST - TITLE.mp3)");
    ctx->form_tag->hide();
    dialogs.answers = {true};
    form->close();
}

} // namespace
