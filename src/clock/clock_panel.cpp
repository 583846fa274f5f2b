/*
 * Draws a ClockDisplay as Qt widgets and turns LedClock ticks and button clicks into calls on that
 * model. After each call the panel re-renders from the model's fields. The clock area has no
 * layout of its own: placeClocks positions the LED clock, the text clock and both markers by hand
 * whenever the area is resized or the text changes. One event filter serves the clock area, for
 * resizes, and both clock displays, for dragging, double-clicking and pressing Enter. Mouse state
 * is carried between those events in pressed_ and pressPos_.
 */
#include "clock/clock_panel.h"

#include "core/drag_mime.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qv {

namespace {

// Together with kMarkerHeight this fixes the clock area at 80 pixels, with the LED clock in the
// top 64 and the marker strip in the last 16.
constexpr int kClockHeight = 64;  // the LED clock and the text clock's line
constexpr int kMarkerHeight = 16;

QLabel *label(const char *name, int pixelSize, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    l->setFont(f);
    // The colour goes through the WindowText role, which is the one a QLabel paints its text with.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

// Where the marker beside the text clock goes: 10 pixels right of the text, which is
// centred in a label `labelWidth` wide.
int ampm2Left(int textWidth, int labelWidth)
{
    // Example: text 200 wide in a 300-wide label starts at 50 and ends at 250, so the marker goes
    // at 200 + 50 + 10 = 260.
    return textWidth + (labelWidth - textWidth) / 2 + 10;
}

} // namespace

QMimeData *ClockPanel::clockMimeData()
{
    // Returned without a parent. The QDrag that receives it through setMimeData takes ownership.
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMimeClock), QByteArrayLiteral("clock"));
    return mime;
}

