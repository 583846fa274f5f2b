/*
 * Turns the argument list into one action (run, help, version or error) and answers the non-run
 * ones on the console. parseCommandLine checks in order: parse errors, help, version, then at most
 * one non-empty positional file, which it makes absolute. describe() sets up the same options for
 * parsing and for helpText(), so the two cannot disagree. answerBeforeWindows runs all this before
 * any window exists.
 */
#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace qv {

namespace {

// File-scope options shared by describe() and the isSet() checks; each accepts a short and a long
// name.
const QCommandLineOption kHelp({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help and ends."));
const QCommandLineOption kVersion({QStringLiteral("v"), QStringLiteral("version")},
                                  QStringLiteral("Shows the version and ends."));

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Quelvora, a cart machine for radio studios."));
    parser.addOption(kHelp);
    parser.addOption(kVersion);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A page script (.rot) to load onto the page shown. When Quelvora "
                                                "already runs, the running one loads it."),
                                 QStringLiteral("[file]"));
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    CommandLine cmd;
    if (!parser.parse(arguments)) {
        cmd.action = CommandLine::Action::Error;
        cmd.error = parser.errorText();
        // Marks an unrecognised option apart from other parse errors; answerBeforeWindows lets
        // that case go on instead of printing and ending.
        cmd.unknownOption = !parser.unknownOptionNames().isEmpty();
        return cmd;
    }
    if (parser.isSet(kHelp)) {
        cmd.action = CommandLine::Action::Help;
        return cmd;
    }
    if (parser.isSet(kVersion)) {
        cmd.action = CommandLine::Action::Version;
        return cmd;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        cmd.action = CommandLine::Action::Error;
        cmd.error = QStringLiteral("Only one page script can be given, not %1.").arg(files.size());
        return cmd;
    }
    if (files.size() == 1) {
        // An explicitly empty argument is refused instead of being read as no file.
        if (files.first().isEmpty()) {
            cmd.action = CommandLine::Action::Error;
            cmd.error = QStringLiteral("The page script's name is empty.");
            return cmd;
        }
        // Relative names are resolved against the current directory, e.g. pages/a.rot started in
        // /srv/show becomes /srv/show/pages/a.rot.
        cmd.scriptFile = QFileInfo(files.first()).absoluteFilePath();
    }
    return cmd;
}

QString versionText()
{
    // QUELVORA_VERSION must be a string literal defined at build time; it is joined to the literal
    // beside it.
    return QStringLiteral("Quelvora " QUELVORA_VERSION);
}

QString helpText()
{
    QCommandLineParser parser;
    describe(parser);
    return parser.helpText();
}

// No value for Run, so the caller goes on; otherwise the exit status: 0 after help or version on
// stdout, 1 after an error on stderr.
std::optional<int> answerCommandLine(const CommandLine &cmd)
{
    switch (cmd.action) {
    case CommandLine::Action::Run:
        return std::nullopt;
    case CommandLine::Action::Help:
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs((versionText() + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fputs(QStringLiteral("quelvora: %1\nTry 'quelvora --help'.\n").arg(cmd.error).toLocal8Bit().constData(),
                   stderr);
        return 1;
    }
    // Reached only when action holds a value outside the enum.
    return 1;
}

std::optional<int> answerBeforeWindows(int &argc, char **argv)
{
    QStringList arguments;
    // Each argument, argv[0] included, is decoded from the local 8-bit encoding; the parser takes
    // the first as the program name.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine cmd = parseCommandLine(arguments);
    // For Run or an unknown option nothing is printed and no core application is made here.
    if (cmd.action == CommandLine::Action::Run || cmd.unknownOption)
        return std::nullopt;
    // The help's usage line takes the program's name from the application object.
    QCoreApplication core(argc, argv);
    return answerCommandLine(cmd);
}

} // namespace qv
