#pragma once
// Where one run of the program keeps its files, all inside a test's temporary folder
// (the settings folder made), with the program folder the test names.
#include "core/app_paths.h"

#include <QDir>
#include <QTemporaryDir>

namespace qv::test {

inline AppPaths tempAppPaths(const QTemporaryDir &dir, const QString &programFolder = QStringLiteral("/opt/quelvora/"))
{
    AppPaths paths;
    paths.programFolder = programFolder;
    paths.settingsFolder = dir.path() + "/cfg/";
    paths.dataFolder = dir.path() + "/data/";
    paths.musicFolder = dir.path() + "/";
    QDir().mkpath(paths.settingsFolder);
    return paths;
}

} // namespace qv::test
