#pragma once
// Where the program finds its files on this platform.
#include <QString>

namespace qv {

struct AppPaths {
    QString programFolder;  // folder of the executable, with trailing '/'
    QString settingsFolder; // $QUELVORA_CONFIG_DIR, else $XDG_CONFIG_HOME/Pelvanta/Quelvora/ (trailing '/')
    QString dataFolder;     // $XDG_DATA_HOME/Pelvanta/Quelvora/ (trailing '/'): default logs and scripts
    QString musicFolder;    // the user's music folder, else home (trailing '/')

    QString settingsFile() const { return settingsFolder + QStringLiteral("quelvora.ini"); }

    // Works the folders out from the environment; programFolder from the running executable.
    static AppPaths fromEnvironment(const QString &programFolder);
};

// Creates the folder (and its parents) when missing; false with a reason when it cannot.
bool ensureFolder(const QString &folder, QString *reason);

} // namespace qv
