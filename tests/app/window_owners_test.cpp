// Which window each side window and dialog belongs to. A side window stays above the main
// window only, so the dialogs it opens and other programs can come over it; a dialog opens
// above the window that asked for it.
#include "reports/log_viewer.h"
#include "reports/report_fixture.h"
#include "reports/spin_report_window.h"
#include "support/main_form_fixture.h"
#include "windows/config_dialog.h"
#include "windows/cue_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QWindow>

namespace {

using qv::test::LogsFolder;

class WindowOwners : public qv::test::MainFormFixture {
protected:
    void SetUp() override
    {
        scripts = dir.path() + "/scripts/";
        QDir().mkpath(scripts);
        start("[Config]\npri_vez=0\n[Files]\nrec_log=1\nlogs=" + logs.path().toUtf8() + "\nscripts=" +
              scripts.toUtf8() + "\n");
        ASSERT_TRUE(form->isVisible());
    }
    void click(QWidget *in, const char *name)
    {
        auto *b = in->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
        QApplication::processEvents();
    }
    // The folder a file dialog was asked to open in.
    QString lastFolder() const { return dialogs.fileRequests.last().section(u'|', 2, 2); }

    LogsFolder logs;
    QString scripts;
};

TEST_F(WindowOwners, SideWindowsStayAboveTheMainWindowOnly)
{
    click(form.get(), "bt_log");
    click(ctx->fm_log.get(), "bt_spinreport");
    ctx->fm_cue->show();
    QApplication::processEvents();

    const std::pair<QWidget *, const char *> windows[] = {
        {ctx->fm_log.get(), "log viewer"},
        {ctx->fm_report.get(), "spin report"},
        {ctx->fm_cue.get(), "cue window"},
    };
    for (const auto &[w, name] : windows) {
        ASSERT_TRUE(w->isVisible()) << name;
        EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint) << name;
        // A kind of window the desktop keeps over the one it is transient for (it stacks a
        // plain window like any other, whatever its transient parent).
        EXPECT_EQ(w->windowType(), Qt::Dialog) << name;
        ASSERT_NE(w->windowHandle(), nullptr) << name;
        EXPECT_EQ(w->windowHandle()->transientParent(), form->windowHandle()) << name;
        // Still so when shown again: each showing says whose window it is.
        w->hide();
        w->show();
        QApplication::processEvents();
        EXPECT_EQ(w->windowHandle()->transientParent(), form->windowHandle()) << name;
        w->hide();
    }
}

TEST_F(WindowOwners, DialogsOpenAboveTheWindowThatAskedForThem)
{
    // The configuration, from the main window; its colour dialog and folder picker, from it.
    dialogs.onModal = [this](QDialog &dialog) {
        if (&dialog == ctx->FM_config.get()) {
            click(&dialog, "bt_corfonte");
            click(&dialog, "bt_local_log");
        }
        return int(QDialog::Rejected);
    };
    click(form.get(), "bt_config");
    const QList<const QWidget *> config = {form.get(), ctx->FM_config.get(), ctx->FM_config.get()};
    EXPECT_EQ(dialogs.owners, config);

    // The spin report's two save dialogs, from the report.
    logs.day(clock.now().date(), {"A song", "B song"});
    click(form.get(), "bt_log");
    click(ctx->fm_log.get(), "bt_spinreport");
    qv::Tfm_report *report = ctx->fm_report.get();
    click(report, "bt_see_period");
    ASSERT_TRUE(report->grid().hasResults());
    dialogs.owners.clear();
    click(report, "bt_savetodoc");
    click(report, "bt_excell");
    EXPECT_EQ(dialogs.owners, (QList<const QWidget *>{report, report}));

    // The exit question, from the main window.
    dialogs.owners.clear();
    dialogs.answers = {false};
    form->close();
    EXPECT_EQ(dialogs.owners, QList<const QWidget *>{form.get()});
    EXPECT_TRUE(form->isVisible());
}

// The pad is made before the settings are read: its dialogs must still start in the
// scripts folder the settings name, not in whatever folder the program was started from.
TEST_F(WindowOwners, TheJinglePadsFirstSaveAsAndOpenStartInTheScriptsFolder)
{
    for (const char *button : {"bt_jinglesaveas", "bt_jingleopen"}) {
        dialogs.fileRequests.clear();
        click(form.get(), button);
        ASSERT_EQ(dialogs.fileRequests.size(), 1) << button;
        EXPECT_EQ(lastFolder(), scripts) << button;
    }
}

} // namespace
