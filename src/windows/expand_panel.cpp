/*
 * Computes the rectangle that stretches a window to one edge of its screen's work area, and hosts
 * the floating panel of arrow buttons that applies it to a target window. The panel stays on top
 * without a frame, centres on the target when shown and again after each stretch, and tells its
 * owner through onClosed when it closes.
 */
#include "expand_panel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace qv {

// Only the chosen side moves: a window from (100,100) to (899,599) with a work area whose top is
// 32 becomes (100,32) to (899,599) for Top.
QRect expandedTo(const QRect &window, const QRect &workArea, ExpandEdge edge)
{
    QRect r = window;
    switch (edge) {
    case ExpandEdge::Top: r.setTop(workArea.top()); break;
    case ExpandEdge::Bottom: r.setBottom(workArea.bottom()); break;
    case ExpandEdge::Left: r.setLeft(workArea.left()); break;
    case ExpandEdge::Right: r.setRight(workArea.right()); break;
    }
    return r;
}

// The flags keep the panel a small frameless tool window above the others.
TForm_ajuste::TForm_ajuste(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form_ajuste"));
    setWindowTitle(QStringLiteral("Expand form"));
    // Only the buttons show: the panel's own background is see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    // The buttons sit in a 3x3 grid: the arrows around the close button in the centre.
    auto make = [this, grid](const char *name, const QString &hint, QStyle::StandardPixmap icon, int row, int col) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(24, 24));
        b->setMinimumSize(40, 40);
        grid->addWidget(b, row, col);
        return b;
    };
    bt_ajusta_emcima = make("bt_ajusta_emcima", QStringLiteral("Expands form to top margim"), QStyle::SP_ArrowUp, 0, 1);
    bt_ajusta_aesquerda = make("bt_ajusta_aesquerda", QStringLiteral("Expands form to lef margim"), QStyle::SP_ArrowLeft, 1, 0);
    bt_close = make("bt_close", QStringLiteral("close expand"), QStyle::SP_DialogCloseButton, 1, 1);
    bt_ajusta_adireita = make("bt_ajusta_adireita", QStringLiteral("Expands form to right margim"), QStyle::SP_ArrowRight, 1, 2);
    bt_ajusta_embaixo = make("bt_ajusta_embaixo", QStringLiteral("Expands form to botton margim"), QStyle::SP_ArrowDown, 2, 1);
    connect(bt_ajusta_emcima, &QToolButton::clicked, this, [this] { expand(ExpandEdge::Top); });
    connect(bt_ajusta_embaixo, &QToolButton::clicked, this, [this] { expand(ExpandEdge::Bottom); });
    connect(bt_ajusta_aesquerda, &QToolButton::clicked, this, [this] { expand(ExpandEdge::Left); });
    connect(bt_ajusta_adireita, &QToolButton::clicked, this, [this] { expand(ExpandEdge::Right); });
    connect(bt_close, &QToolButton::clicked, this, &QWidget::close);
    adjustSize();
}

void TForm_ajuste::showFor(QWidget *target)
{
    // The target is stored before centring because centreOnTarget reads it.
    target_ = target;
    show();
    centreOnTarget();
    raise();
}

void TForm_ajuste::centreOnTarget()
{
    if (!target_)
        return;
    const QRect frame = target_->frameGeometry();
    // The panel's centre is put on the frame's centre by taking half the panel's size off.
    move(frame.center() - QPoint(width() / 2, height() / 2));
}

void TForm_ajuste::expand(ExpandEdge edge)
{
    // With no target, or a target not on any screen, there is no work area to stretch to, so
    // nothing happens.
    if (!target_ || !target_->screen())
        return;
    // The work area leaves out the desktop's panels, wherever they sit.
    const QRect frame = target_->frameGeometry();
    const QRect wanted = expandedTo(frame, target_->screen()->availableGeometry(), edge);
    // The frame's border is the window manager's: the client area moves and grows by as much.
    const QRect client = target_->geometry();
    // setGeometry takes the client area, so each side moves by the frame's change: a frame left at
    // 100 going to 0 moves the client left by -100 as well, and the border keeps its width.
    target_->setGeometry(client.adjusted(wanted.left() - frame.left(), wanted.top() - frame.top(), wanted.right() - frame.right(),
                                         wanted.bottom() - frame.bottom()));
    // The target has moved, so the panel is centred on it again.
    centreOnTarget();
}

void TForm_ajuste::closeEvent(QCloseEvent *event)
{
    // onClosed runs for any close, from the close button or elsewhere, after the base class has
    // handled the event.
    QWidget::closeEvent(event);
    if (onClosed)
        onClosed();
}

} // namespace qv
