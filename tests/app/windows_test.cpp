/*
 * Checks the secondary windows that createSecondaryWindows puts into an AppContext, then the
 * message catalogue's default texts and the about window. The windows are built over a manual
 * engine with no main form. Each must exist once with its object name, its caption where one is
 * given, and be hidden. The catalogue and about window are built on their own and read through
 * their child widgets.
 */
#include "app/about_window.h"
#include "app/app_context.h"
#include "audio/audio_channels.h"
#include "core/settings.h"
#include "core/clock.h"
#include "players/player.h"
#include "i18n/message_catalogue.h"
#include "support/fake_dialogs.h"
#include "windows/config_dialog.h"
#include "windows/cue_window.h"
#include "windows/expand_panel.h"
#include "windows/video_screen.h"
#include "windows/video_window.h"
#include "reports/log_viewer.h"
#include "reports/spin_report_window.h"
#include "windows/tag_editor.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(Windows, CreatedOnceWithTheirNamesAndCaptions)
{
    qv::test::FakeDialogs dialogs;
    qv::SystemClock clock;
    qv::AppPaths paths;
    // Only the settings folder is set; the test reads no settings.
    paths.settingsFolder = "/tmp/qv-none/";
    qv::EngineConfig manual;
    manual.manual = true;
    qv::Engine engine(manual);
    qv::AudioChannels channels(engine, {});
    qv::AppSettings cfg;
    qv::PlayerShared shared;
    qv::AppContext ctx(paths, dialogs, clock);
    // nullptr stands where the main form goes, and no tag service is passed.
    qv::createSecondaryWindows(ctx, {engine, channels, cfg, nullptr, shared});
    // Each entry holds a window, its expected object name and its expected caption; a null caption
    // leaves the title unchecked.
    const std::tuple<QWidget *, const char *, const char *> windows[] = {
        {ctx.fm_msg.get(), "fm_msg", nullptr},
        {ctx.fm_sobre.get(), "fm_sobre", "Quelvora"},
        {ctx.FM_config.get(), "FM_config", "Quelvora - configurations"},
        {ctx.fm_log.get(), "fm_log", "Quelvora - log"},
        {ctx.fm_cue.get(), "fm_cue", "Quelvora - cue"},
        {ctx.Tela.get(), "Tela", nullptr},
        {ctx.fm_report.get(), "fm_report", "Quelvora - spin report"},
        {ctx.form_video.get(), "form_video", nullptr},
        {ctx.form_tag.get(), "form_tag", "Tag Edition"},
        {ctx.Form_ajuste.get(), "Form_ajuste", nullptr},
    };
    for (const auto &[w, name, caption] : windows) {
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->objectName(), name);
        if (caption) {
            EXPECT_EQ(w->windowTitle(), caption) << name;
        }
        // Creating the windows shows none of them.
        EXPECT_FALSE(w->isVisible()) << name;
    }
}

TEST(Windows, MessageCatalogueDefaults)
{
    qv::Tfm_msg msg;
    const std::pair<const char *, const char *> texts[] = {
        {"msg07", "Este cartucho está tocando. Aguarde-o parar."},
        {"msg08", "Origem inválida"},
        {"msg101", "O cartucho nº  "},
        {"msg102", " ainda está tocando. Aguarde-o parar."},
        {"msg11", "Deseja apagar o(s) arquivo(s) selecionado(s)?"},
        {"msg12", "Deseja sair?"},
    };
    for (const auto &[name, text] : texts)
        EXPECT_EQ(msg.text(name), QString::fromUtf8(text)) << name;
    // The result is msg101, then the number, then msg102; msg101 already ends in two spaces, so
    // none is added.
    EXPECT_EQ(msg.cartStillPlaying(5), QString::fromUtf8("O cartucho nº  5 ainda está tocando. Aguarde-o parar."));
    msg.findChild<QLabel *>("msg101")->setText("Cart ");
    // The label is read when the text is built, so changing it changes the result.
    EXPECT_TRUE(msg.cartStillPlaying(7).startsWith("Cart 7"));
}

TEST(Windows, AboutWindow)
{
    qv::Tfm_sobre about;
    EXPECT_EQ(about.findChild<QLabel *>("lbl_versao")->text(), "Version : v6.07 - 06apr2025");
    const auto *memo = about.findChild<QPlainTextEdit *>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    const QStringList lines = memo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], "PLAY/STOP: space bar, left click, F1...F12, 0...9 or keys A...P");
    EXPECT_EQ(lines[4], "  FADE   : key  X ");
    EXPECT_EQ(lines[10], "  STOP   : key  :  ");
    EXPECT_EQ(lines[15], "RENAME/DELETE FILE: right click over file name;");
    EXPECT_TRUE(about.findChild<QLabel *>("lbl_link")->openExternalLinks());
    about.findChild<QPushButton *>("bt_ok")->click();
    // The OK button accepts the dialog.
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
