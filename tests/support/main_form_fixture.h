#pragma once
// The main window as the program starts it, on a manual engine and a manual clock, with
// its settings file written by the test and every folder in a temporary one.
#include "app/app_context.h"
#include "app/main_form.h"
#include "support/fake_dialogs.h"
#include "support/file_bytes.h"
#include "support/temp_app_paths.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {

class MainFormFixture : public ::testing::Test {
protected:
    // Writes the settings file, then creates and shows the window and its companions.
    void start(const QByteArray &settings)
    {
        put(paths.settingsFile(), settings);
        ctx = std::make_unique<AppContext>(paths, dialogs, clock);
        ctx->engineConfig.manual = true;
        ctx->engineConfig.manual_capture = captureMix;
        ctx->run_ok = true;
        if (quickChecks) {
            ctx->checkShare = 1.0;
            ctx->checkAtIdlePriority = false;
        }
        form = std::make_unique<TMainForm>(*ctx);
        createSecondaryWindows(*ctx, {form->engine(), form->channels(), form->cfg, form.get(), form->shared()});
        form->present();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        if (form) {
            dialogs.answers = {true};
            form->close();
        }
        form.reset();
        QApplication::processEvents();
    }

    // The background file check at full speed and normal priority, so that a busy test
    // machine cannot starve it.
    bool quickChecks = false;
    // What each device mixes is kept for take_mixed().
    bool captureMix = false;
    QTemporaryDir dir;
    AppPaths paths = tempAppPaths(dir);
    FakeDialogs dialogs;
    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TMainForm> form;
};

} // namespace qv::test
