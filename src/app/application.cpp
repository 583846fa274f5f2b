#include "application.h"

#include "app_context.h"
#include "main_form.h"
#include "qt_operator_dialogs.h"
#include "single_instance.h"
#include "splash_window.h"
#include "studio_look.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

namespace qv {

int runQuelvora(QApplication &app)
{
    app.setApplicationName(QStringLiteral("quelvora"));
    app.setOrganizationName(QStringLiteral("Pelvanta"));

    QtOperatorDialogs dialogs;
    SystemClock clock;
    AppContext ctx(AppPaths::fromEnvironment(QCoreApplication::applicationDirPath()), dialogs, clock);

    SingleInstance instance(ctx.paths.settingsFolder);
    if (!instance.claim())
        return 0; // the running program has been brought to the front

    applyStudioLook(app);

    // A second start may arrive while the splash is up: remember it until there is a window to raise.
    QPointer<TMainForm> mainWindow;
    bool raisePending = false;
    auto raiseMain = [&mainWindow, &raisePending] {
        qInfo("quelvora: raised by a second start");
        TMainForm *w = mainWindow.data();
        if (!w) {
            raisePending = true;
            return;
        }
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        w->show();
        w->raise();
        w->activateWindow();
    };
    QObject::connect(&instance, &SingleInstance::raiseRequested, &app, raiseMain);

    ctx.run_ok = false;
    {
        Tfm_splash splash(1200);
        splash.exec();
    }
    ctx.run_ok = true;

    auto main = std::make_unique<TMainForm>(ctx);
    createSecondaryWindows(ctx);
    mainWindow = main.get();

    int rc = 0;
    if (!main->endRequested()) {
        app.setQuitOnLastWindowClosed(false);
        QObject::connect(main.get(), &QObject::destroyed, &app, &QCoreApplication::quit);
        main->setAttribute(Qt::WA_DeleteOnClose, false);
        main->show();
        if (raisePending)
            raiseMain();
        // The main window is the application's main form: when it closes, the program ends.
        QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
        rc = app.exec();
    }
    main.reset(); // saves the settings and frees the devices
    return rc;
}

} // namespace qv
