/*
 * Finds a file name's extension and looks it up in the semicolon-terminated list texts.
 */
#include "extension_lists.h"

namespace qv {

QString fileExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype slash = fileName.lastIndexOf(u'/');
    // A dot before the last slash, as in "a.b/c", belongs to a folder, so there is no extension.
    if (dot < 0 || dot < slash)
        return {};
    return fileName.mid(dot);
}

bool inExtensionList(const QString &fileName, const QString &list)
{
    const QString ext = fileExtension(fileName).toLower();
    if (ext.isEmpty())
        return false;
    return list.contains(ext + u';');
}

} // namespace qv
