#pragma once
// The clock panel at the top of the right-hand column: the date line, the LED clock or the
// text clock with their AM/PM markers, and the button that switches between the two. It
// renders a ClockDisplay. Either clock can be dragged onto a cart (a time entry) and
// double-clicked (the window puts a time entry into the selected cart); with the keyboard,
// Enter on a focused clock does what the double click does.
#include "clock/clock_display.h"
#include "controls/led_clock.h"

#include <QLabel>
#include <QMimeData>
#include <QPoint>
#include <QToolButton>
#include <QWidget>

namespace qv {

class ClockPanel : public QWidget {
    Q_OBJECT
public:
    ClockPanel(ClockDisplay &model, IClock &clock, QWidget *parent = nullptr);

    // At start, after the settings are read.
    void start();
    // After the configuration dialog: date and hour mode again.
    void settingsChanged();

    QLabel *lb_data() const { return lb_data_; }
    LedClock *VrLedClock1() const { return led_; }
    QLabel *lbl_clock() const { return lbl_clock_; }
    QLabel *lb_ampm() const { return lb_ampm_; }
    QLabel *lb_ampm2() const { return lb_ampm2_; }
    QToolButton *bt_change_clock() const { return bt_change_clock_; }

    // What a drag of either clock carries.
    static QMimeData *clockMimeData();

signals:
    void secondsChanged();
    void hoursChanged();
    void clockDoubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void placeClocks();
    void onSecond();
    void onHour();
    void onChangeClock();

    ClockDisplay &model_;
    QLabel *lb_data_;
    QWidget *clockArea_;
    LedClock *led_;
    QLabel *lbl_clock_;
    QLabel *lb_ampm_;
    QLabel *lb_ampm2_;
    QToolButton *bt_change_clock_;
    QPoint pressPos_;
    bool pressed_ = false;
};

} // namespace qv
