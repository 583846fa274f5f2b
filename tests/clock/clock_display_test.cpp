// The clock panel's model: the text clock, the AM/PM markers, the date line in the
// language's order with the locale's names, and switching between the two clock forms.
#include "clock/clock_display.h"

#include <gtest/gtest.h>

// Lets gtest print QString values as quoted text in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qv {
namespace {

TEST(ClockDisplay, TextClockAndMarkerInBothHourModes)
{
    struct Case {
        QTime at;
        const char *clock_fmt;
        const char *text;
        const char *marker; // nullptr: no marker visible
    };
    // clock_fmt "1" is the 24-hour clock without a leading zero. Other values give the 12-hour
    // clock. There hour 0 shows as 0 with AM, noon as 12 with PM, and 13 to 23 less twelve with
    // PM.
    const Case cases[] = {
        {QTime(0, 15, 9), "0", "0:15:09", "AM"},
        {QTime(13, 0, 0), "0", "1:00:00", "PM"},
        {QTime(12, 0, 0), "0", "12:00:00", "PM"},
        {QTime(11, 59, 59), "0", "11:59:59", "AM"},
        {QTime(21, 4, 5), "1", "21:04:05", nullptr},
        {QTime(9, 5, 7), "1", "9:05:07", nullptr},
        {QTime(0, 0, 0), "1", "0:00:00", nullptr},
        {QTime(23, 59, 59), "x", "11:59:59", "PM"}, // anything but "1" is the 12-hour clock
    };
    for (const Case &c : cases) {
        AppSettings cfg;
        // clock "0" selects the text clock, so the LED stays hidden and the marker, when shown, is
        // lb_ampm2 rather than lb_ampm.
        cfg.clock = "0";
        cfg.clock_fmt = QString::fromLatin1(c.clock_fmt);
        // Starting one second before c.at and advancing 1000 ms makes the seconds handler draw the
        // text for c.at itself.
        ManualClock clock(QDateTime(QDate(2026, 12, 13), c.at.addSecs(-1)));
        ClockDisplay d(cfg, clock, QLocale(QLocale::English, QLocale::UnitedStates));
        d.start();
        clock.advanceMs(1000);
        d.VrLedClock1SecondsChanged();
        const std::string at = c.at.toString().toStdString();
        EXPECT_FALSE(d.ledVisible) << at;
        EXPECT_EQ(d.lbl_clock, QString::fromLatin1(c.text)) << at;
        EXPECT_FALSE(d.lb_ampmVisible()) << at;
        EXPECT_EQ(d.lb_ampm2Visible(), c.marker != nullptr) << at;
        if (c.marker) {
            d.VrLedClock1HoursChanged();
            EXPECT_EQ(d.ampm, QString::fromLatin1(c.marker)) << at;
        }
    }
}

TEST(ClockDisplay, MarkerChangesAtTheHourChange)
{
    AppSettings cfg;
    cfg.clock_fmt = "0";
    // One second on crosses from hour 11 to 12, so the hours handler turns AM into PM.
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(11, 59, 59)));
    ClockDisplay d(cfg, clock);
    d.start();
    EXPECT_EQ(d.ampm, "AM");
    EXPECT_TRUE(d.lb_ampmVisible());
    clock.advanceMs(1000);
    d.VrLedClock1HoursChanged();
    EXPECT_EQ(d.ampm, "PM");
}

