#pragma once
// What the command line asks for: help, the version, or a run, with a page script to load
// onto the shown page. Plain QtCore: help and version are answered before any window
// system is touched, so they work over ssh, in scripts and in package checks.
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString scriptFile; // absolute: a running instance may sit in another folder
    QString error;      // for Error: what was wrong
    // The error is an option this parser does not know: before QApplication has taken
    // out its own options (-platform, -style, ...) it may be one of those.
    bool unknownOption = false;
};

// `arguments` as the program got them, the program's own path first.
CommandLine parseCommandLine(const QStringList &arguments);

// "Quelvora 6.07"
QString versionText();

// The help text; the usage line names the running program, so a QCoreApplication must exist.
QString helpText();

// Prints the help or the version (standard output) or the error (standard error) and
// gives the exit status; nothing for Run.
std::optional<int> answerCommandLine(const CommandLine &cmd);

// Before QApplication: answers --help, --version and a wrong command line without any
// display. A run, or an option that may be Qt's own, is left to the full parse once
// QApplication has taken its options out.
std::optional<int> answerBeforeWindows(int &argc, char **argv);

} // namespace qv
