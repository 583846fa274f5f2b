#include "controls/led_clock.h"

#include "core/time_texts.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qv {

namespace {

// Design units. A digit cell is 10 wide and 18 high, segments 2 thick.
constexpr double kWidth = 78, kHeight = 18;
constexpr double kDigitX[6] = {0, 12, 28, 40, 56, 68};
constexpr double kColonX[2] = {25, 53};
constexpr double kColonDotY[2] = {6, 12};
constexpr double kHalf = 1.0;  // half a segment's thickness
constexpr double kGap = 0.45;  // between neighbouring segments

// a b c d e f g of the digits 0 to 9.
constexpr unsigned char kSegments[10] = {
    0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
    0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111,
};

QPolygonF horizontal(double y)
{
    const double x0 = 1 + kGap, x1 = 9 - kGap;
    return QPolygonF({{x0, y}, {x0 + kHalf, y - kHalf}, {x1 - kHalf, y - kHalf},
                      {x1, y}, {x1 - kHalf, y + kHalf}, {x0 + kHalf, y + kHalf}});
}

QPolygonF vertical(double x, double y0, double y1)
{
    y0 += kGap;
    y1 -= kGap;
    return QPolygonF({{x, y0}, {x + kHalf, y0 + kHalf}, {x + kHalf, y1 - kHalf},
                      {x, y1}, {x - kHalf, y1 - kHalf}, {x - kHalf, y0 + kHalf}});
}

// Segment s of a digit whose cell starts at x = 0.
QPolygonF segment(int s)
{
    switch (s) {
    case 0: return horizontal(1);
    case 1: return vertical(9, 1, 9);
    case 2: return vertical(9, 9, 17);
    case 3: return horizontal(17);
    case 4: return vertical(1, 9, 17);
    case 5: return vertical(1, 1, 9);
    default: return horizontal(9);
    }
}

} // namespace

const QColor LedClock::kLit(0x00, 0xFF, 0x00);
const QColor LedClock::kUnlit(0x00, 0x38, 0x00);
const QColor LedClock::kColon(0x00, 0xFF, 0xFF);
const QColor LedClock::kBackground(0x00, 0x00, 0x00);

LedClock::LedClock(IClock &clock, QWidget *parent) : QWidget(parent), clock_(clock)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Clock"));
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LedClock::tick);
    const QTime t = clock_.now().time();
    shown_ = QTime(t.hour(), t.minute(), t.second());
    updateAccessibleText();
    scheduleNextSecond(t);
}

void LedClock::setTwentyFourHour(bool on)
{
    if (twentyFour_ == on)
        return;
    twentyFour_ = on;
    updateAccessibleText();
    update();
}

std::array<int, 6> LedClock::digits() const
{
    const int h = clockHour(shown_.hour(), twentyFour_);
    return {h / 10, h % 10, shown_.minute() / 10, shown_.minute() % 10, shown_.second() / 10, shown_.second() % 10};
}

QString LedClock::text() const
{
    const auto d = digits();
    return QStringLiteral("%1%2:%3%4:%5%6").arg(d[0]).arg(d[1]).arg(d[2]).arg(d[3]).arg(d[4]).arg(d[5]);
}

void LedClock::tick()
{
    // One reading of the clock a second: it is the dearest thing the tick does.
    const QTime t = clock_.now().time();
    const QTime now(t.hour(), t.minute(), t.second());
    if (now != shown_) {
        const bool newHour = now.hour() != shown_.hour();
        const auto before = digits();
        shown_ = now;
        updateAccessibleText();
        // Mostly one digit changes: the window then sends a few hundred pixels, not the clock.
        const auto after = digits();
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i])
                update(digitCell(int(i)));
        emit secondsChanged();
        if (newHour)
            emit hoursChanged();
    }
    scheduleNextSecond(t);
}

