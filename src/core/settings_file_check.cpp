/*
 * Decides, once at start, whether the settings file can be used and kept, and what the operator is
 * told. The path is first examined with stat. If nothing is there, only the folder is checked.
 * Anything but a regular file is refused. A regular file is then read whole up to
 * IniFile::kMaxBytes, and if IniFile::looksGarbled finds it damaged it is renamed to "<path>.bad".
 * Last, write access to the file and to its folder is tested. A default SettingsFileCheck
 * (writable, no message) means there is nothing to report.
 */
#include "settings_file_check.h"

#include "file_read.h"
#include "ini_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// Both helpers return writable false; they differ only in whether the message says the file's
// values are used.
SettingsFileCheck unusable(const QString &path, const QString &why)
{
    return {false, QStringLiteral("The settings file %1 cannot be read or written: %2. The program runs with its "
                                  "default settings, and changes will not be kept.")
                       .arg(path, why)};
}

SettingsFileCheck notWritable(const QString &path, const QString &why)
{
    return {false, QStringLiteral("The settings file %1 cannot be written: %2. Its settings are used, but changes "
                                  "will not be kept.")
                       .arg(path, why)};
}

// errno of access(W_OK), or 0 when writing is allowed.
int writeDenied(const QString &path)
{
    // errno is taken straight from the failed access() call, before any other call can overwrite
    // it.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0 ? 0 : errno;
}

} // namespace

SettingsFileCheck checkSettingsFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    struct stat st = {};
    // ENOENT or ENOTDIR mean nothing exists at the path (ENOTDIR: part of the folder path is not a
    // folder); any other error, such as EACCES, makes the file unusable.
    if (::stat(name.constData(), &st) != 0) {
        const int err = errno;
        if (err != ENOENT && err != ENOTDIR)
            return unusable(path, systemError(err));
        // A first run. A missing folder has been reported by whoever tried to create it.
        if (!QFileInfo(folder).isDir())
            return {false, {}};
        // A new file has to be created in this folder, so the folder itself must allow writing; a
        // result of 0 skips the branch.
        if (const int denied = writeDenied(folder))
            return {false, QStringLiteral("The settings file %1 cannot be created: %2. The program runs with its "
                                          "default settings, and changes will not be kept.")
                               .arg(path, systemError(denied))};
        return {};
    }
    // A folder gets its own wording and is tested before the general not-regular case.
    if (S_ISDIR(st.st_mode))
        return unusable(path, QStringLiteral("it is a folder"));
    if (!S_ISREG(st.st_mode))
        return unusable(path, QStringLiteral("it is not a regular file"));

    // The file is read in full so the content check sees its bytes. The size cap turns an
    // oversized file into TooLarge instead of loading it. NotRegular can still appear here if the
    // path changes between stat and the read.
    const FileReadResult r = readRegularFile(path, IniFile::kMaxBytes);
    switch (r.status) {
    case FileReadResult::Ok:
        break;
    case FileReadResult::TooLarge:
        return unusable(path, QStringLiteral("it is larger than any settings file (%1 bytes)").arg(st.st_size));
    case FileReadResult::NotRegular:
        return unusable(path, QStringLiteral("it is not a regular file"));
    case FileReadResult::Missing:
    case FileReadResult::Failed:
        return unusable(path, r.error);
    }

    // The result stays writable, so this run writes a new file at the path; an older .bad file is
    // replaced by the rename.
    if (IniFile::looksGarbled(r.bytes)) {
        // Keep it for whoever wants to look, and start from a clean file.
        const QString bad = path + QStringLiteral(".bad");
        if (::rename(name.constData(), QFile::encodeName(bad).constData()) != 0)
            return unusable(path, QStringLiteral("it is damaged or no settings file, and it cannot be set aside (%1)")
                                      .arg(systemError(errno)));
        return {true, QStringLiteral("The settings file %1 could not be read: it is damaged or no settings file. It "
                                     "was kept as %2, and the program starts with its default settings.")
                          .arg(path, bad)};
    }

    // The file is checked before its folder, so when both are read-only the file's own error is
    // the one reported.
    if (const int denied = writeDenied(path))
        return notWritable(path, systemError(denied));
    // The file is replaced through a new file beside it, so the folder must take one.
    if (const int denied = writeDenied(folder))
        return notWritable(path, QStringLiteral("its folder is not writable (%1)").arg(systemError(denied)));
    return {};
}

} // namespace qv
