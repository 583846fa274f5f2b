#include "hotkey_filter.h"

#include "carts/cart_page.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace qv {

HotkeyFilter::HotkeyFilter(HotkeyTargets targets, QObject *parent) : QObject(parent), t_(std::move(targets)) {}

KeyId HotkeyFilter::keyOf(const QKeyEvent &e)
{
    // X11 and Wayland number the keys by their place (Linux input code + 8); elsewhere
    // the printed symbol is all there is.
    static const bool placeNumbers = QGuiApplication::platformName() == QLatin1String("xcb") ||
                                     QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const unsigned code = placeNumbers ? e.nativeScanCode() : 0;
    return wallKeyFrom(e.key(), e.modifiers() & Qt::KeypadModifier, code);
}

int HotkeyFilter::focusedCart() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !t_.cartButton)
        return 0;
    for (int n = 1; n <= kCartsPerPage; ++n)
        if (t_.cartButton(n) == focus)
            return n;
    return 0;
}

bool HotkeyFilter::takesTypedKeys(const QWidget *w)
{
    if (!w)
        return false;
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (const auto *e = qobject_cast<const QTextEdit *>(w))
        return !e->isReadOnly();
    if (const auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return !e->isReadOnly();
    // Lists and combo boxes jump to the row typed; spin boxes and key editors take digits.
    return qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QKeySequenceEdit *>(w);
}

bool HotkeyFilter::isStopAll(const QKeyEvent &e, const QWidget *focus, const QWidget *active) const
{
    const QKeySequence sequence = QKeySequence::fromString(t_.stopAllKey ? t_.stopAllKey() : QString(),
                                                           QKeySequence::PortableText);
    if (sequence.isEmpty())
        return false;
    const QKeyCombination wanted = sequence[0];
    const Qt::KeyboardModifiers held = e.modifiers() & ~Qt::KeypadModifier;
    if (wanted.key() != Qt::Key(e.key()) || wanted.keyboardModifiers() != held)
        return false;
    const bool typesWithIt = (e.key() == Qt::Key_Escape || !e.text().trimmed().isEmpty()) &&
                             !(held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typesWithIt && takesTypedKeys(focus))
        return false;
    return !(e.key() == Qt::Key_Escape && qobject_cast<const QDialog *>(active));
}

bool HotkeyFilter::windowKey(const KeyId &key, bool release)
{
    const KeyLayout layout = keyLayoutFrom(t_.layout ? t_.layout() : QString());
    if (const int cart = functionKeyCart(layout, key)) {
        if (release && t_.fireCart)
            t_.fireCart(cart);
        return true;
    }
    const int focused = focusedCart();
    const ArrowMove move = arrowMove(focused, key);
    if (move.kind == ArrowMove::None)
        return false;
    if (release) {
        if (move.kind == ArrowMove::PointerToCart && t_.pointerToCart)
            t_.pointerToCart(move.target);
        else if (move.kind == ArrowMove::ClickPage && t_.clickPage)
            t_.clickPage(move.target);
    }
    return true;
}

bool HotkeyFilter::bt_cart1KeyUp(int, const KeyId &key)
{
    const CartKeyAction action = cartKeyAction(keyLayoutFrom(t_.layout ? t_.layout() : QString()), key);
    switch (action.kind) {
    case CartKeyAction::None:
        return false;
    case CartKeyAction::FireCart:
        if (t_.fireCart)
            t_.fireCart(action.cart);
        return true;
    default:
        if (t_.playerKey)
            t_.playerKey(action.kind);
        return true;
    }
}

bool HotkeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // A key event travels from the focused control up to its window; look at it once, on
    // the control it is meant for.
    if (!watched->isWidgetType())
        return false;
    QWidget *focus = QApplication::focusWidget();
    auto *w = static_cast<QWidget *>(watched);
    if (focus ? w != focus : !w->isWindow())
        return false;
    // The keys belong to every window of the program, as a keyboard hook on its thread
    // would have it, but not while a dialog waits for an answer: under it the wall takes
    // no clicks either.
    if (QApplication::activeModalWidget())
        return false;
    QWidget *active = QApplication::activeWindow();
    QWidget *main = t_.mainWindow ? t_.mainWindow() : nullptr;
    if (!main || !active)
        return false;

    const auto *e = static_cast<QKeyEvent *>(event);
    // A held key repeats its press; it acts once, when it is let go.
    if (isStopAll(*e, focus, active)) {
        if (type == QEvent::KeyRelease && !e->isAutoRepeat() && t_.stopAll)
            t_.stopAll();
        return true;
    }
    // With Ctrl or Alt a letter is a shortcut (Ctrl+Z undoes), not a cart key.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const KeyId key = keyOf(*e);
    // A held key repeats its press; it acts once, when it is let go.
    const bool release = type == QEvent::KeyRelease && !e->isAutoRepeat();
    if (windowKey(key, release))
        return true;
    // In the main window the cart keys are a focused cart's; in the program's other windows
    // they act unless the focused control types with them.
    const int cart = focusedCart();
    const bool cartKeys = active == main ? cart != 0 : !takesTypedKeys(focus);
    if (!cartKeys)
        return false;
    const CartKeyAction action = cartKeyAction(keyLayoutFrom(t_.layout ? t_.layout() : QString()), key);
    if (action.kind == CartKeyAction::None)
        return false;
    return !release || bt_cart1KeyUp(cart, key);
}

} // namespace qv
