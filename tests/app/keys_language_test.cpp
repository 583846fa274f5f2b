#include "app/app_context.h"
#include "app/main_form.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "controls/torv_par_button.h"
#include "i18n/language_file.h"
#include "i18n/message_catalogue.h"
#include "support/fake_dialogs.h"
#include "support/temp_app_paths.h"
#include "support/tone_files.h"
#include "windows/config_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qv::test::FakeDialogs;

// The shipped language files, as the build puts them beside the program.
QString shipped(const QString &name)
{
    return QFileInfo(QStringLiteral(QUELVORA_BINARY)).absolutePath() + "/" + name;
}

class KeysLanguageTest : public ::testing::Test {
protected:
    void writeSettings(const QByteArray &text)
    {
        QDir().mkpath(paths.settingsFolder);
        QFile f(paths.settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    void start()
    {
        ctx = std::make_unique<qv::AppContext>(paths, dialogs, clock);
        ctx->engineConfig.manual = true;
        ctx->run_ok = true;
        form = std::make_unique<qv::TMainForm>(*ctx);
        qv::createSecondaryWindows(*ctx, {form->engine(), form->channels(), form->cfg, form.get(), form->shared()});
        form->present();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        form.reset();
        QApplication::processEvents();
    }

    void tap(int qtKey)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    QTemporaryDir dir;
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
    for (int n : {5, 6})
        qv::writeCartRow(page, n,
                         qv::CartRow::media(n, dir.path() + "/", "a.wav", "00:05", 5000, {}, {}, qv::kDesignedCartColour));
    ASSERT_TRUE(qv::writeScriptFile(dir.path() + "/show.rot", page).ok);
    writeSettings("[Config]\npri_vez=0\nMix=1\nLetras=2\npage1=" + (dir.path() + "/show.rot").toUtf8() + "\n");
    start();
    QApplication::setActiveWindow(form.get());
    ASSERT_EQ(QApplication::activeWindow(), form.get());
    EXPECT_EQ(form->findChild<QLabel *>("ncart_5")->text(), "F5");
    EXPECT_EQ(form->findChild<QLabel *>("ncart_24")->text(), "+");

    tap(Qt::Key_F5);
    EXPECT_EQ(form->wall().canal[1].cart, 5);
    tap(Qt::Key_F6); // within the guard: dropped like a second click
    EXPECT_EQ(form->wall().canal[2].cart, 0);
    form->firing().janela1 = 200;
    tap(Qt::Key_F6);
    EXPECT_EQ(form->wall().canal[2].cart, 6);

    // The arrow walk: focus on cart 9, Up shows page 3.
    form->findChild<QWidget *>("bt_cart9")->setFocus();
    tap(Qt::Key_Up);
    EXPECT_EQ(form->wall().page, 3);
    EXPECT_EQ(form->findChild<QWidget *>("bt_cart9")->accessibleName(), "Cart 9, empty");
    EXPECT_EQ(form->findChild<QWidget *>("bt_cart9")->accessibleDescription(), "Key F9");
    dialogs.answers = {true};
    form->close();
}

TEST_F(KeysLanguageTest, APortThatCannotBeOpenedIsSaidAndTheLedStaysHidden)
{
    writeSettings("[Config]\npri_vez=0\nSerial=1\nserial_port=" + (dir.path() + "/no-such-tty").toUtf8() + "\n");
    start();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("\"trigger by serial port\""));
    EXPECT_TRUE(dialogs.messages[0].contains(dir.path() + "/no-such-tty"));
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
    const Expect rows[] = {
        {"english.lng", "Do you want to exit?", "Settings", "New"},
        {"portugues.lng", "Deseja sair?", "Configurações", "Novo"},
        {"espanol.lng", "¿Desea salir?", "Configuración", "Nuevo"},
        {"english.lng", "Do you want to exit?", "Settings", "New"},
    };
    for (const Expect &e : rows) {
        form->cfg.language = shipped(e.file);
        form->FormActivate();
        EXPECT_EQ(ctx->fm_msg->text("msg12"), QString::fromUtf8(e.exitQuestion)) << e.file;
        EXPECT_EQ(config->toolTip(), QString::fromUtf8(e.configHint)) << e.file;
        EXPECT_EQ(newPage->text(), QString::fromUtf8(e.newCaption)) << e.file;
    }
    // The close question comes in the language last applied.
    dialogs.answers = {true};
    form->close();
    EXPECT_EQ(dialogs.questions, QStringList{"Do you want to exit?"});
}

TEST_F(KeysLanguageTest, TheShippedFilesNameTheSameExistingControls)
{
    writeSettings("[Config]\npri_vez=0\n");
    start();
    QMap<QString, QSet<QString>> keysOf;
    for (const char *file : {"english.lng", "espanol.lng", "portugues.lng"}) {
        const QList<qv::LanguageEntry> entries = qv::readLanguageFile(shipped(file));
        ASSERT_GT(entries.size(), 50) << file;
        QSet<QString> keys;
        for (const qv::LanguageEntry &e : entries) {
            keys.insert(e.window + "." + e.component + "." + e.property);
            EXPECT_TRUE(QStringList({"Caption", "Hint", "Text"}).contains(e.property)) << file;
            QWidget *window = e.window == "MainForm" ? static_cast<QWidget *>(form.get())
                            : e.window == "fm_msg"   ? static_cast<QWidget *>(ctx->fm_msg.get())
                                                     : nullptr;
            if (e.window == "FM_config")
                continue; // the dialog's controls come with the dialog
            ASSERT_NE(window, nullptr) << file << " " << e.window.toStdString();
            EXPECT_NE(window->findChild<QObject *>(e.component), nullptr)
                << file << " names no control " << e.component.toStdString();
        }
        keysOf[file] = keys;
    }
    EXPECT_EQ(keysOf["espanol.lng"], keysOf["english.lng"]);
    EXPECT_EQ(keysOf["portugues.lng"], keysOf["english.lng"]);
    dialogs.answers = {true};
    form->close();
}

} // namespace
