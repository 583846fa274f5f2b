#pragma once
// What a screen reader says about a cart button. The wall shows a cart's state by colour
// alone (red on air, yellow loaded and waiting, "<NOK> " and the path for a file that is
// not there, "<BAD> " and purple for one the background check found damaged), so the same
// facts are put into words: the name carries the number, the
// state and the caption, the description the duration, the key that fires it and the
// loudness.
#include "carts/cart_wall.h"

#include <QString>

namespace qv {

enum class CartState { Empty, Ready, Missing, Damaged, Loaded, OnAir };

CartState cartState(const CartView &v);

struct CartSpoken {
    QString name;
    QString description;
};

// `key` is the key label of the cart's number panel; empty when the layout gives none.
CartSpoken spokenCart(int n, const CartView &v, const QString &key);

// A page button: its number, whether it is the page shown (told on screen by colour
// only) and the name of the script loaded on it, when it shows one.
QString spokenPage(int p, const PageButtonView &v);

} // namespace qv
