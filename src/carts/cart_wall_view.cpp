/*
 * Builds the wall's widgets and keeps them in step with a CartWall. The constructor lays out the
 * page buttons, the total, the tools row and 24 cart cells, then connects the wall's changed
 * signal to refresh and cartTimeChanged to showItemTime. refresh repaints every cart, page button,
 * the undo and mode buttons and the cursor, while showItemTime repaints only what moves while a
 * cart plays. Clicks and drops go out as signals or straight into the wall's handlers. The caption
 * font follows cart 1's size, whose resize events the event filter turns into fitCaptionFont
 * calls. Style sheets and accessible texts are set only when they differ.
 */
#include "cart_wall_view.h"

#include "carts/cart_caption.h"
#include "carts/cart_spoken.h"

#include "controls/bgr_color.h"
#include "controls/cart_button_look.h"
#include "controls/text_contrast.h"
#include "controls/click_label.h"
#include "controls/drag_drop_button.h"
#include "controls/torv_par_button.h"

#include "core/drag_mime.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qv {

namespace {

// A cart button that also reports the mouse moving over it.
class WallButton : public DragDropButton<TorvParButton> {
public:
    // Runs before the base class handles the move; when empty, moves reach only DragDropButton.
    std::function<void()> onMouseMove;
    using DragDropButton::DragDropButton;

protected:
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (onMouseMove)
            onMouseMove();
        DragDropButton::mouseMoveEvent(e);
    }
};

// The colour's "#rrggbb" name, as style sheets take it.
QString colourCss(BgrColor c)
{
    return toQColor(c).name();
}

// A style sheet costs a restyle of the widget even when it is the same text: the wall
// refreshes often, and most refreshes change nothing of a cart's look.
void restyle(QWidget *w, const QString &css)
{
    if (w->styleSheet() != css)
        w->setStyleSheet(css);
}

} // namespace

