#pragma once
// What the clock panel shows: the date line, the LED or the text clock, the AM/PM markers,
// in 24- or 12-hour mode. The panel renders it; the settings `clock` (which form) and
// `clock_fmt` (hour mode) live in AppSettings.
#include "core/clock.h"
#include "core/settings.h"

#include <QLocale>
#include <QString>

namespace qv {

// "1" is the 24-hour clock; anything else the 12-hour one.
bool twentyFourHourClock(const QString &clock_fmt);

// The text clock: the hour without a leading zero, minutes and seconds with one
// ("9:05:07"); in 12-hour mode the hour as clockHour gives it.
QString textClock(const QTime &t, bool twentyFourHour);

// "AM" before noon, "PM" from noon.
QString amPm(const QTime &t);

// Capitals for a to z only: accented letters stay as they are.
QString asciiUpper(const QString &s);

// The date line. With the language file "portugues.lng" (the name compared exactly)
// "QUARTA-FEIRA, 17  DE  AGOSTO  DE 2022", with any other "WEDNESDAY, AUGUST 17 , 2022";
// day and month names from `locale`. The doubled blanks are those the date line has
// always had: the pattern's blanks next to the blanks of its " de " and "," texts.
QString dateLine(const QDate &d, const QString &languageFile, const QLocale &locale);

class ClockDisplay {
public:
    // The program passes the system locale; names of days and months come from it.
    ClockDisplay(AppSettings &cfg, IClock &clock, QLocale locale = QLocale::system());

    // --- what the panel shows ---
    QString lb_data;          // the date line
    QString lbl_clock;        // the text clock's text
    QString ampm;             // "AM" / "PM" (both markers show the same)
    bool ledVisible = true;   // the LED clock, else the text clock

    bool twentyFourHour() const { return twentyFourHourClock(cfg_.clock_fmt); }
    bool lbl_clockVisible() const { return !ledVisible; }
    // The marker under the LED clock and the one beside the text clock: in 12-hour
    // mode, the one of the form shown.
    bool lb_ampmVisible() const { return !twentyFourHour() && ledVisible; }
    bool lb_ampm2Visible() const { return !twentyFourHour() && !ledVisible; }

    // At start, after the settings are read: markers for the hour mode, the date, and the
    // form the settings ask for.
    void start();
    // The hour mode changed (configuration dialog): markers follow it.
    void applyHourFormat();
    void config_data();
    void VrLedClock1SecondsChanged();
    void VrLedClock1HoursChanged();
    void bt_change_clockClick();

private:
    AppSettings &cfg_;
    IClock &clock_;
    QLocale locale_;
};

} // namespace qv
