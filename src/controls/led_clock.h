#pragma once
// A seven-segment LED clock (hh:mm:ss): lime segments with dim unlit ones and aqua colons on
// black, drawn to fit its size. It reads the time from an IClock once a second, woken just
// after each second boundary, and repaints only then; between seconds it costs nothing.
// secondsChanged and hoursChanged come on the widget's (the UI) thread.
#include "core/clock.h"

#include <QPixmap>
#include <QTime>
#include <QTimer>
#include <QWidget>
#include <array>

namespace qv {

class LedClock : public QWidget {
    Q_OBJECT
public:
    explicit LedClock(IClock &clock, QWidget *parent = nullptr);

    // 12-hour mode shows 13 to 23 as 1 to 11 (clockHour).
    void setTwentyFourHour(bool on);
    bool twentyFourHour() const { return twentyFour_; }
    QTime shownTime() const { return shown_; }
    // The digits as shown, "hh:mm:ss".
    QString text() const;

    // Reads the clock, signals what changed, repaints and waits for the next second. The
    // timer calls it; tests with a manual clock call it themselves.
    void tick();

    // Centre of segment 0..6 (a..g: top, upper right, lower right, bottom, lower left,
    // upper left, middle) of digit 0..5, in widget pixels.
    QPointF segmentCentre(int digit, int segment) const;
    // Centre of the dots of colon 0 or 1 (dot 0 upper, 1 lower).
    QPointF colonDotCentre(int colon, int dot) const;

    static const QColor kLit, kUnlit, kColon, kBackground;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void secondsChanged();
    void hoursChanged();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void scheduleNextSecond(const QTime &now);
    void updateAccessibleText();
    // Design units: a digit is 10 x 18, the whole clock 74 x 18.
    QTransform designToWidget() const;
    std::array<int, 6> digits() const;
    QRect digitCell(int place) const;
    const QPixmap &digitPixmap(int place, int value);

    IClock &clock_;
    QTimer timer_;
    QTime shown_;
    bool twentyFour_ = true;
    QSize cacheSize_;
    qreal cacheDpr_ = 0;
    QPixmap background_;
    std::array<std::array<QPixmap, 10>, 6> digitCache_;
};

} // namespace qv
