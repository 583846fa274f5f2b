/*
 * Puts a cart's on-screen state into words for a screen reader. cartState ranks the signals: the
 * panel colour a channel sets comes first, then an empty caption, the "<NOK> " prefix and the
 * damage text. spokenCart turns that state and the cleaned caption into a name, and the duration,
 * key and loudness into a description. spokenPage does the same for a page button.
 */
#include "carts/cart_spoken.h"

#include <QStringList>

namespace qv {

namespace {

const QString kNok = QStringLiteral("<NOK> ");

// Captions double '&' so buttons show it; a reader should not.
QString plain(const QString &caption)
{
    // Example: " Rock && Roll " becomes "Rock & Roll", with the outer spaces trimmed as well.
    return QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&")).trimmed();
}

} // namespace

CartState cartState(const CartView &v)
{
    // A cart a channel holds keeps its colour whatever its caption says.
    if (v.panelColour == clRed)
        return CartState::OnAir;
    if (v.panelColour == clYellow)
        return CartState::Loaded;
    // Checked before the "<NOK> " prefix, so a caption of only spaces counts as empty and not as
    // missing.
    if (v.caption.trimmed().isEmpty())
        return CartState::Empty;
    // The untrimmed prefix with its trailing space is matched, so the prefix must be followed by a
    // space.
    if (v.caption.startsWith(kNok))
        return CartState::Missing;
    // Damage is only considered for a caption that is neither empty nor missing, so a missing file
    // never reads as damaged.
    if (!v.damage.isEmpty())
        return CartState::Damaged;
    return CartState::Ready;
}

CartSpoken spokenCart(int n, const CartView &v, const QString &key)
{
    const CartState state = cartState(v);
    const QString number = QStringLiteral("Cart %1").arg(n);
    QString caption = plain(v.caption);
    // The trimmed prefix is matched because plain() may have trimmed the trailing space, for
    // example of a caption that is only "<NOK> ". Example: "<NOK> C:/a.mp3" becomes "C:/a.mp3".
    // The prefix is also stripped in the Loaded and OnAir states.
    if (caption.startsWith(kNok.trimmed()))
        caption = caption.mid(kNok.trimmed().size()).trimmed();

    CartSpoken s;
    switch (state) {
    case CartState::Empty: s.name = number + QStringLiteral(", empty"); break;
    case CartState::Ready: s.name = number + QStringLiteral(": ") + caption; break;
    case CartState::Missing: s.name = number + QStringLiteral(", file missing: ") + caption; break;
    case CartState::Damaged:
        s.name = number + QStringLiteral(", file damaged: ") + v.damage + QStringLiteral(": ") + caption;
        break;
    case CartState::Loaded: s.name = number + QStringLiteral(", loaded: ") + caption; break;
    case CartState::OnAir:
        s.name = number + QStringLiteral(", on air") +
                 (v.time.remainingMs >= 0 ? QStringLiteral(", ") + spokenTimeLeft(v.time.remainingMs) : QString()) +
                 QStringLiteral(": ") + caption;
        break;
    }
    // Every non-empty state's name ends in ": " before the caption, so two characters are dropped.
    // Example: "Cart 3, loaded: " becomes "Cart 3, loaded".
    if (caption.isEmpty() && state != CartState::Empty)
        s.name.chop(2); // no caption to follow the colon

    QStringList parts;
    // An empty or missing cart has no playable file, so its duration is not read out.
    if (state != CartState::Empty && state != CartState::Missing)
        parts << QStringLiteral("Duration ") + v.duration.trimmed();
    if (!key.isEmpty())
        parts << QStringLiteral("Key ") + key;
    if (state != CartState::Empty && state != CartState::Missing && !v.loudness.isEmpty())
        parts << v.loudness;
    s.description = parts.join(QStringLiteral(", "));
    return s;
}

QString spokenPage(int p, const PageButtonView &v)
{
    QString name = QStringLiteral("Page %1").arg(p);
    if (v.flat)
        name += QStringLiteral(", shown");
    const QString caption = plain(v.caption);
    // The wall's default caption is the page number, so "Page 2: 2" is never said.
    if (!caption.isEmpty() && caption != QString::number(p))
        name += QStringLiteral(": ") + caption;
    return name;
}

} // namespace qv
