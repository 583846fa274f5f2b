#pragma once
// The wall on screen: page buttons, the mode and script buttons, the total, and 24 carts
// in three columns of eight (carts 1-8 down the first column). Each cart shows its number
// panel, its button, its duration and, when forecast, its finish time; a screen reader
// hears each cart's number, state, caption, duration and key.
#include "carts/cart_wall.h"
#include "carts/hotkeys.h"

#include <QWidget>
#include <array>

class QLabel;
class QMimeData;
class QLineEdit;
class QPushButton;

namespace qv {

class TorvParButton;
class ClickLabel;

class CartWallView : public QWidget {
    Q_OBJECT
public:
    explicit CartWallView(CartWall &wall, QWidget *parent = nullptr);

    TorvParButton *cartButton(int n) const { return buttons_[n]; }
    // The script and mode buttons, for the window's tool bar.
    QWidget *tools() const { return tools_; }
    void refresh();
    // The number panels show the carts' keys of the layout; the buttons describe them.
    void config_letras(KeyLayout layout);

    // The captions' font size (points) on all 24 buttons; the window's layout sets it.
    // A button too low for two lines at that size shows a smaller one (captionFontSize).
    void setCartFontSize(int points);
    int cartFontSize() const { return cartFontSize_; }
    int captionFontSize() const;

signals:
    // A cart button was clicked: the players decide what happens.
    void cartClicked(int n, bool ctrlHeld);
    // Something was dropped on cart n: another cart, a list row, files from the desktop...
    void droppedOnCart(int n, const QMimeData &mime);

private:
    QWidget *makeCart(int n);
    QWidget *makeTopRow();
    QWidget *makeTools();
    void updateSpoken(int n);
    // What changes while cart n plays: its time left, its warning flash, its spoken state.
    void showItemTime(int n);
    void fitCaptionFont();
    bool eventFilter(QObject *watched, QEvent *event) override;

    CartWall &wall_;
    std::array<TorvParButton *, kCartsPerPage + 1> buttons_{};
    std::array<ClickLabel *, kCartsPerPage + 1> panels_{};
    std::array<ClickLabel *, kCartsPerPage + 1> durations_{};
    std::array<QLineEdit *, kCartsPerPage + 1> finish_{};
    std::array<QString, kCartsPerPage + 1> keys_{}; // empty in the numbers layout
    std::array<QPushButton *, kPages + 1> pages_{};
    QPushButton *eject_ = nullptr;
    QPushButton *undo_ = nullptr;
    QPushButton *colour_ = nullptr;
    QLabel *total_ = nullptr;
    QWidget *tools_ = nullptr;
    bool cursorOverridden_ = false;
    int cartFontSize_ = 12;
};

} // namespace qv