ClockPanel::ClockPanel(ClockDisplay &model, IClock &clock, QWidget *parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("clock_panel"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    lb_data_ = label("lb_data", 13, Qt::white, this);
    lb_data_->setAlignment(Qt::AlignCenter);
    lb_data_->setAccessibleName(tr("Date"));

    clockArea_ = new QWidget(this);
    clockArea_->setFixedHeight(kClockHeight + kMarkerHeight);
    // The filter repositions the children on resize, because nothing else places them inside this
    // area.
    clockArea_->installEventFilter(this);

    led_ = new LedClock(clock, clockArea_);
    led_->setObjectName(QStringLiteral("VrLedClock1"));
    lbl_clock_ = label("lbl_clock", 53, LedClock::kLit, clockArea_);
    lbl_clock_->setAlignment(Qt::AlignCenter);
    lbl_clock_->setAccessibleName(tr("Clock"));
    // Both hidden widgets are only starting states. render sets the real visibility from the model
    // at the end of the constructor.
    lbl_clock_->hide();
    lb_ampm_ = label("lb_ampm", 13, LedClock::kLit, clockArea_);
    lb_ampm_->setAlignment(Qt::AlignCenter);
    lb_ampm_->setAccessibleName(tr("AM or PM"));
    lb_ampm2_ = label("lb_ampm2", 13, LedClock::kLit, clockArea_);
    lb_ampm2_->setAccessibleName(tr("AM or PM"));
    lb_ampm2_->hide();
    for (QWidget *display : {static_cast<QWidget *>(led_), static_cast<QWidget *>(lbl_clock_)}) {
        display->setFocusPolicy(Qt::TabFocus);
        display->setToolTip(tr("Drag onto a cart, or double-click, for a time entry"));
        // Tab focus lets Enter reach the filter. The filter is what turns presses, moves and
        // double clicks on either display into a drag or a signal.
        display->installEventFilter(this);
    }

    bt_change_clock_ = new QToolButton(this);
    bt_change_clock_->setObjectName(QStringLiteral("bt_change_clock"));
    bt_change_clock_->setText(QStringLiteral("\u21C4"));
    bt_change_clock_->setAutoRaise(true);
    bt_change_clock_->setToolTip(tr("Switch between the LED clock and the text clock"));
    bt_change_clock_->setAccessibleName(tr("Switch clock"));
    // Its tip, in the language last applied, is what a screen reader gives as the description.
    QPalette bp = bt_change_clock_->palette();
    bp.setColor(QPalette::ButtonText, Qt::white);
    bt_change_clock_->setPalette(bp);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->addWidget(lb_data_);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(clockArea_, 1);
    // The clock area takes the spare width, and the button sits at its bottom edge.
    row->addWidget(bt_change_clock_, 0, Qt::AlignBottom);
    column->addLayout(row);

    // The LED clock's own ticks drive the model, so the text clock and the date follow the same
    // clock source.
    connect(led_, &LedClock::secondsChanged, this, &ClockPanel::onSecond);
    connect(led_, &LedClock::hoursChanged, this, &ClockPanel::onHour);
    connect(bt_change_clock_, &QToolButton::clicked, this, &ClockPanel::onChangeClock);
    render();
}

void ClockPanel::start()
{
    model_.start();
    render();
}

void ClockPanel::settingsChanged()
{
    model_.config_data();
    model_.applyHourFormat();
    render();
}

void ClockPanel::render()
{
    lb_data_->setText(model_.lb_data);
    lb_data_->setAccessibleDescription(model_.lb_data);
    led_->setTwentyFourHour(model_.twentyFourHour());
    led_->setVisible(model_.ledVisible);
    lbl_clock_->setText(model_.lbl_clock);
    lbl_clock_->setAccessibleDescription(model_.lbl_clock);
    lbl_clock_->setVisible(model_.lbl_clockVisible());
    for (QLabel *marker : {lb_ampm_, lb_ampm2_}) {
        marker->setText(model_.ampm);
        marker->setAccessibleDescription(model_.ampm);
    }
    lb_ampm_->setVisible(model_.lb_ampmVisible());
    lb_ampm2_->setVisible(model_.lb_ampm2Visible());
    // Placed last, because the position of lb_ampm2 depends on the width of the text set just
    // above.
    placeClocks();
}

void ClockPanel::placeClocks()
{
    const int w = clockArea_->width();
    const int h = clockArea_->height();
    // The LED clock leaves room below for its marker in both modes, so the panel keeps
    // its height and the switch button its place whatever is shown.
    led_->setGeometry(0, 0, w, kClockHeight);
    const int markerWidth = lb_ampm_->sizeHint().width();
    // The marker is centred under the LED clock in the 16-pixel strip below it.
    lb_ampm_->setGeometry((w - markerWidth) / 2, kClockHeight, markerWidth, h - kClockHeight);
    // The text clock covers the whole area, and the marker beside it is then centred vertically
    // against it.
    lbl_clock_->setGeometry(0, 0, w, h);
    const int textWidth = lbl_clock_->fontMetrics().horizontalAdvance(lbl_clock_->text());
    const QSize marker = lb_ampm2_->sizeHint();
    lb_ampm2_->setGeometry(ampm2Left(textWidth, w), (h - marker.height()) / 2, marker.width(), marker.height());
}

void ClockPanel::onSecond()
{
    model_.VrLedClock1SecondsChanged();
    // With a proportional font the text width changes from second to second, so the marker beside
    // it is moved again.
    if (model_.lbl_clockVisible()) {
        lbl_clock_->setText(model_.lbl_clock);
        lbl_clock_->setAccessibleDescription(model_.lbl_clock);
        placeClocks();
    }
    // Emitted after the model has been updated, so listeners see this second's texts.
    emit secondsChanged();
}

void ClockPanel::onHour()
{
    model_.VrLedClock1HoursChanged();
    // A full render, because the date line and the marker may both have changed.
    render();
    emit hoursChanged();
}

void ClockPanel::onChangeClock()
{
    // The layout keeps the button where it was, so the pointer is left on it as it is.
    model_.bt_change_clockClick();
    render();
}

bool ClockPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == clockArea_) {
        if (event->type() == QEvent::Resize)
            placeClocks();
        // Returning false lets the area handle its resize normally. The filter only adds the
        // repositioning.
        return false;
    }
    auto *display = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Only a left press arms a drag. Any other button clears the armed state.
        pressed_ = e->button() == Qt::LeftButton;
        pressPos_ = e->position().toPoint();
        return false;
    }
    case QEvent::MouseButtonRelease:
        pressed_ = false;
        return false;
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!pressed_ || !(e->buttons() & Qt::LeftButton) ||
            (e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
            return false;
        // Disarmed before exec, because exec runs its own event loop and the release it swallows
        // never reaches this filter.
        pressed_ = false;
        auto *drag = new QDrag(display);
        drag->setMimeData(clockMimeData());
        // The drag image is a snapshot of the display being dragged, scaled to 24 pixels high.
        drag->setPixmap(display->grab().scaledToHeight(24, Qt::SmoothTransformation));
        drag->exec(Qt::CopyAction);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // Clearing pressed_ stops the pointer movement that follows a double click from starting a
        // drag.
        pressed_ = false;
        emit clockDoubleClicked();
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and keypad Enter both act as the double click. Every other key passes on to the
        // widget.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit clockDoubleClicked();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace qv
