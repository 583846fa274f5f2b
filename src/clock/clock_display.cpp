/*
 * Builds the texts and flags that the clock panel draws: the date line, the text clock and the
 * AM/PM marker. ClockDisplay reads the hour mode and the chosen form from AppSettings and writes
 * the chosen form back whenever it switches. start runs once after the settings are read, and the
 * two VrLedClock1 handlers then keep the texts current each second and each hour.
 */
#include "clock/clock_display.h"

#include "core/time_texts.h"

#include <QFileInfo>

namespace qv {

bool twentyFourHourClock(const QString &clock_fmt)
{
    return clock_fmt == QLatin1String("1");
}

QString textClock(const QTime &t, bool twentyFourHour)
{
    // Every field after the hour gets its colon and a leading zero below 10: 5 gives ":05", 12
    // gives ":12".
    const auto field = [](int v) { return (v < 10 ? QStringLiteral(":0") : QStringLiteral(":")) + QString::number(v); };
    return QString::number(clockHour(t.hour(), twentyFourHour)) + field(t.minute()) + field(t.second());
}

QString amPm(const QTime &t)
{
    return t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
}

QString asciiUpper(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return out;
}

QString dateLine(const QDate &d, const QString &languageFile, const QLocale &locale)
{
    const QString weekday = locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
    const QString month = locale.monthName(d.month(), QLocale::LongFormat);
    const QString day = QString::number(d.day());
    // Pads short years to four digits (987 gives "0987"). Longer years are not cut.
    const QString year = QString::number(d.year()).rightJustified(4, u'0');
    // The patterns "dddd, d " de " mmmm " de "yyyy" and "dddd, mmmm d "," yyyy": the quoted
    // texts are copied as they stand, next to the pattern's own blanks.
    if (QFileInfo(languageFile).fileName() == QLatin1String("portugues.lng"))
        return asciiUpper(weekday + QStringLiteral(", ") + day + QStringLiteral("  de  ") + month +
                          QStringLiteral("  de ") + year);
    // The English form puts a blank both before and after the comma: "WEDNESDAY, AUGUST 17 ,
    // 2022".
    return asciiUpper(weekday + QStringLiteral(", ") + month + u' ' + day + QStringLiteral(" , ") + year);
}

ClockDisplay::ClockDisplay(AppSettings &cfg, IClock &clock, QLocale locale)
    : cfg_(cfg), clock_(clock), locale_(std::move(locale))
{
}

void ClockDisplay::start()
{
    // ledVisible is still true here, so this sets only the marker. The text clock is filled when
    // the switch below runs.
    applyHourFormat();
    config_data();
    const bool wantLed = cfg_.clock == QLatin1String("1");
    const bool wantText = cfg_.clock == QLatin1String("0");
    // Only "0" or "1" change the form. Any other value keeps the LED clock that ledVisible starts
    // with. The switch also writes the same value back to cfg_.clock.
    if ((wantText && ledVisible) || (wantLed && !ledVisible))
        bt_change_clockClick();
}

void ClockDisplay::applyHourFormat()
{
    if (!twentyFourHour())
        ampm = amPm(clock_.now().time());
    if (!ledVisible)
        lbl_clock = textClock(clock_.now().time(), twentyFourHour());
}

void ClockDisplay::config_data()
{
    lb_data = dateLine(clock_.now().date(), cfg_.language, locale_);
}

void ClockDisplay::VrLedClock1SecondsChanged()
{
    // The LED clock draws itself, so only the text clock's string needs refreshing, and only while
    // it is shown.
    if (!ledVisible)
        lbl_clock = textClock(clock_.now().time(), twentyFourHour());
}

void ClockDisplay::VrLedClock1HoursChanged()
{
    // The date is refreshed here because the day can only turn when the hour turns.
    config_data();
    if (!twentyFourHour())
        ampm = amPm(clock_.now().time());
}

void ClockDisplay::bt_change_clockClick()
{
    if (ledVisible) {
        ledVisible = false;
        // Refreshes the date and the marker, which stop being updated each second while the LED
        // clock is shown.
        VrLedClock1HoursChanged();
        // Filled at once: the text clock is never blank for the rest of the second.
        lbl_clock = textClock(clock_.now().time(), twentyFourHour());
        // Writing the form back to the settings lets a later start restore the same form.
        cfg_.clock = QStringLiteral("0");
    } else {
        ledVisible = true;
        cfg_.clock = QStringLiteral("1");
    }
}

} // namespace qv
