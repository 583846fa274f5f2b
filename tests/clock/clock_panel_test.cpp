// The clock panel's widgets: what each shows and to a screen reader, the events of the LED
// clock passed on, the double click and Enter, and a drag the carts understand.
#include "carts/cart_loading.h"
#include "clock/clock_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qv {
namespace {

// Members are built in declaration order, so cfg and clock exist before the model and panel
// initialisers use them. The constructor body then sets the hour mode and language before starting
// the panel.
struct PanelRig {
    explicit PanelRig(const QTime &at, const char *clock_fmt = "0") : clock(QDateTime(QDate(2022, 8, 17), at))
    {
        cfg.clock_fmt = QString::fromLatin1(clock_fmt);
        cfg.language = "/opt/quelvora/english.lng";
        panel.resize(400, 120);
        panel.start();
    }
    void nextSecond()
    {
        clock.advanceMs(1000);
        // Moves the manual clock first, so the LED widget's tick sees a new second and reports it
        // to the panel.
        panel.VrLedClock1()->tick();
    }
    AppSettings cfg;
    ManualClock clock;
    ClockDisplay model{cfg, clock, QLocale(QLocale::English, QLocale::UnitedStates)};
    ClockPanel panel{model, clock};
};

TEST(ClockPanel, ShowsTheModelAndTellsAScreenReader)
{
    // Switched to the text clock at 0:15:08, the next second must show 0:15:09 with the AM marker
    // beside it.
    PanelRig r(QTime(0, 15, 8));
    r.panel.bt_change_clock()->click();
    r.nextSecond();
    EXPECT_TRUE(r.panel.VrLedClock1()->isHidden());
    EXPECT_FALSE(r.panel.lbl_clock()->isHidden());
    EXPECT_EQ(r.panel.lbl_clock()->text(), "0:15:09");
    EXPECT_FALSE(r.panel.lb_ampm2()->isHidden());
    EXPECT_TRUE(r.panel.lb_ampm()->isHidden());
    EXPECT_EQ(r.panel.lb_ampm2()->text(), "AM");
    EXPECT_EQ(r.panel.lb_data()->text(), "WEDNESDAY, AUGUST 17 , 2022");
    // The marker sits 10 pixels right of the centred text.
    QLabel *text = r.panel.lbl_clock();
    // The text is centred in the label, so its right edge sits half the label width plus half the
    // text width from the label's left. The marker must be 10 pixels past that, within a pixel for
    // rounding.
    const int textRight = (text->width() + text->fontMetrics().horizontalAdvance(text->text())) / 2;
    EXPECT_NEAR(r.panel.lb_ampm2()->x(), text->x() + textRight + 10, 1);

    for (QWidget *w : std::initializer_list<QWidget *>{r.panel.lb_data(), r.panel.VrLedClock1(), r.panel.lbl_clock(),
                                                        r.panel.lb_ampm(), r.panel.lb_ampm2(), r.panel.bt_change_clock()})
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    EXPECT_EQ(r.panel.lbl_clock()->accessibleDescription(), "0:15:09");
    // The LED clock describes itself with a zero-padded hour, unlike the text clock.
    EXPECT_EQ(r.panel.VrLedClock1()->accessibleDescription(), "00:15:09");
    EXPECT_EQ(r.panel.lb_data()->accessibleDescription(), "WEDNESDAY, AUGUST 17 , 2022");

    r.panel.bt_change_clock()->click();
    EXPECT_FALSE(r.panel.VrLedClock1()->isHidden());
    EXPECT_TRUE(r.panel.lbl_clock()->isHidden());
    EXPECT_TRUE(r.panel.lb_ampm2()->isHidden());
    EXPECT_FALSE(r.panel.lb_ampm()->isHidden());
    EXPECT_EQ(r.cfg.clock, "1");
}

TEST(ClockPanel, PassesOnTheSecondsAndTheHours)
{
    // From 11:59:58 the first second stays in hour 11; the next reaches 12:00:00, raising
    // hoursChanged once and turning the marker to PM.
    PanelRig r(QTime(11, 59, 58));
    QSignalSpy seconds(&r.panel, &ClockPanel::secondsChanged);
    QSignalSpy hours(&r.panel, &ClockPanel::hoursChanged);
    r.nextSecond();
    r.panel.VrLedClock1()->tick(); // the same second again: nothing
    EXPECT_EQ(seconds.count(), 1);
    EXPECT_EQ(hours.count(), 0);
    EXPECT_EQ(r.panel.lb_ampm()->text(), "AM");
    r.nextSecond();
    EXPECT_EQ(seconds.count(), 2);
    EXPECT_EQ(hours.count(), 1);
    EXPECT_EQ(r.panel.lb_ampm()->text(), "PM");
}

TEST(ClockPanel, DoubleClickAndEnterOnEitherClock)
{
    PanelRig r(QTime(10, 0, 0));
    QSignalSpy spy(&r.panel, &ClockPanel::clockDoubleClicked);
    // Each display gets a double click, an Enter and an unrelated key; only the first two count,
    // so two displays give four signals.
    for (QWidget *display : {static_cast<QWidget *>(r.panel.VrLedClock1()), static_cast<QWidget *>(r.panel.lbl_clock())}) {
        const QPointF p(5, 5);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, p, display->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(display, &dbl);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(display, &enter);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(display, &other);
    }
    EXPECT_EQ(spy.count(), 4);
}

TEST(ClockPanel, ItsDragIsTheClockForACart)
{
    std::unique_ptr<QMimeData> mime(ClockPanel::clockMimeData());
    // The mime data the panel drags must be read by dragSourceOf as a clock source.
    EXPECT_EQ(dragSourceOf(*mime, nullptr).kind, DragSource::Clock);
}

} // namespace
} // namespace qv