CartWallView::CartWallView(CartWall &wall, QWidget *parent) : QWidget(parent), wall_(wall)
{
    setObjectName(QStringLiteral("Panel_wall"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(makeTopRow());
    // The tools row is built without a parent and not added to this layout: tools() hands it to
    // the window's tool bar.
    tools_ = makeTools();

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    for (int n = 1; n <= kCartsPerPage; ++n)
        grid->addWidget(makeCart(n), (n - 1) % 8, (n - 1) / 8);
    // The three columns share the width equally.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid, 1);

    connect(&wall_, &CartWall::changed, this, &CartWallView::refresh);
    connect(&wall_, &CartWall::cartTimeChanged, this, &CartWallView::showItemTime);
    // One refresh here so the first paint already shows the wall's state.
    refresh();
}

QWidget *CartWallView::makeTopRow()
{
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    for (int p = 1; p <= kPages; ++p) {
        auto *b = new QPushButton(QString::number(p), row);
        b->setObjectName(QStringLiteral("bt_page%1").arg(p));
        b->setMinimumWidth(60);
        b->setMinimumHeight(28);
        // The page number is captured by value, so each button switches the wall to its own page.
        connect(b, &QPushButton::clicked, this, [this, p] { wall_.muda_pagina(p); });
        pages_[p] = b;
        h->addWidget(b, 1);
    }
    h->addSpacing(8);
    // A placeholder only: each refresh replaces it with the wall's lbl_total.
    total_ = new QLabel(QStringLiteral("00:00:00"), row);
    total_->setObjectName(QStringLiteral("lbl_total"));
    QFont f = total_->font();
    f.setPointSize(15);
    f.setBold(true);
    total_->setFont(f);
    total_->setStyleSheet(QStringLiteral("color: #7fe07f; padding: 0 6px;"));
    h->addWidget(total_);
    return row;
}

QWidget *CartWallView::makeTools()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("Panel_wall_tools"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    // Each tool button gets its name, tooltip, padding and click handler. The pointer is returned
    // for the undo, eject and colour buttons, which refresh changes later.
    auto addButton = [&](const char *name, const QString &text, const QString &hint, auto handler) {
        auto *b = new QPushButton(text, row);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setMinimumHeight(28);
        b->setStyleSheet(QStringLiteral("padding: 2px 6px;"));
        connect(b, &QPushButton::clicked, this, handler);
        h->addWidget(b);
        return b;
    };
    addButton("bt_new", QStringLiteral("New"), QStringLiteral("New"), [this] { wall_.bt_newClick(); });
    addButton("bt_open", QStringLiteral("Open"), QStringLiteral("Open"), [this] { wall_.bt_openClick(); });
    addButton("bt_save", QStringLiteral("Save"), QStringLiteral("Save"), [this] { wall_.bt_saveClick(); });
    addButton("bt_saveas", QStringLiteral("Save as"), QStringLiteral("Save as"), [this] { wall_.bt_saveasClick(); });
    undo_ = addButton("bt_undo", QStringLiteral("Undo"), QStringLiteral("Nothing to undo"), [this] { wall_.undo(); });
    // Stays disabled until a refresh finds that the wall can undo.
    undo_->setEnabled(false);
    // Ctrl+Z anywhere in the window, as in the page's tools.
    auto *undoKey = new QShortcut(QKeySequence::Undo, this);
    // With the window context, Ctrl+Z reaches the wall wherever the focus is in this window, not
    // only on this view.
    undoKey->setContext(Qt::WindowShortcut);
    connect(undoKey, &QShortcut::activated, this, [this] { wall_.undo(); });
    eject_ = addButton("bt_eject", QStringLiteral("Eject"), QStringLiteral("Eject mode"), [this] { wall_.bt_ejectClick(); });
    colour_ = addButton("bt_color", QStringLiteral("Color"), QStringLiteral("Color mode"), [this] { wall_.bt_colorClick(); });
    addButton("bt_corpadrao", QStringLiteral("Change color"), QStringLiteral("Change color"),
              [this] { wall_.bt_corpadraoClick(); });
    return row;
}

QWidget *CartWallView::makeCart(int n)
{
    auto *cell = new QWidget(this);
    cell->setObjectName(QStringLiteral("Panel_cart%1").arg(n));
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);

    // A left click selects the cart and a right release goes to the wall. config_letras later
    // replaces the number with the layout's key label.
    auto *panel = new ClickLabel(QString::number(n), cell);
    panel->setObjectName(QStringLiteral("ncart_%1").arg(n));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFixedWidth(30);
    panel->setToolTip(n == 1 ? QStringLiteral("Click para selecionar o cartucho.")
                             : QStringLiteral("1 Click para selecionar o cartucho."));
    panel->onClick = [this, n] { wall_.ncart_1Click(n); };
    panel->onRightRelease = [this, n] { wall_.ncart_1MouseUp(n); };
    panels_[n] = panel;
    h->addWidget(panel);

    auto *v = new QVBoxLayout;
    v->setSpacing(1);
    auto *button = new WallButton(cell);
    button->setObjectName(QStringLiteral("bt_cart%1").arg(n));
    button->setFlat(true);
    button->setHotColor(clLime);
    button->setMouseTracking(true);
    // Small enough that the duration line below always has its own room.
    button->setMinimumHeight(18);
    // The hint is set again on every mouse move, so the tooltip follows the cart's current
    // contents.
    button->setToolTip(wall_.cart(n).hint);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont bf(QStringLiteral("Arial"));
    bf.setPointSize(12);
    button->setFont(bf);
    // The number and MIME type mark a drag that starts here as cart n. A drop here is passed on
    // unread as droppedOnCart.
    button->number = n;
    button->mimeType = kMimeCart;
    button->setAcceptDrops(true);
    button->onDrop = [this, n](const QMimeData &mime) { emit droppedOnCart(n, mime); };
    // Hovering gives the button focus. The cart keys act on the focused cart, and the button's
    // painted colour depends on its focus.
    button->onMouseMove = [this, n, button] {
        button->setFocus();
        wall_.bt_cart1MouseMove(n);
        button->setToolTip(wall_.cart(n).hint);
    };
    connect(button, &QAbstractButton::clicked, this,
            [this, n] { emit cartClicked(n, QApplication::keyboardModifiers() & Qt::ControlModifier); });
    buttons_[n] = button;
    if (n == 1)
        button->installEventFilter(this); // all 24 have one size: the first tells it
    v->addWidget(button, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    // A right release asks the wall to clear the duration. showItemTime keeps the text current.
    auto *duration = new ClickLabel(QStringLiteral("00:00"), cell);
    duration->setObjectName(QStringLiteral("lbl_duracao_%1").arg(n));
    duration->setToolTip(QStringLiteral("click direito p/ apagar"));
    duration->onRightRelease = [this, n] { wall_.lbl_duracao_1MouseUp(n); };
    duration->setStyleSheet(QStringLiteral("color: #cfd8e3;"));
    QFont df = duration->font();
    df.setPointSize(9);
    duration->setFont(df);
    // Fixed to one line of its 9-point font, so the cart button takes all the remaining height.
    duration->setFixedHeight(QFontMetrics(df).height());
    durations_[n] = duration;
    bottom->addWidget(duration);
    bottom->addStretch(1);
    auto *finish = new QLineEdit(cell);
    finish->setObjectName(QStringLiteral("lb_timefinished_%1").arg(n));
    finish->setReadOnly(true);
    finish->setFrame(false);
    finish->setFixedWidth(64);
    finish->setAlignment(Qt::AlignRight);
    // Hidden until a refresh sees finishVisible for this cart.
    finish->setVisible(false);
    finish_[n] = finish;
    bottom->addWidget(finish);
    v->addLayout(bottom);
    h->addLayout(v, 1);
    return cell;
}

void CartWallView::config_letras(KeyLayout layout)
{
    for (int n = 1; n <= kCartsPerPage; ++n) {
        const QString label = cartKeyLabel(layout, n);
        panels_[n]->setText(label);
        // The panel always shows the label, but only a letter layout gives the spoken text a key
        // to name.
        keys_[n] = layout == KeyLayout::Numbers ? QString() : label;
        updateSpoken(n);
    }
}

void CartWallView::updateSpoken(int n)
{
    // Only on a change: each set is an event to every screen reader listening.
    const CartSpoken spoken = spokenCart(n, wall_.cart(n), keys_[n]);
    TorvParButton *b = buttons_[n];
    if (b->accessibleName() != spoken.name)
        b->setAccessibleName(spoken.name);
    if (b->accessibleDescription() != spoken.description)
        b->setAccessibleDescription(spoken.description);
}

void CartWallView::showItemTime(int n)
{
    const CartView &c = wall_.cart(n);
    // Only a cart on air counts down and flashes; the play log keeps reading its length.
    const CartState state = cartState(c);
    const bool onAir = state == CartState::OnAir;
    // Flashing takes the warning colour for the border, the button and the panel, ahead of the
    // damaged colour. The panel ignores the damaged state.
    const bool flash = onAir && c.time.flashOn;
    const bool damaged = state == CartState::Damaged;
    TorvParButton *b = buttons_[n];
    // The button paints its own colour when it has no focus, its state colour when it has.
    b->setFlatBorderColor(flash ? kEndingSoonColour : damaged ? kDamagedFileColour : c.flatBorderColour);
    b->setColor(flash ? kEndingSoonColour : damaged ? kDamagedFileColour : c.colour);
    const QColor panel = toQColor(flash ? kEndingSoonColour : c.panelColour);
    restyle(panels_[n], QStringLiteral("background: %1; color: %2; font-weight: bold; border: 1px solid #111;")
                            .arg(panel.name(), readableTextOn(panel).name()));
    // On air with a known remaining time (zero or more), the label counts down. Otherwise,
    // including a negative remaining time, it shows the cart's own duration text.
    durations_[n]->setText(onAir && c.time.remainingMs >= 0 ? countdownText(c.time.remainingMs) : c.duration);
    updateSpoken(n);
}

void CartWallView::refresh()
{
    for (int n = 1; n <= kCartsPerPage; ++n) {
        const CartView &c = wall_.cart(n);
        TorvParButton *b = buttons_[n];
        // A cart a player holds shows its state colour, damaged or not.
        const bool damaged = cartState(c) == CartState::Damaged;
        // A damaged cart gets a marked caption and a text colour readable on the damaged colour,
        // in place of its own.
        b->setText(damaged ? damagedCaption(c.caption) : c.caption);
        b->setFontColor(damaged ? fromQColor(readableTextOn(toQColor(kDamagedFileColour))) : c.fontColour);
        // Colours, the duration text and the spoken text all come from showItemTime, so refresh
        // does not set them again.
        showItemTime(n);
        finish_[n]->setText(c.finishText);
        finish_[n]->setVisible(c.finishVisible);
        restyle(finish_[n], QStringLiteral("background: %1; color: black;").arg(colourCss(c.finishColour)));
    }
    for (int p = 1; p <= kPages; ++p) {
        const PageButtonView &pb = wall_.pageButton(p);
        pages_[p]->setText(pb.caption);
        if (const QString spoken = spokenPage(p, pb); pages_[p]->accessibleName() != spoken)
            pages_[p]->setAccessibleName(spoken);
        pages_[p]->setFlat(pb.flat);
        const QColor pageFill = toQColor(pb.colour);
        // The text colour is the page's font colour when readable on the fill; otherwise
        // readableTextOn picks one.
        restyle(pages_[p], QStringLiteral("background: %1; color: %2; font-weight: bold;")
                                     .arg(pageFill.name(), readableTextOn(pageFill, toQColor(pb.fontColour)).name()));
    }
    undo_->setEnabled(wall_.canUndo());
    // The hint shows the wall's description of the step with " (Ctrl+Z)" after it. The accessible
    // description copies it, and both are set only when it changes.
    const QString undoHint = wall_.canUndo() ? wall_.undoText() + QStringLiteral(" (Ctrl+Z)") : QStringLiteral("Nothing to undo");
    if (undo_->toolTip() != undoHint) {
        undo_->setToolTip(undoHint);
        undo_->setAccessibleDescription(undoHint);
    }
    const QString modeOff = QStringLiteral("padding: 2px 6px;");
    // The on sheet is the off sheet plus the shading, so restyle sets a sheet only when a mode
    // turns on or off.
    const QString modeOn = modeOff + QStringLiteral("background: %1; color: black;").arg(colourCss(kModeShading));
    restyle(eject_, wall_.ejectMode ? modeOn : modeOff);
    restyle(colour_, wall_.colourModeShown ? modeOn : modeOff);
    total_->setText(wall_.lbl_total);

    const bool anyMode = wall_.ejectMode || wall_.colourModeShown || wall_.cueMode;
    // Override cursors stack in QApplication. The flag keeps it to one push while any mode is on
    // and one restore when all are off; otherwise repeated refreshes would pile up cursors.
    if (anyMode && !cursorOverridden_) {
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        cursorOverridden_ = true;
    } else if (!anyMode && cursorOverridden_) {
        QApplication::restoreOverrideCursor();
        cursorOverridden_ = false;
    }
}

void CartWallView::setCartFontSize(int points)
{
    // Zero, negative or unchanged sizes do nothing.
    if (points <= 0 || points == cartFontSize_)
        return;
    cartFontSize_ = points;
    fitCaptionFont();
}

// Two caption lines always fit above the duration line: on a low button the font gives way.
void CartWallView::fitCaptionFont()
{
    // The loop never goes below 6 points, even if two lines still don't fit there.
    constexpr int kSmallest = 6;
    CartButtonState state;
    // Only cart 1 is measured: every button shares its size.
    state.width = buttons_[1]->width();
    state.height = buttons_[1]->height();
    const int room = planCartButtonPaint(state).textRect.height();
    int points = cartFontSize_;
    QFont f = buttons_[1]->font();
    // Steps down from the wanted size until two lines fit. With a room of 30 px, the first size
    // whose line height is at most 15 px is kept.
    for (; points > kSmallest; --points) {
        f.setPointSize(points);
        if (2 * QFontMetrics(f).height() <= room)
            break;
    }
    // When button 1 already has the fitted size, nothing is set, so a resize that keeps the size
    // touches no button.
    if (points == captionFontSize())
        return;
    f.setPointSize(points);
    for (int n = 1; n <= kCartsPerPage; ++n)
        buttons_[n]->setFont(f);
}

bool CartWallView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed on cart 1 only. The event is passed on, never swallowed.
    if (watched == buttons_[1] && event->type() == QEvent::Resize)
        fitCaptionFont();
    return QWidget::eventFilter(watched, event);
}

int CartWallView::captionFontSize() const
{
    // The size actually shown, which may be below cartFontSize_ on low buttons.
    return buttons_[1]->font().pointSize();
}

} // namespace qv
