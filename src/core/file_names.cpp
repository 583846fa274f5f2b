/*
 * Checks paths for control characters and for U+FFFD left by bytes that are not UTF-8, and builds
 * texts that show or blank those characters; unusableNameReason uses withVisibleControls and
 * unreadableNameMessage for its two refusals.
 */
#include "core/file_names.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace qv {

namespace {

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

} // namespace

QString withVisibleControls(const QString &path)
{
    QString out = path;
    for (QChar &c : out) {
        // DEL is tested first because isControl also matches it, and its picture U+2421 lies
        // outside the 0x2400 + code run used for 0x00..0x1F; a line feed 0x0A becomes U+240A.
        if (c.unicode() == 0x7F)
            c = QChar(0x2421);
        else if (isControl(c))
            c = QChar(0x2400 + c.unicode());
    }
    return out;
}

QString controlsAsBlanks(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (isControl(c))
            c = u' ';
    }
    return out;
}

QString unusableNameReason(const QString &path)
{
    // Control characters are reported first, even when the name also holds U+FFFD.
    if (std::any_of(path.begin(), path.end(), isControl))
        return QStringLiteral("E2081- the name holds a control character (shown here as a symbol), which would break "
                              "the line of the script and of the play log; rename the file: ") +
               withVisibleControls(path);
    // A real name may hold U+FFFD itself; only when those bytes name nothing was the name
    // changed on its way to us.
    struct stat st {};
    if (path.contains(QChar::ReplacementCharacter) && ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return unreadableNameMessage(path);
    return {};
}

QString unreadableNameMessage(const QString &path)
{
    return QStringLiteral("E2082- the name is not valid UTF-8 text, so the file cannot be opened by it "
                          "(the unreadable part is shown as \uFFFD); rename the file: ") +
           path;
}

} // namespace qv
