/*
 * Folder choice goes through the program's operator dialogs, while opening a file tries the
 * desktop's handler for it first and then a fixed list of text editors.
 */
#include "config_platform.h"

#include "core/operator_dialogs.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qv {

QString QtConfigPlatform::chooseFolder(const QString &start)
{
    return dialogs_.folderName(QString(), start, owner_);
}

bool QtConfigPlatform::openForEditing(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    // Each name is looked up on the PATH, and the first one found that starts wins, so the list
    // order is the order of preference.
    for (const char *editor : {"gnome-text-editor", "gedit", "mousepad", "kate", "kwrite", "pluma", "xed", "featherpad"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(editor));
        if (!program.isEmpty() && QProcess::startDetached(program, {path}))
            return true;
    }
    return false;
}

} // namespace qv
