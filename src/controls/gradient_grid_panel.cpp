/*
 * Paints a QFrame-based panel that holds a grid layout with no margins or spacing, and can give it
 * a gradient background. gradientHalves splits the size into two rectangles. paintEvent fills the
 * plain background and lets QFrame draw its frame; only when the gradient is on does it then fill
 * each half with its own two-colour linear gradient over both. Every setter goes through
 * setAndRepaint, which ignores an unchanged value.
 */
#include "controls/gradient_grid_panel.h"

#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>

namespace qv {

GradientHalves gradientHalves(const QSize &size, Qt::Orientation direction)
{
    const int w = size.width();
    const int h = size.height();
    if (direction == Qt::Vertical)
        return {QRect(0, 0, w, h / 2), QRect(0, h / 2, w, h - h / 2)};
    return {QRect(0, 0, w / 2, h), QRect(w / 2, 0, w - w / 2, h)};
}

TOrv_GridPanelGradiente::TOrv_GridPanelGradiente(QWidget *parent)
    : QFrame(parent), grid_(new QGridLayout(this))
{
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
}

template <typename T> void TOrv_GridPanelGradiente::setAndRepaint(T &field, T value)
{
    if (field == value)
        return;
    field = value;
    update();
}

void TOrv_GridPanelGradiente::setColor1_Start(BgrColor c) { setAndRepaint(color1_, c); }
void TOrv_GridPanelGradiente::setColor2_Center(BgrColor c) { setAndRepaint(color2_, c); }
void TOrv_GridPanelGradiente::setColor3_Center(BgrColor c) { setAndRepaint(color3_, c); }
void TOrv_GridPanelGradiente::setColor4_End(BgrColor c) { setAndRepaint(color4_, c); }
void TOrv_GridPanelGradiente::setColorGradient(bool on) { setAndRepaint(gradient_, on); }
void TOrv_GridPanelGradiente::setColorGradientDirection(Qt::Orientation d) { setAndRepaint(direction_, d); }

void TOrv_GridPanelGradiente::paintEvent(QPaintEvent *event)
{
    {
        // The plain panel: its own background, then its frame.
        QPainter p(this);
        // The painter lives in its own block so it ends before QFrame::paintEvent opens its
        // painter on the same widget.
        p.fillRect(rect(), palette().brush(backgroundRole()));
    }
    QFrame::paintEvent(event);
    if (!gradient_)
        return;

    QPainter p(this);
    const GradientHalves halves = gradientHalves(size(), direction_);
    auto fill = [&](const QRect &r, BgrColor from, BgrColor to) {
        // A vertical panel one pixel high has an empty top half, and that half is skipped.
        if (r.isEmpty())
            return;
        // The gradient ends at the rectangle's far edge, so its last row or column
        // is one step short of `to`, and the next half starts from its own colour.
        const QPointF start = r.topLeft();
        const QPointF end = direction_ == Qt::Vertical ? QPointF(r.left(), r.bottom() + 1)
                                                       : QPointF(r.right() + 1, r.top());
        QLinearGradient g(start, end);
        g.setColorAt(0, toQColor(from, palette()));
        g.setColorAt(1, toQColor(to, palette()));
        p.fillRect(r, g);
    };
    fill(halves.first, color1_, color2_);
    fill(halves.second, color3_, color4_);
}

} // namespace qv
