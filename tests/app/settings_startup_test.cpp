// What the operator is told at start about a settings file the program cannot use.
#include "app/app_context.h"
#include "app/main_form.h"
#include "support/fake_dialogs.h"
#include "support/temp_app_paths.h"
#include "support/file_bytes.h"
#include "windows/config_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qv::test::FakeDialogs;
using qv::test::readAll;

class SettingsAtStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs.onModal = [](QDialog &d) {
            d.show(); // as the modal run does: the dialog fills its controls when shown
            d.findChild<QAbstractButton *>("bt_ok")->click();
            return d.result();
        };
    }

    // One run as the entry point makes it, with every queued start-up step done.
    struct Run {
        explicit Run(SettingsAtStart &t) : ctx(t.paths, t.dialogs, t.clock)
        {
            ctx.engineConfig.manual = true;
            ctx.run_ok = true;
            form = std::make_unique<qv::TMainForm>(ctx);
            qv::createSecondaryWindows(ctx, {form->engine(), form->channels(), form->cfg, form.get(), form->shared()});
            form->show();
            QApplication::processEvents();
            QApplication::processEvents();
        }
        ~Run()
        {
            form.reset();
            QApplication::processEvents();
        }
        qv::AppContext ctx;
        std::unique_ptr<qv::TMainForm> form;
    };

    QTemporaryDir dir;
    qv::AppPaths paths = qv::test::tempAppPaths(dir);
    FakeDialogs dialogs;
    qv::ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
};

TEST_F(SettingsAtStart, AFolderInPlaceOfTheFileIsNamedAndTheProgramRunsOnDefaults)
{
    ASSERT_TRUE(QDir().mkpath(paths.settingsFile()));
    {
        Run run(*this);
        ASSERT_FALSE(dialogs.errors.isEmpty());
        EXPECT_TRUE(dialogs.errors[0].contains(paths.settingsFile()) &&
                    dialogs.errors[0].contains("cannot be read or written"))
            << dialogs.errors[0].toStdString();
        EXPECT_EQ(dialogs.errors.size(), 1) << dialogs.errors.join('|').toStdString();
        // The first-run dialog cannot store its OK; the run goes on all the same.
        EXPECT_EQ(dialogs.modals, QStringList{"FM_config"});
        EXPECT_TRUE(run.ctx.run_ok);
        EXPECT_TRUE(run.form->isVisible());
        EXPECT_EQ(run.form->cfg.time_mix, 4000);
        dialogs.answers = {true};
        run.form->close();
    }
    EXPECT_TRUE(QFileInfo(paths.settingsFile()).isDir());
}

TEST_F(SettingsAtStart, AGarbledFileIsKeptBesideAsBadAndTheRunStartsAfresh)
{
    // What a crash can leave: the file's blocks filled with zeros, with a readable tail.
    const QByteArray garbled = QByteArray(4096, '\0') + "[Files]\r\nrec_log=1\r\n";
    {
        QFile f(paths.settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbled);
    }
    {
        Run run(*this);
        ASSERT_FALSE(dialogs.errors.isEmpty());
        EXPECT_TRUE(dialogs.errors[0].contains(paths.settingsFile()) &&
                    dialogs.errors[0].contains(paths.settingsFile() + ".bad"))
            << dialogs.errors[0].toStdString();
        EXPECT_EQ(readAll(paths.settingsFile() + ".bad"), garbled);
        EXPECT_EQ(run.form->cfg.rec_log, "0");
        EXPECT_TRUE(run.form->isVisible());
        dialogs.answers = {true};
        run.form->close();
    }
    // The new file is a clean one: the garbage was not carried over.
    const QByteArray now = readAll(paths.settingsFile());
    EXPECT_FALSE(now.contains('\0'));
    EXPECT_TRUE(now.startsWith("[Config]\r\npri_vez=0\r\n")) << now.left(80).toStdString();
}

} // namespace
