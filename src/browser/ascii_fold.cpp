/*
 * Folds text to ASCII one character at a time through compatibility decomposition. It also builds
 * and tests the star-wrapped masks that the file list filters with.
 */
#include "browser/ascii_fold.h"

namespace qv {

namespace {

bool isAscii(const QString &s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString ascii_fold(const QString &text)
{
    // Pure ASCII text is returned as it is.
    if (isAscii(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one(text.at(i));
        // A surrogate pair is one character.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            one += text.at(++i);
        if (isAscii(one)) {
            out += one;
            continue;
        }
        QString ascii;
        bool fits = true;
        // NFKD splits "é" into "e" and a combining accent, which is dropped; "ﬁ" becomes "fi"; "ß"
        // has no decomposition, stays non-ASCII and gives "?".
        for (QChar d : one.normalized(QString::NormalizationForm_KD)) {
            const auto cat = d.category();
            if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
                continue;
            if (d.unicode() >= 0x80) {
                fits = false;
                break;
            }
            ascii += d;
        }
        // A lone combining mark folds to nothing and so also gives "?".
        out += fits && !ascii.isEmpty() ? ascii : QStringLiteral("?");
    }
    return out;
}

QString filterMask(const QString &filterText)
{
    if (filterText.isEmpty())
        return QStringLiteral("*.*");
    return u'*' + ascii_fold(filterText).toLower() + u'*';
}

bool passesFilter(const QString &name, const QString &mask)
{
    if (mask == QLatin1String("*.*"))
        return true;
    // Strips the two stars; "*a*" leaves the key "a", which must then be the first folded letter.
    const QString key = mask.mid(1, mask.size() - 2);
    const QString folded = ascii_fold(name).toLower();
    if (key.size() == 1)
        return !folded.isEmpty() && folded.at(0) == key.at(0);
    return folded.contains(key);
}

} // namespace qv
