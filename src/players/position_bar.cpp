#include "position_bar.h"

#include <QMouseEvent>

namespace qv {

PositionBar::PositionBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    setMouseTracking(true);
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
