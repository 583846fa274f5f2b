/*
 * Decides whether a save may overwrite a script file. The stamp taken when the page was loaded is
 * compared with a SHA-256 of the file's bytes now, read with the kMaxScriptBytes limit. The
 * operator is asked only when both stamps exist and differ.
 */
#include "changed_on_disk.h"

#include "carts/script_file.h"
#include "core/file_read.h"

#include <QCryptographicHash>

namespace qv {

QByteArray scriptStamp(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray currentScriptStamp(const QString &path)
{
    const FileReadResult r = readRegularFile(path, kMaxScriptBytes);
    return r.status == FileReadResult::Ok ? scriptStamp(r.bytes) : QByteArray();
}

DiskChoice askWhenChangedOnDisk(IOperatorDialogs &dialogs, const QString &path, const QByteArray &loadedStamp,
                                const ChangedOnDiskTexts &texts, QWidget *owner)
{
    if (loadedStamp.isEmpty())
        return DiskChoice::Overwrite;
    const QByteArray now = currentScriptStamp(path);
    if (now.isEmpty() || now == loadedStamp)
        return DiskChoice::Overwrite;
    const int c = dialogs.choose(texts.question.arg(path), {texts.overwrite, texts.reload, texts.cancel}, owner);
    // Answers count by their place in the list: 0 overwrites, 1 reloads, any other value cancels.
    return c == 0 ? DiskChoice::Overwrite : c == 1 ? DiskChoice::Reload : DiskChoice::Cancel;
}

} // namespace qv