TEST(ClockDisplay, DateLineInTheLanguagesOrderWithTheLocalesNames)
{
    struct Case {
        const char *language;
        QLocale locale;
        QDate day;
        QString line;
    };
    // The Portuguese language file orders weekday, day, month and year with DE between them. The
    // English and Spanish files, and a Portuguese name in different case, give weekday, month,
    // day, comma and year. The double spaces and the space before the comma belong to the expected
    // lines.
    const Case cases[] = {
        {"/opt/quelvora/portugues.lng", QLocale(QLocale::Portuguese, QLocale::Brazil), QDate(2022, 8, 17),
         "QUARTA-FEIRA, 17  DE  AGOSTO  DE 2022"},
        {"/opt/quelvora/english.lng", QLocale(QLocale::English, QLocale::UnitedStates), QDate(2022, 8, 17),
         "WEDNESDAY, AUGUST 17 , 2022"},
        // Only a to z become capitals: the accented letter stays small.
        {"/opt/quelvora/espanol.lng", QLocale(QLocale::Spanish, QLocale::Spain), QDate(2022, 8, 17),
         QString::fromUtf8("MIéRCOLES, AGOSTO 17 , 2022")},
        // The order follows the language file, the names the locale; the day has no leading zero.
        {"/opt/quelvora/english.lng", QLocale(QLocale::Portuguese, QLocale::Brazil), QDate(2023, 3, 5),
         "DOMINGO, MARçO 5 , 2023"},
        {"/opt/quelvora/portugues.lng", QLocale(QLocale::English, QLocale::UnitedStates), QDate(2023, 3, 5),
         "SUNDAY, 5  DE  MARCH  DE 2023"},
        // The file name is compared exactly.
        {"/opt/quelvora/Portugues.lng", QLocale(QLocale::Portuguese, QLocale::Brazil), QDate(2022, 8, 17),
         "QUARTA-FEIRA, AGOSTO 17 , 2022"},
    };
    for (const Case &c : cases) {
        AppSettings cfg;
        cfg.language = QString::fromLatin1(c.language);
        ManualClock clock(QDateTime(c.day, QTime(10, 0)));
        ClockDisplay d(cfg, clock, c.locale);
        d.start();
        EXPECT_EQ(d.lb_data, c.line) << c.language << " " << c.locale.name().toStdString();
    }
}

TEST(ClockDisplay, DateLineChangesOnlyWithTheHour)
{
    AppSettings cfg;
    cfg.language = "/opt/quelvora/english.lng";
    // Crossing midnight in the seconds handler leaves the old date; only the hours handler
    // rebuilds the date line.
    ManualClock clock(QDateTime(QDate(2022, 8, 17), QTime(23, 59, 59)));
    ClockDisplay d(cfg, clock, QLocale(QLocale::English, QLocale::UnitedStates));
    d.start();
    clock.advanceMs(1000);
    d.VrLedClock1SecondsChanged();
    EXPECT_EQ(d.lb_data, "WEDNESDAY, AUGUST 17 , 2022");
    d.VrLedClock1HoursChanged();
    EXPECT_EQ(d.lb_data, "THURSDAY, AUGUST 18 , 2022");
}

TEST(ClockDisplay, SwitchingToTheTextClockAndBack)
{
    AppSettings cfg;
    cfg.clock_fmt = "0";
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
    ClockDisplay d(cfg, clock);
    d.start();
    ASSERT_TRUE(d.ledVisible);
    EXPECT_TRUE(d.lb_ampmVisible());
    EXPECT_FALSE(d.lb_ampm2Visible());

    // Each click flips cfg.clock between "1" for the LED and "0" for the text clock, and swaps
    // which marker label is visible.
    d.bt_change_clockClick();
    EXPECT_EQ(cfg.clock, "0");
    EXPECT_TRUE(d.lbl_clockVisible());
    EXPECT_EQ(d.lbl_clock, "2:05:09"); // at once, not first at the next second
    EXPECT_TRUE(d.lb_ampm2Visible());
    EXPECT_FALSE(d.lb_ampmVisible());

    d.bt_change_clockClick();
    EXPECT_EQ(cfg.clock, "1");
    EXPECT_TRUE(d.ledVisible);
    EXPECT_FALSE(d.lbl_clockVisible());
    EXPECT_FALSE(d.lb_ampm2Visible());
    EXPECT_TRUE(d.lb_ampmVisible());
}

TEST(ClockDisplay, HourModeChangedByTheConfigurationShowsTheMarker)
{
    AppSettings cfg;
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(15, 0, 0)));
    ClockDisplay d(cfg, clock);
    d.start();
    EXPECT_FALSE(d.lb_ampmVisible());
    cfg.clock_fmt = "0";
    // A clock_fmt changed after start takes effect only once applyHourFormat runs, which shows the
    // marker and sets it from the current hour, here 15:00, so PM.
    d.applyHourFormat();
    EXPECT_TRUE(d.lb_ampmVisible());
    EXPECT_EQ(d.ampm, "PM");
}

} // namespace
} // namespace qv
