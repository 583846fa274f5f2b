// The LED clock: the segments lit for each digit in both hour modes, and its seconds and
// hours events, driven by a manual clock.
#include "controls/led_clock.h"

#include <QImage>
#include <cstring>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace qv {
namespace {

// Lit segments (a top, b upper right, c lower right, d bottom, e lower left, f upper left,
// g middle) of the digits 0 to 9.
const char *const kLitSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};

TEST(LedClock, LightsTheSegmentsOfEachDigit)
{
    struct Case {
        QTime at;
        bool twentyFour;
        const char *digits;
    };
    // Between them the two show every digit; the second in the 12-hour mode.
    const Case cases[] = {{QTime(10, 58, 26), true, "105826"}, {QTime(16, 47, 39), false, "044739"}};
    for (const Case &c : cases) {
        ManualClock clock(QDateTime(QDate(2026, 12, 13), c.at));
        LedClock led(clock);
        led.setTwentyFourHour(c.twentyFour);
        led.resize(300, 70);
        const QImage image = led.grab().toImage();
        for (int i = 0; i < 6; ++i) {
            const int digit = c.digits[i] - '0';
            for (int s = 0; s < 7; ++s) {
                const bool lit = std::strchr(kLitSegments[digit], 'a' + s) != nullptr;
                const QColor seen = image.pixelColor(led.segmentCentre(i, s).toPoint());
                EXPECT_EQ(seen, lit ? LedClock::kLit : LedClock::kUnlit)
                    << c.digits << " digit " << i << " segment " << char('a' + s);
            }
        }
        for (int colon = 0; colon < 2; ++colon) {
            for (int dot = 0; dot < 2; ++dot)
                EXPECT_EQ(image.pixelColor(led.colonDotCentre(colon, dot).toPoint()), LedClock::kColon);
        }
        EXPECT_EQ(image.pixelColor(1, 1), LedClock::kBackground);
    }
}

TEST(LedClock, SignalsEachNewSecondAndEachNewHour)
{
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 58, 400)));
    LedClock led(clock);
    QSignalSpy seconds(&led, &LedClock::secondsChanged);
    QSignalSpy hours(&led, &LedClock::hoursChanged);
    clock.advanceMs(500); // 23:59:58.900: still the same second
    led.tick();
    EXPECT_EQ(seconds.count(), 0);
    clock.advanceMs(200);
    led.tick();
    EXPECT_EQ(seconds.count(), 1);
    EXPECT_EQ(hours.count(), 0);
    EXPECT_EQ(led.text(), "23:59:59");
    clock.advanceMs(1000);
    led.tick();
    EXPECT_EQ(seconds.count(), 2);
    EXPECT_EQ(hours.count(), 1);
    EXPECT_EQ(led.text(), "00:00:00");
    // A clock set back by hand is followed as well.
    clock.advanceMs(-3600 * 1000);
    led.tick();
    EXPECT_EQ(hours.count(), 2);
    EXPECT_EQ(led.text(), "23:00:00");
}

} // namespace
} // namespace qv
