#pragma once
// A label that reports a left click and a right-button release: number panels, duration
// labels and player titles react to those. A click is a press and a release on the label,
// as on every button, so sliding off before letting go cancels it.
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
        if (e->button() == Qt::LeftButton)
            leftPressed_ = true;
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton) {
            const bool click = leftPressed_ && rect().contains(e->position().toPoint());
            leftPressed_ = false;
            if (click && onClick)
                onClick();
        } else if (e->button() == Qt::RightButton && onRightRelease) {
            onRightRelease();
        }
    }

private:
    bool leftPressed_ = false;
};

} // namespace qv
