#include "application.h"
#include "command_line.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (const auto status = qv::answerBeforeWindows(argc, argv))
        return *status;
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out by now.
    const qv::CommandLine cmd = qv::parseCommandLine(QCoreApplication::arguments());
    if (const auto status = qv::answerCommandLine(cmd))
        return *status;
    return qv::runQuelvora(app, cmd.scriptFile);
}
