/*
 * Checks that millisecond durations are written with exactly one decimal, no zero before the
 * separator and no digit groups, in the separator of the given locale, and that reading accepts
 * either separator but rejects anything else. The round-trip test ties the two functions together:
 * every written value must read back unchanged in the same locale.
 */
#include "carts/duration_number.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// English writes a full stop and Brazilian Portuguese a comma, so the same value tests both
// separators.
const QLocale kEn(QLocale::English, QLocale::UnitedStates);
const QLocale kPt(QLocale::Portuguese, QLocale::Brazil);

// Values are rounded to one decimal: 183456.78 becomes "183456.8", and 0.26 in Portuguese becomes
// ",3", with the leading zero dropped.
TEST(DurationNumber, FormatsOneDecimalWithoutLeadingZeroOrGroups)
{
    struct {
        double ms;
        QLocale locale;
        const char *text;
    } cases[] = {{3000, kEn, "3000.0"},       {183456.78, kEn, "183456.8"},
                 {1234567, kEn, "1234567.0"}, {0.5, kEn, ".5"},
                 {0, kEn, ".0"},              {-0.5, kEn, "-.5"},
                 {183456.78, kPt, "183456,8"}, {0.26, kPt, ",3"}};
    for (const auto &c : cases)
        EXPECT_EQ(formatDurationMs(c.ms, c.locale), c.text) << c.ms;
}

TEST(DurationNumber, WrittenValuesReadBackInTheirLocale)
{
    for (const QLocale &l : {kEn, kPt, QLocale::c(), QLocale(QLocale::German)})
        for (double ms : {0.0, 0.4, 3000.0, 183456.8, 7200000.0}) {
            // Each value here already has at most one decimal, so writing loses nothing and the
            // read-back must be exact.
            const auto back = parseDurationMs(formatDurationMs(ms, l), l);
            ASSERT_TRUE(back.has_value()) << ms << " " << l.name().toStdString();
            EXPECT_DOUBLE_EQ(*back, ms);
        }
}

// "1.234,5" fails in English because a number may hold only one separator, and a grouped form
// counts as text.
TEST(DurationNumber, ReadsTheOtherDecimalSeparatorAndRejectsText)
{
    struct {
        const char *text;
        QLocale locale;
        std::optional<double> value;
    } cases[] = {{"183000,0", kEn, 183000.0}, {"183000.0", kPt, 183000.0}, {"3000", kPt, 3000.0},
                 {" 3000 ", kEn, 3000.0},     {",5", kEn, 0.5},            {"0", kEn, 0.0},
                 {"", kEn, std::nullopt},     {"abc", kEn, std::nullopt},  {"1.234,5", kEn, std::nullopt},
                 {"1,2,3", kPt, std::nullopt}, {"12a", kPt, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(parseDurationMs(c.text, c.locale), c.value) << c.text;
}

} // namespace
} // namespace qv
