/*
 * Turns the `Letras` setting and toolkit keys into the wall's own terms and looks them up in fixed
 * tables. wallKeyFrom first turns a toolkit key into a KeyId, preferring where the key sits on the
 * keyboard over the symbol printed on it. cartKeyAction, functionKeyCart and arrowMove then map
 * that KeyId to a cart, a player button or a move. cartKeyLabel gives the label of the same keys,
 * so what the panels show matches what the keys fire. Nothing here holds state.
 */
#include "hotkeys.h"

#include "carts/cart_page.h"

#include <Qt>

namespace qv {

KeyLayout keyLayoutFrom(const QString &letras)
{
    // Only the exact texts "1" and "2" pick a layout with cart keys; an empty, padded or unknown
    // text gives Numbers.
    if (letras == QStringLiteral("1"))
        return KeyLayout::Letters;
    if (letras == QStringLiteral("2"))
        return KeyLayout::FunctionKeys;
    return KeyLayout::Numbers;
}

QString cartKeyLabel(KeyLayout layout, int n)
{
    if (n < 1 || n > kCartsPerPage)
        return QString();
    switch (layout) {
    case KeyLayout::Letters:
        // Carts 1..16 are A..P and 17..24 the digits 1..8, e.g. cart 18 shows "2"; cartKeyAction
        // reads the same keys back.
        return n <= 16 ? QString(QChar('A' + n - 1)) : QString::number(n - 16);
    case KeyLayout::FunctionKeys:
        // F1..F12 for carts 1..12, digits 1..9 for 13..21, then 0, minus and plus for 22..24.
        if (n <= 12)
            return QStringLiteral("F%1").arg(n);
        if (n <= 21)
            return QString::number(n - 12);
        return n == 22 ? QStringLiteral("0") : n == 23 ? QStringLiteral("-") : QStringLiteral("+");
    case KeyLayout::Numbers:
        break;
    }
    return QString::number(n);
}

namespace {

// Key numbers of the keys that count by their place (Linux input codes + 8).
constexpr unsigned kXkbDigit1 = 10; // 1..9 then 0 at 19
constexpr unsigned kXkbDigit0 = 19;
constexpr unsigned kXkbMinus = 20;
constexpr unsigned kXkbEquals = 21;
constexpr unsigned kXkbComma = 59;
constexpr unsigned kXkbFullStop = 60;
constexpr unsigned kXkbSlash = 61;

KeyId placeKey(unsigned code)
{
    // Codes 10..18 are digits 1..9 and code 19 is digit 0, e.g. code 14 gives digit 5.
    if (code >= kXkbDigit1 && code <= kXkbDigit0)
        return {WallKey::Digit, 0, code == kXkbDigit0 ? 0 : int(code - kXkbDigit1 + 1), 0};
    switch (code) {
    case kXkbMinus: return {WallKey::Minus};
    case kXkbEquals: return {WallKey::Equals};
    case kXkbComma: return {WallKey::Comma};
    case kXkbFullStop: return {WallKey::FullStop};
    case kXkbSlash: return {WallKey::Slash};
    default: return {};
    }
}

// Used only when no key number is known, so these go by the printed symbol.
KeyId placeKeyFromSymbol(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return {WallKey::Digit, 0, qtKey - Qt::Key_0, 0};
    switch (qtKey) {
    case Qt::Key_Minus: return {WallKey::Minus};
    // Plus shares the equals key, so either symbol counts as Equals.
    case Qt::Key_Equal:
    case Qt::Key_Plus: return {WallKey::Equals};
    case Qt::Key_Comma: return {WallKey::Comma};
    case Qt::Key_Period: return {WallKey::FullStop};
    case Qt::Key_Slash: return {WallKey::Slash};
    default: return {};
    }
}

} // namespace

KeyId wallKeyFrom(int qtKey, bool keypad, unsigned xkbKeycode)
{
    // Arrows and function keys are taken from the symbol alone, before any place lookup.
    switch (qtKey) {
    case Qt::Key_Left: return {WallKey::Left};
    case Qt::Key_Right: return {WallKey::Right};
    case Qt::Key_Up: return {WallKey::Up};
    case Qt::Key_Down: return {WallKey::Down};
    default: break;
    }
    // F1 gives function 1 and F16 function 16; digit -1 marks no digit.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16)
        return {WallKey::Function, 0, -1, qtKey - Qt::Key_F1 + 1};
    if (xkbKeycode != 0) {
        // The place decides; a letter is a letter wherever the language puts it.
        const KeyId byPlace = placeKey(xkbKeycode);
        if (byPlace.key != WallKey::None)
            return byPlace;
    } else if (!keypad) {
        const KeyId bySymbol = placeKeyFromSymbol(qtKey);
        if (bySymbol.key != WallKey::None)
            return bySymbol;
    }
    // Letters always go by the symbol, so a language that moves a letter moves its cart key with
    // it.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return {WallKey::Letter, char(qtKey), -1, 0};
    return {};
}

CartKeyAction cartKeyAction(KeyLayout layout, const KeyId &key)
{
    using A = CartKeyAction;
    // Layout keys come first; keys they do not claim fall through to the player keys below, which
    // every layout shares.
    if (layout == KeyLayout::Letters) {
        // A..P fire carts 1..16 and digits 1..8 carts 17..24, e.g. digit 3 fires cart 19; digits 9
        // and 0 fire nothing here.
        if (key.key == WallKey::Letter && key.letter >= 'A' && key.letter <= 'P')
            return {A::FireCart, key.letter - 'A' + 1};
        if (key.key == WallKey::Digit && key.digit >= 1 && key.digit <= 8)
            return {A::FireCart, 16 + key.digit};
    } else if (layout == KeyLayout::FunctionKeys) {
        // Digit 0 fires cart 22 and digits 1..9 carts 13..21, e.g. 7 fires 19.
        if (key.key == WallKey::Digit)
            return {A::FireCart, key.digit == 0 ? 22 : 12 + key.digit};
        if (key.key == WallKey::Minus)
            return {A::FireCart, 23};
        if (key.key == WallKey::Equals)
            return {A::FireCart, 24};
    }
    // Z, X and S work channel 1, and comma, full stop and slash work channel 2; none of these is a
    // cart letter, so they work in every layout.
    switch (key.key) {
    case WallKey::Letter:
        switch (key.letter) {
        case 'Z': return {A::Pause1};
        case 'X': return {A::Fade1};
        case 'S': return {A::Stop1};
        case 'T': return {A::Mic};
        default: return {};
        }
    case WallKey::Comma: return {A::Pause2};
    case WallKey::FullStop: return {A::Fade2};
    case WallKey::Slash: return {A::Stop2};
    default: return {};
    }
}

int functionKeyCart(KeyLayout layout, const KeyId &key)
{
    // Only the FunctionKeys layout claims function keys, and 0 lets the key through; F5 gives cart
    // 5.
    if (layout != KeyLayout::FunctionKeys || key.key != WallKey::Function)
        return 0;
    return key.function;
}

ArrowMove arrowMove(int i, const KeyId &key)
{
    using M = ArrowMove;
    if (i < 1 || i > kCartsPerPage)
        return {};
    // The wall walks as three columns of eight (1..8, 9..16, 17..24); Left and Right step a column
    // and wrap, e.g. Left from 3 reaches 19 and Right from 20 reaches 4.
    switch (key.key) {
    case WallKey::Left: return {M::PointerToCart, i <= 8 ? i + 16 : i - 8};
    case WallKey::Right: return {M::PointerToCart, i <= 16 ? i + 8 : i - 16};
    // Up from the top of a column clicks page 1, 3 or 6 for the columns starting at 1, 9 and 17;
    // elsewhere it steps to the cart above.
    case WallKey::Up:
        if (i == 1)
            return {M::ClickPage, 1};
        if (i == 9)
            return {M::ClickPage, 3};
        if (i == 17)
            return {M::ClickPage, 6};
        return {M::PointerToCart, i - 1};
    // Down runs on through the columns and wraps from 24 to 1, e.g. 8 goes to 9.
    case WallKey::Down: return {M::PointerToCart, i == 24 ? 1 : i + 1};
    default: return {};
    }
}

} // namespace qv
