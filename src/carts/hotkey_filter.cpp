#include "hotkey_filter.h"

#include "carts/cart_page.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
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
    QWidget *main = t_.mainWindow ? t_.mainWindow() : nullptr;
    if (!main || QApplication::activeWindow() != main)
        return false;

    const auto *e = static_cast<QKeyEvent *>(event);
    const KeyId key = keyOf(*e);
    // A held key repeats its press; it acts once, when it is let go.
    const bool release = type == QEvent::KeyRelease && !e->isAutoRepeat();
    if (windowKey(key, release))
        return true;
    if (!release)
        return false;
    const int cart = focusedCart();
    return cart != 0 && bt_cart1KeyUp(cart, key);
}

} // namespace qv
