/*
 * A QProgressBar fixed to the range 0 to 100 that turns mouse press, move, enter and leave into
 * signals, press and move carrying the x and the bar width, and that paints a two-channel waveform
 * from a shared Envelope over its own fill. setWaveform repaints only when the pointer changes.
 * paintEvent lets the base class draw first, then draws one vertical line per pixel column, light
 * to the left of the played point and dark to its right.
 */
#include "position_bar.h"

#include "analysis/envelope.h"

#include <QMouseEvent>
#include <QPainter>

namespace qv {

PositionBar::PositionBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    // Tracking lets moves with no button held reach mouseMoveEvent, which is what sends hoveredAt.
    setMouseTracking(true);
}

PositionBar::~PositionBar() = default;

void PositionBar::setWaveform(std::shared_ptr<const Envelope> envelope)
{
    // Compares pointers, not contents, so a new envelope object always repaints.
    if (envelope == envelope_)
        return;
    envelope_ = std::move(envelope);
    update();
}

void PositionBar::paintEvent(QPaintEvent *event)
{
    // The bar itself first: its fill (whatever colour the style gives it) shades the played part.
    QProgressBar::paintEvent(event);
    if (!envelope_ || envelope_->buckets() == 0)
        return;
    // Drawn one pixel inside the frame; a bar too small to hold a waveform is left plain.
    const QRect r = rect().adjusted(1, 1, -1, -1);
    if (r.width() <= 0 || r.height() <= 2)
        return;
    const int span = maximum() - minimum();
    // E.g. value 25 of 0 to 100 on an inner width of 200 gives played 0.25 and playedX at r.left()
    // + 50.
    const double played = span > 0 ? double(value() - minimum()) / span : 0.0;
    const int playedX = r.left() + int(played * r.width());
    const double mid = r.top() + r.height() / 2.0;
    const double half = r.height() / 2.0 - 0.5;
    QPainter p(this);
    const QColor ahead(40, 48, 64);
    const QColor behind(255, 255, 255, 220);
    // Left channel above the middle, right below.
    for (int x = 0; x < r.width(); ++x) {
        // Column x covers the fraction x/w to (x+1)/w of the item; each channel's peak is scaled
        // by half, so a peak of 1 reaches the edge.
        const double from = double(x) / r.width();
        const double to = double(x + 1) / r.width();
        const double left = envelope_->peakBetween(from, to, 0);
        const double right = envelope_->peakBetween(from, to, 1);
        const int px = r.left() + x;
        p.setPen(px < playedX ? behind : ahead);
        p.drawLine(QPointF(px + 0.5, mid - left * half), QPointF(px + 0.5, mid));
        p.drawLine(QPointF(px + 0.5, mid), QPointF(px + 0.5, mid + right * half));
    }
}

void PositionBar::mousePressEvent(QMouseEvent *event)
{
    emit pressedAt(static_cast<int>(event->position().x()), width());
}

void PositionBar::mouseMoveEvent(QMouseEvent *event)
{
    emit hoveredAt(static_cast<int>(event->position().x()), width());
}

void PositionBar::enterEvent(QEnterEvent *)
{
    emit entered();
}

void PositionBar::leaveEvent(QEvent *)
{
    emit left();
}

} // namespace qv
