/*
 * Shows a 0 to 100 level as 20 segments: green, then yellow from segment 13 and red from 17, lit
 * up to the level and dimmed above it. The first LevelBar built installs an accessibility factory.
 * That factory wraps any LevelBar in a read-only progress-bar interface that reports position() in
 * the range 0 to 100.
 */
#include "level_bar.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace qv {

namespace {
constexpr int kSegments = 20;
// Segment index where the yellow and the red bands begin.
constexpr int kYellowFrom = 13;
constexpr int kRedFrom = 17;

// Without it a screen reader meets a nameless blank widget: this makes the meter a
// read-only level with its value.
class LevelBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit LevelBarAccessible(LevelBar *bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return static_cast<LevelBar *>(widget())->position(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 0; }
};

QAccessibleInterface *levelBarAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(LevelBar::staticMetaObject.className()))
        return new LevelBarAccessible(static_cast<LevelBar *>(object));
    return nullptr;
}

} // namespace

LevelBar::LevelBar(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), orientation_(orientation)
{
    // A function-local static runs the installation once for the whole program, however many bars
    // are built.
    static const bool registered = [] {
        QAccessible::installFactory(levelBarAccessible);
        return true;
    }();
    Q_UNUSED(registered);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LevelBar::setPosition(int position)
{
    // Out-of-range input is clamped, so 150 becomes 100 and -5 becomes 0, and an unchanged value
    // skips the repaint.
    position = std::clamp(position, 0, 100);
    if (position == position_)
        return;
    position_ = position;
    update();
}

QSize LevelBar::sizeHint() const
{
    return orientation_ == Qt::Vertical ? QSize(10, 80) : QSize(80, 10);
}

void LevelBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Rounds to the nearest segment: 37 gives (740 + 50) / 100 = 7 lit segments, 2 gives none and
    // 3 gives one.
    const int lit = (position_ * kSegments + 50) / 100;
    const bool vertical = orientation_ == Qt::Vertical;
    const double length = vertical ? height() : width();
    const double seg = length / kSegments;
    for (int i = 0; i < kSegments; ++i) {
        QColor on, off;
        if (i >= kRedFrom) {
            on = QColor(255, 0, 0);
            off = QColor(128, 0, 0);
        } else if (i >= kYellowFrom) {
            on = QColor(255, 255, 0);
            off = QColor(128, 128, 0);
        } else {
            on = QColor(0, 255, 0);
            off = QColor(0, 128, 0);
        }
        const QColor c = i < lit ? on : off.darker(160);
        QRectF r;
        // Vertical bars fill from the bottom, and each segment is one pixel shorter than its step,
        // which leaves a black gap. At a height of 80 each step is 4, so segment 0 spans y 77 to
        // 80.
        if (vertical)
            r = QRectF(0, length - (i + 1) * seg + 1, width(), seg - 1);
        else
            r = QRectF(i * seg, 0, seg - 1, height());
        p.fillRect(r, c);
    }
}

} // namespace qv
