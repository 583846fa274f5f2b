/*
 * Renames a file in two steps through an intermediate name, each step made by renameNoReplace,
 * which does not overwrite an existing target. renameNoReplace first tries the kernel's no-replace
 * rename. Only when that call is unsupported (EINVAL or ENOSYS) does it fall back to a hard link
 * plus unlink, and then to a look-then-rename. renameInFolder checks the new name, moves old to
 * "x" + new and then to new, and tries to move back when the second step fails.
 */
#include "browser/file_rename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Any other error, such as EEXIST or EACCES, is a real refusal and ends the attempt.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace rename: a hard link fails on an existing target;
    // where links are not possible either, look first.
    if (::link(a.constData(), b.constData()) == 0) {
        // When the old name cannot be removed, the new link is dropped again so the file keeps
        // only its old name.
        if (::unlink(a.constData()) == 0)
            return true;
        ::unlink(b.constData());
        return false;
    }
    if (errno == EEXIST)
        return false;
    struct stat sb {};
    if (::lstat(b.constData(), &sb) == 0 || errno != ENOENT)
        return false;
    return ::rename(a.constData(), b.constData()) == 0;
}

RenameOutcome renameInFolder(const QString &dir, const QString &oldName, const QString &newName)
{
    if (newName.isEmpty() || newName.contains(u'/') || newName.contains(QChar(0)) || newName == QLatin1String(".")
        || newName == QLatin1String(".."))
        return RenameOutcome::Refused;
    const QString from = dir + oldName;
    const QString middle = dir + u'x' + newName;
    const QString to = dir + newName;
    if (!renameNoReplace(from, middle))
        return RenameOutcome::Refused;
    if (renameNoReplace(middle, to))
        return RenameOutcome::Renamed;
    // Example: renaming "a.mp3" to "b.mp3" while "b.mp3" exists makes a.mp3 into xb.mp3, then the
    // second step fails and xb.mp3 goes back to a.mp3, giving Refused.
    return renameNoReplace(middle, from) ? RenameOutcome::Refused : RenameOutcome::LeftIntermediate;
}

} // namespace qv
