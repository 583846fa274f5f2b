#include "application.h"

#include "app_context.h"
#include "command_line.h"
#include "main_form.h"
#include "windows/cue_window.h"
#include "qt_operator_dialogs.h"
#include "single_instance.h"
#include "splash_window.h"
#include "studio_look.h"
#include "tag_editor_wiring.h"
#include "browser/browser_panel.h"
#include "i18n/message_catalogue.h"
#include "windows/tag_editor.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <QPointer>

namespace qv {

namespace {

int signalPipe[2] = {-1, -1};
// Set by a termination signal. Before the message loop runs (a box of the start-up is
// open, say) QCoreApplication::exit() has nothing to end: the entry point checks this.
bool terminationRequested = false;

void onTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[0], &c, 1);
}

// SIGTERM (shutdown, logout) and SIGINT end the program the normal way: the message loop
// ends, and the main window saves the settings and writes the log's end line. A box that is
// open at that moment is closed and no new one opens, so nothing waits for an answer.
void quitOnTerminationSignals(QApplication &app, QtOperatorDialogs &dialogs)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, &dialogs] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(signalPipe[1], &c, 1);
        notifier->setEnabled(false);
        terminationRequested = true;
        dialogs.setMode(QtOperatorDialogs::Mode::Ending);
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        // exit(), not quit(): quit() would close the windows and ask the close question.
        QCoreApplication::exit(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace

int runQuelvora(QApplication &app, const QString &scriptFile)
{
    app.setApplicationName(QStringLiteral("quelvora"));
    // No display name: the desktop would add it to every window title ("... — Quelvora"),
    // and the titles are the program's own. The desktop file below names the program.
    app.setApplicationVersion(versionText().section(QLatin1Char(' '), 1));
    app.setOrganizationName(QStringLiteral("Pelvanta"));
    // Lets the desktop match the window to the installed launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quelvora.Quelvora"));

    QtOperatorDialogs dialogs;
    SystemClock clock;
    AppContext ctx(AppPaths::fromEnvironment(QCoreApplication::applicationDirPath()), dialogs, clock);

    SingleInstance instance(ctx.paths.settingsFolder);
    instance.askThrough(dialogs);
    if (!instance.claim(scriptFile))
        return 0; // the running program has been brought to the front (and given the script)

    applyStudioLook(app);
    quitOnTerminationSignals(app, dialogs);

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

    // Page scripts, from this command line or a later start's, load once the window stands
    // with the pages of the settings loaded, so that these do not cover them.
    QStringList scriptsPending;
    if (!scriptFile.isEmpty())
        scriptsPending << scriptFile;
    bool pagesReady = false;
    auto openScripts = [&mainWindow, &scriptsPending, &pagesReady] {
        TMainForm *w = mainWindow.data();
        if (!w || !pagesReady)
            return;
        while (!scriptsPending.isEmpty()) {
            const QString file = scriptsPending.takeFirst();
            qInfo("quelvora: page script %s", qUtf8Printable(file));
            w->wall().openScript(file);
        }
    };
    QObject::connect(&instance, &SingleInstance::openRequested, &app,
                     [&scriptsPending, openScripts](const QString &file) {
                         scriptsPending << file;
                         openScripts();
                     });

    ctx.run_ok = false;
    {
        Tfm_splash splash(1200);
        splash.exec();
    }
    if (terminationRequested)
        return 0;
    ctx.run_ok = true;

    auto main = std::make_unique<TMainForm>(ctx);
    createSecondaryWindows(ctx, {main->engine(), main->channels(), main->cfg, main.get(), main->shared()}, &main->tags());
    dialogs.setCatalogue([catalogue = QPointer<Tfm_msg>(ctx.fm_msg.get())](const QString &key) {
        return catalogue ? catalogue->text(key) : QString();
    });
    wireTagEditor(*ctx.form_tag, *main->browserPanel()->list(), main->browser(), *main);
    mainWindow = main.get();
    dialogs.setMainWindow(main.get());

    int rc = 0;
    if (!main->endRequested()) {
        app.setQuitOnLastWindowClosed(false);
        QObject::connect(main.get(), &QObject::destroyed, &app, &QCoreApplication::quit);
        main->setAttribute(Qt::WA_DeleteOnClose, false);
        // A first run asks for the configuration before the window appears.
        if (!terminationRequested && main->present() && !terminationRequested) {
            if (raisePending)
                raiseMain();
            dialogs.setMode(QtOperatorDialogs::Mode::Notices);
            pagesReady = true;
            openScripts();
            rc = app.exec();
            if (dialogs.mode() == QtOperatorDialogs::Mode::Notices)
                dialogs.setMode(QtOperatorDialogs::Mode::Blocking);
        }
    }
    // The cue window outlives the main window, whose engine it plays through.
    if (ctx.fm_cue)
        ctx.fm_cue->FormDestroy();
    main.reset(); // saves the settings and frees the devices
    return rc;
}

} // namespace qv
