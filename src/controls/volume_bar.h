#pragma once
// The players' vertical volume bar. `released` follows every mouse release on the bar, a
// click on its track as well as a drag of its handle: QSlider's own sliderReleased only
// knows the handle, and a level set by a click must be kept like a dragged one.
#include <QMouseEvent>
#include <QSlider>

namespace qv {

class VolumeBar : public QSlider {
    Q_OBJECT
public:
    explicit VolumeBar(QWidget *parent = nullptr) : QSlider(Qt::Vertical, parent) {}

signals:
    void released();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QSlider::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton)
            emit released();
    }
};

} // namespace qv
