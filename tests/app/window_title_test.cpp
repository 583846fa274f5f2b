// The main window's title as the desktop shows it, read from a real X server: the program
// runs on a display of its own (Xvfb) and the title is read back with xprop. Skipped where
// Xvfb or the X utilities are missing.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString run(const QString &program, const QStringList &args, const QString &display)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Ends a child process and waits for it, also when the test stops early.
struct Child {
    QProcess process;
    ~Child()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

TEST(WindowTitle, TheDesktopShowsTheCaptionAndNothingAfterIt)
{
    for (const char *tool : {"Xvfb", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    QTemporaryDir dir;
    Child xvfb;
    // The server picks a free display and names it on its standard output.
    xvfb.process.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x900x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.process.waitForStarted(5000));
    QString number;
    QElapsedTimer t;
    t.start();
    while (number.isEmpty() && t.elapsed() < 10000) {
        xvfb.process.waitForReadyRead(200);
        number = QString::fromLatin1(xvfb.process.readAllStandardOutput()).trimmed();
    }
    ASSERT_FALSE(number.isEmpty()) << "Xvfb named no display";
    const QString display = ":" + number;

    const QString cfg = dir.path() + "/cfg/";
    QDir().mkpath(cfg);
    QDir().mkpath(dir.path() + "/run");
    {
        QFile ini(cfg + "quelvora.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\npri_vez=0\n");
    }
    Child program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QUELVORA_CONFIG_DIR", cfg);
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    env.insert("XDG_DATA_HOME", dir.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", dir.path() + "/run");
    env.insert("SDL_AUDIODRIVER", "dummy");
    program.process.setProcessEnvironment(env);
    program.process.start(QUELVORA_BINARY, {});
    ASSERT_TRUE(program.process.waitForStarted(5000));

    // The window is up once it carries the caption (it is named "Quelvora " until shown).
    const QRegularExpression window(R"re((0x[0-9a-f]+) "Quelvora - v6)re");
    QString id;
    t.restart();
    while (id.isEmpty() && t.elapsed() < 30000 && program.process.state() == QProcess::Running) {
        const QRegularExpressionMatch m = window.match(run("xwininfo", {"-root", "-tree"}, display));
        if (m.hasMatch())
            id = m.captured(1);
        else
            QThread::msleep(200);
    }
    ASSERT_FALSE(id.isEmpty()) << "no main window appeared; the program said:\n"
                               << program.process.readAllStandardError().toStdString();

    const QString names = run("xprop", {"-id", id, "_NET_WM_NAME", "WM_NAME"}, display);
    EXPECT_TRUE(names.contains(R"(_NET_WM_NAME(UTF8_STRING) = "Quelvora - v6.07 - 06apr2025")" "\n"))
        << names.toStdString();
}

} // namespace