void LedClock::scheduleNextSecond(const QTime &now)
{
    // A few milliseconds past the boundary, so the clock read then already shows the new
    // second; a wake-up that still comes early only waits again.
    timer_.start(1000 - now.msec() + 3);
}

void LedClock::updateAccessibleText()
{
    // A screen reader gets the time as the clock's description; the name stays "Clock".
    setAccessibleDescription(text());
}

QTransform LedClock::designToWidget() const
{
    const double scale = std::min(width() / kWidth, height() / kHeight) * 0.9;
    QTransform t;
    t.translate((width() - kWidth * scale) / 2, (height() - kHeight * scale) / 2);
    t.scale(scale, scale);
    return t;
}

QPointF LedClock::segmentCentre(int digit, int s) const
{
    static constexpr QPointF centres[7] = {{5, 1}, {9, 5}, {9, 13}, {5, 17}, {1, 13}, {1, 5}, {5, 9}};
    return designToWidget().map(centres[s] + QPointF(kDigitX[digit], 0));
}

QPointF LedClock::colonDotCentre(int colon, int dot) const
{
    return designToWidget().map(QPointF(kColonX[colon], kColonDotY[dot]));
}

void LedClock::paintEvent(QPaintEvent *event)
{
    // The clock repaints every second all day: the polygons are drawn once per size into
    // pixmaps (the background with the colons, and each digit value at each place), and a
    // second is seven blits.
    const qreal dpr = devicePixelRatioF();
    if (cacheSize_ != size() || cacheDpr_ != dpr) {
        cacheSize_ = size();
        cacheDpr_ = dpr;
        for (auto &place : digitCache_)
            for (QPixmap &pm : place)
                pm = QPixmap();
        background_ = QPixmap(size() * dpr);
        background_.setDevicePixelRatio(dpr);
        background_.fill(kBackground);
        QPainter bp(&background_);
        bp.setRenderHint(QPainter::Antialiasing);
        bp.setTransform(designToWidget());
        bp.setPen(Qt::NoPen);
        bp.setBrush(kColon);
        for (double x : kColonX) {
            for (double y : kColonDotY)
                bp.drawEllipse(QPointF(x, y), 1.1, 1.1);
        }
    }
    QPainter p(this);
    const QRect dirty = event->rect();
    p.drawPixmap(dirty, background_, QRectF(QPointF(dirty.topLeft()) * dpr, QSizeF(dirty.size()) * dpr));
    const auto d = digits();
    for (int i = 0; i < 6; ++i) {
        const QRect cell = digitCell(i);
        if (cell.intersects(dirty))
            p.drawPixmap(cell.topLeft(), digitPixmap(i, d[i]));
    }
}

QRect LedClock::digitCell(int place) const
{
    return designToWidget().mapRect(QRectF(kDigitX[place], 0, 10, kHeight)).toAlignedRect().adjusted(-1, -1, 1, 1);
}

const QPixmap &LedClock::digitPixmap(int place, int value)
{
    QPixmap &pm = digitCache_[std::size_t(place)][std::size_t(value)];
    if (!pm.isNull())
        return pm;
    const QRect cell = digitCell(place);
    pm = QPixmap(cell.size() * cacheDpr_);
    pm.setDevicePixelRatio(cacheDpr_);
    pm.fill(kBackground);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Whole pixels of offset only, so the segments land on the same sub-pixel places as
    // they would when drawn straight onto the widget.
    p.setTransform(designToWidget() * QTransform::fromTranslate(-cell.left(), -cell.top()));
    p.setPen(Qt::NoPen);
    for (int s = 0; s < 7; ++s) {
        p.setBrush(kSegments[value] & (1u << s) ? kLit : kUnlit);
        p.drawPolygon(segment(s).translated(kDigitX[place], 0));
    }
    return pm;
}

QSize LedClock::sizeHint() const
{
    return QSize(260, 60);
}

QSize LedClock::minimumSizeHint() const
{
    return QSize(78, 18);
}

} // namespace qv
