/*
 * Builds the program's folder set from an environment override and the platform's standard
 * locations, and offers ensureFolder so a caller can make sure a folder exists before writing into
 * it.
 */
#include "app_paths.h"

#include "time_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

AppPaths AppPaths::fromEnvironment(const QString &programFolder)
{
    AppPaths p;
    p.programFolder = addslash(programFolder);

    // A non-empty QUELVORA_CONFIG_DIR wins outright; an empty value is treated as unset.
    const QString overrideDir = qEnvironmentVariable("QUELVORA_CONFIG_DIR");
    if (!overrideDir.isEmpty()) {
        p.settingsFolder = addslash(overrideDir);
    } else {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        p.settingsFolder = addslash(config) + QStringLiteral("Pelvanta/Quelvora/");
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    p.dataFolder = addslash(data) + QStringLiteral("Pelvanta/Quelvora/");

    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // When the platform names no music folder, or names a path that is not an existing folder, the
    // home folder is used instead.
    if (!music.isEmpty() && QFileInfo(music).isDir())
        p.musicFolder = addslash(music);
    else
        p.musicFolder = addslash(QDir::homePath());
    return p;
}

bool ensureFolder(const QString &folder, QString *reason)
{
    const QFileInfo fi(folder);
    if (fi.isDir())
        return true;
    // Something at the path that is not a folder is reported, never replaced.
    if (fi.exists()) {
        if (reason)
            *reason = QStringLiteral("%1 exists but is not a folder").arg(folder);
        return false;
    }
    // mkpath also creates any missing parent folders.
    if (!QDir().mkpath(folder)) {
        if (reason)
            *reason = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    return true;
}

} // namespace qv
