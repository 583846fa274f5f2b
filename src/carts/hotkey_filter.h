#pragma once
// The program's keyboard: function keys in every window of the program, the arrow walk
// from a focused cart button, and the cart keys on a focused cart button or in another
// window of the program whose focused control does not type with them. Installed on the
// application so it sees a key before the focused control; a key it has no use for
// reaches that control unchanged. Keys act on release, as the wall always has.
#include "carts/hotkeys.h"

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace qv {

struct HotkeyTargets {
    std::function<QString()> layout;           // the `Letras` setting
    std::function<QWidget *()> mainWindow;     // the window of the wall
    std::function<QWidget *(int)> cartButton;  // cart button 1..24 of the wall
    std::function<void(int cart)> fireCart;    // the same click a mouse gives the cart
    std::function<void(int cart)> pointerToCart; // pointer and keyboard focus onto the cart
    std::function<void(int page)> clickPage;   // a click on a page button
    std::function<void(CartKeyAction::Kind)> playerKey; // pause, fade, stop, microphone
    std::function<QString()> stopAllKey;       // the stop-all key as its text ("Esc"); empty: none
    std::function<void()> stopAll;             // the same press its button gives
};

class HotkeyFilter : public QObject {
public:
    explicit HotkeyFilter(HotkeyTargets targets, QObject *parent = nullptr);

    // A key released on cart button n: fires carts or works the players.
    bool bt_cart1KeyUp(int n, const KeyId &key);

    // The key as the wall understands it (the platform's key number when it has one).
    static KeyId keyOf(const QKeyEvent &e);

    // A control that types with letters and digits, or walks its rows with them.
    static bool takesTypedKeys(const QWidget *w);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int focusedCart() const;
    // The stop-all key, unless it means something where it is pressed: a control that
    // types with it, or Esc in a dialog.
    bool isStopAll(const QKeyEvent &e, const QWidget *focus, const QWidget *active) const;
    // Function keys and arrows; true when the key was used.
    bool windowKey(const KeyId &key, bool release);

    HotkeyTargets t_;
};

} // namespace qv
