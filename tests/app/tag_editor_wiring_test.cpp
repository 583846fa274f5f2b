/*
 * Runs the real main form against a temporary music folder and checks how the tag editor is wired
 * to the browser list. The folder holds a one-second mp3 made by ffmpeg and an empty wav. The test
 * builds the context from fake dialogs and a manual clock, then builds the form and its secondary
 * windows. It connects the editor to the list and waits for the first folder scan. Asking for tags
 * on the wav leaves the editor closed. Asking on the mp3 opens it over the form at tagEditorPlace.
 * Renaming through the editor closes it and triggers a rescan that lists only the new name.
 */
#include "app/app_context.h"
#include "app/main_form.h"
#include "app/tag_editor_wiring.h"
#include "audio/tags/tag_services.h"
#include "browser/browser_panel.h"
#include "browser/file_browser.h"
#include "browser/file_list_view.h"
#include "support/fake_dialogs.h"
#include "windows/tag_editor.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns the model row whose nome_sempath equals name, or -1 when no row has it.
int rowNamed(qv::FileBrowser &browser, const QString &name)
{
    for (int r = 0; r < browser.model().rowCount(); ++r)
        if (browser.model().row(r).nome_sempath == name)
            return r;
    return -1;
}

// Runs events until the spy has caught its signal. No nested event loop: an earlier test's
// quit would end it at once.
bool caught(QSignalSpy &spy)
{
    // Each pass handles events for at most 50 ms, so the 20 s limit is checked often.
    const QDeadlineTimer give_up(20000);
    while (spy.isEmpty() && !give_up.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !spy.isEmpty();
}

TEST(TagEditorWiring, Mp3TagOnAListRowOpensTheEditorOverTheBrowserAndRenameRescans)
{
    QTemporaryDir dir;
    const QString music = dir.path() + "/music/";
    QDir().mkpath(music);
    QProcess ff;
    // ffmpeg builds a 1 s sine from lavfi and encodes it as mp3; -y overwrites any earlier file.
    ff.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", "-c:a", "libmp3lame", music + "Band - Song.mp3"});
    // The test is skipped if ffmpeg cannot be run, fails, or takes more than 60 s.
    if (!ff.waitForFinished(60000) || ff.exitCode() != 0)
        GTEST_SKIP() << "the ffmpeg command is needed";
    // Opening for writing creates a zero-byte wav; the temporary QFile closes it at once.
    QFile(music + "clip.wav").open(QIODevice::WriteOnly);

    qv::AppPaths paths;
    paths.settingsFolder = dir.path() + "/cfg/";
    paths.dataFolder = dir.path() + "/data/";
    paths.musicFolder = music;
    QDir().mkpath(paths.settingsFolder);
    QFile settings(paths.settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The settings file is written before the context is built, so the form starts from it.
    settings.write("[Config]\npri_vez=0\n");
    settings.close();

    qv::test::FakeDialogs dialogs;
    qv::ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    qv::AppContext ctx(paths, dialogs, clock);
    ctx.engineConfig.manual = true;
    ctx.run_ok = true;
    auto form = std::make_unique<qv::TMainForm>(ctx);
    qv::createSecondaryWindows(ctx, {form->engine(), form->channels(), form->cfg, form.get(), form->shared()}, &form->tags());
    qv::FileListView &list = *form->browserPanel()->list();
    qv::wireTagEditor(*ctx.form_tag, list, form->browser(), *form);
    // The spy is attached before present() so the first scan cannot finish unseen.
    QSignalSpy scans(&form->browser(), &qv::FileBrowser::scanFinished);
    form->present();
    ASSERT_TRUE(caught(scans));

    // The lambda selects the named row and calls the list's tag click handler directly; its ASSERT
    // leaves only the lambda.
    const auto openOn = [&](const QString &name) {
        const int row = rowNamed(form->browser(), name);
        ASSERT_GE(row, 0) << name.toStdString();
        list.setCurrentIndex(list.model()->index(row, 0));
        list.Mp3Tag1_listboxClick();
    };
    qv::Tform_tag &editor = *ctx.form_tag;
    // A wav opens no editor, but the tag service still records its extension.
    openOn("clip.wav");
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(form->tags().SoExt(), ".wav");

    openOn("Band - Song.mp3");
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.parentWidget(), form.get());
    EXPECT_EQ(editor.pos(), qv::tagEditorPlace(*form));
    // The editor sits to the right of the left panel rather than over it.
    EXPECT_GT(editor.pos().x(), form->findChild<QWidget *>("B_Panel_Esquerdo")->width());
    EXPECT_EQ(form->tags().SoExt(), ".mp3");

    auto *name = editor.findChild<QLineEdit *>("ed_tagFilename");
    name->selectAll();
    QTest::keyClicks(name, "Band - Song (edit).mp3");
    // Clearing the spy makes caught() wait for the rescan that follows the rename, not the first
    // scan.
    scans.clear();
    editor.findChild<QPushButton *>("bt_rename")->click();
    EXPECT_FALSE(editor.isVisible());
    ASSERT_TRUE(caught(scans));
    EXPECT_GE(rowNamed(form->browser(), "Band - Song (edit).mp3"), 0);
    EXPECT_EQ(rowNamed(form->browser(), "Band - Song.mp3"), -1);
    // No message box may have been shown during the whole run.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    // The single queued answer says yes to the question that close() asks.
    dialogs.answers = {true};
    form->close();
    form.reset();
    QApplication::processEvents();
}

} // namespace
