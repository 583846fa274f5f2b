// The command line: what each form asks for, and help and version from the real program
// on a machine without any display.
#include "app/command_line.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Action = qv::CommandLine::Action;

struct Case {
    QStringList args; // after the program's name
    Action action;
    QString scriptFile; // relative ones are expected against the current folder
    const char *errorPart = "";
    bool unknownOption = false; // maybe one of Qt's own: left for after QApplication
};

TEST(CommandLine, EachFormAsksForWhatItSays)
{
    const QString here = QDir::currentPath() + "/";
    const Case cases[] = {
        {{}, Action::Run, {}},
        {{"--help"}, Action::Help, {}},
        {{"-h"}, Action::Help, {}},
        {{"--version"}, Action::Version, {}},
        {{"-v"}, Action::Version, {}},
        {{"--version", "page.rot"}, Action::Version, {}},
        // A running instance may sit in another folder: the path goes on absolute.
        {{"morning.rot"}, Action::Run, here + "morning.rot"},
        {{"/studio/pages/late show.rot"}, Action::Run, "/studio/pages/late show.rot"},
        {{"--", "-odd.rot"}, Action::Run, here + "-odd.rot"},
        {{"a.rot", "b.rot"}, Action::Error, {}, "Only one page script"},
        {{"--bogus"}, Action::Error, {}, "bogus", true},
        {{"-platform", "offscreen", "page.rot"}, Action::Error, {}, "Unknown options", true},
        {{""}, Action::Error, {}, "empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const qv::CommandLine cmd = qv::parseCommandLine(QStringList{"quelvora"} + c.args);
        EXPECT_EQ(cmd.action, c.action);
        EXPECT_EQ(cmd.scriptFile, c.scriptFile);
        EXPECT_TRUE(cmd.error.contains(QLatin1String(c.errorPart))) << cmd.error.toStdString();
        EXPECT_EQ(cmd.error.isEmpty(), c.action != Action::Error);
        EXPECT_EQ(cmd.unknownOption, c.unknownOption);
    }
}

struct Outcome {
    int exitCode = -1;
    QByteArray out, err;
};

// The real program, with no display and no platform named.
Outcome runWithoutDisplay(const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QUELVORA_BINARY, args);
    Outcome r;
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

TEST(CommandLine, HelpAndVersionNeedNoDisplay)
{
    const Outcome version = runWithoutDisplay({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err.constData();
    EXPECT_EQ(version.out, "Quelvora 6.07\n");

    const Outcome help = runWithoutDisplay({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err.constData();
    EXPECT_TRUE(help.out.startsWith("Usage: " QUELVORA_BINARY " [options] [file]\n")) << help.out.constData();
    EXPECT_TRUE(help.out.contains("--version"));

    // A wrong command line is named as well, instead of failing for want of a display.
    const Outcome wrong = runWithoutDisplay({"one.rot", "two.rot"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains("quelvora: Only one page script can be given")) << wrong.err.constData();
}

TEST(CommandLine, AnUnknownOptionBesideQtsOwnIsNamedAndNothingStarts)
{
    // Offscreen, so that a program that wrongly started would run (and time out) instead of
    // failing for want of a display; Qt's own -platform is no error.
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUELVORA_CONFIG_DIR", dir.path() + "/cfg/");
    env.insert("XDG_DATA_HOME", dir.path() + "/data");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QUELVORA_BINARY, {"--bogus", "-platform", "offscreen"});
    ASSERT_TRUE(p.waitForFinished(15000)) << "the program started instead of refusing";
    EXPECT_EQ(p.exitCode(), 1);
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains("quelvora: Unknown option 'bogus'.")) << err.constData();
}

} // namespace
