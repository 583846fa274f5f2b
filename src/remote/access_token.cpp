/*
 * Compares a supplied token with the expected one at a cost that does not depend on where they
 * first differ, and lets each sender's refusal reach the report callback at most once a minute.
 */
#include "remote/access_token.h"

namespace qv {

bool sameSecret(const QByteArray &given, const QByteArray &token)
{
    // A length mismatch sets diff before the loop, and the loop always runs over all of given, so
    // a wrong length and a wrong byte both fail at equal cost per byte.
    unsigned char diff = given.size() == token.size() ? 0 : 1;
    for (qsizetype i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ (i < token.size() ? token[i] : 0));
    return diff == 0;
}

void RefusalLog::refused(const QString &sender, const QString &text)
{
    // operator[] creates an invalid timer for a new sender, so the first refusal is always
    // reported; entries are kept for each sender ever refused.
    QElapsedTimer &last = last_[sender];
    if (last.isValid() && last.elapsed() < 60000)
        return;
    last.start();
    if (report)
        report(text);
}

} // namespace qv
