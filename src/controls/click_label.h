#pragma once
// A label that reports a left click and a right-button release: number panels, duration
// labels and player titles react to those.
#include <QLabel>
#include <QMouseEvent>
#include <functional>

namespace qv {

class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;
    std::function<void()> onRightRelease;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && onClick)
            onClick();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::RightButton && onRightRelease)
            onRightRelease();
    }
};

} // namespace qv
