#pragma once
// What the keyboard does to the wall: the labels the number panels show in each key
// layout, what a key released on a cart button does, the function keys and the arrow
// walk round the wall. Plain tables; the window's key filter feeds them keys.
#include <QString>

namespace qv {

// The `Letras` setting: "1" letters, "2" function keys, anything else no cart keys.
enum class KeyLayout { Numbers, Letters, FunctionKeys };
KeyLayout keyLayoutFrom(const QString &letras);

// Number-panel label of cart n (1..24) in a layout.
QString cartKeyLabel(KeyLayout layout, int n);

// A key as the wall understands it, independent of the keyboard's language where the
// place of the key is what counts (the digit row, minus, equals, comma, full stop, slash).
enum class WallKey {
    None,
    Letter, // `letter` holds 'A'..'Z'
    Digit,  // `digit` holds 0..9, main row only
    Minus,  // the key right of 0 on the main row
    Equals, // the key right of minus (plus/equals)
    Comma,
    FullStop,
    Slash, // the key right of full stop
    Function, // `function` holds 1..16
    Left,
    Right,
    Up,
    Down,
};

struct KeyId {
    WallKey key = WallKey::None;
    char letter = 0;
    int digit = -1;
    int function = 0;
    bool operator==(const KeyId &) const = default;
};

// Turns a toolkit key into a wall key. `qtKey` is the Qt::Key value; `keypad` is set for
// keys of the numeric keypad. When `xkbKeycode` is not 0 it is the keyboard's own key
// number (evdev + 8, as X11 and Wayland report it): the keys that count by their place
// are then taken from it, whatever the keyboard's language prints on them.
KeyId wallKeyFrom(int qtKey, bool keypad, unsigned xkbKeycode);

// What a key released on a focused cart button does.
struct CartKeyAction {
    enum Kind {
        None,
        FireCart, // `cart`
        Pause1,   // channel 1's pause button
        Fade1,    // channel 1's fade-out
        Stop1,    // channel 1's stop (click on its title)
        Pause2,
        Fade2,
        Stop2,
        Mic, // the microphone button
    };
    Kind kind = None;
    int cart = 0;
    bool operator==(const CartKeyAction &) const = default;
};
CartKeyAction cartKeyAction(KeyLayout layout, const KeyId &key);

// F1..F16 anywhere in the active main window: the cart to fire, or 0 to let the key through.
int functionKeyCart(KeyLayout layout, const KeyId &key);

// An arrow key released while cart `focused` (1..24) has the keyboard focus.
struct ArrowMove {
    enum Kind { None, PointerToCart, ClickPage };
    Kind kind = None;
    int target = 0; // cart or page number
    bool operator==(const ArrowMove &) const = default;
};
ArrowMove arrowMove(int focused, const KeyId &key);

} // namespace qv
