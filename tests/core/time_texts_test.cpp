/*
 * Table tests of the time, clock, decimal-separator and folder text helpers, each case pairing an
 * input with its exact expected text.
 */
#include "core/time_texts.h"

#include <gtest/gtest.h>

namespace {

// Milliseconds in a minute and in an hour.
constexpr int64_t kMin = 60000;
constexpr int64_t kHour = 3600000;

// DurtoStr rounds to whole seconds with an exact half going down: 500 gives 00:00, 501 gives
// 00:01, 2500 gives 00:02; hours appear only once the rounded value reaches an hour and are not
// held to 24.
TEST(TimeTexts, DurtoStr)
{
    const std::pair<int32_t, const char *> cases[] = {
        {0, "00:00"},
        {500, "00:00"},
        {501, "00:01"},
        {1500, "00:01"},
        {2500, "00:02"},
        {2999, "00:03"},
        {59600, "01:00"},
        {61000, "01:01"},
        {59 * kMin + 59500, "59:59"},
        {59 * kMin + 59501, "01:00:00"},
        {10 * kHour, "10:00:00"},
        {100 * kHour, "100:00:00"},
    };
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(qv::DurtoStr(ms), text) << ms;
}

// ms_to_clock drops the fraction of a second (2999 gives 02) after rounding to whole milliseconds,
// so 999.5 becomes 1000 and reads 01.
TEST(TimeTexts, MsToClock)
{
    const std::pair<double, const char *> cases[] = {
        {0, "00:00:00"},
        {2500, "00:00:02"},
        {2999, "00:00:02"},
        {kHour + kMin + 1999, "01:01:01"},
        {12 * kHour + 34 * kMin + 56000, "12:34:56"},
        {999.5, "00:00:01"}, // rounded to whole milliseconds first
    };
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(qv::ms_to_clock(ms), text) << ms;

    qv::ClockParts p;
    qv::ms_to_clock(12 * kHour + 34 * kMin + 56000, &p);
    EXPECT_EQ(p.cH, 12);
    EXPECT_EQ(p.cM, 34);
    EXPECT_EQ(p.cS, 56);
}

TEST(TimeTexts, LongTimeToStr)
{
    // LongTimeToStr rounds as DurtoStr does in these cases but never shows hours: 2 h 5 min 30.4 s
    // is 125:30.
    const std::pair<int64_t, const char *> cases[] = {
        {0, "00:00"},
        {2500, "00:02"},
        {2999, "00:03"},
        {59501, "01:00"},
        {2 * kHour + 5 * kMin + 30400, "125:30"},
        // Beyond 32 bits and beyond 65535 minutes the minutes keep counting.
        {int64_t(70000) * kMin, "70000:00"},
    };
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(qv::LongTimeToStr(ms), text) << ms;
}

TEST(TimeTexts, UsToText)
{
    // us_to_text truncates microseconds to milliseconds (999 gives .000) and adds hours only from
    // one hour up.
    const std::pair<int64_t, const char *> cases[] = {
        {83456789, "01:23.456"},
        {int64_t(3723) * 1000000, "01:02:03.000"},
        {999, "00:00.000"},
        {0, "00:00.000"},
        {int64_t(100) * 3600 * 1000000 + 1000, "100:00:00.001"},
    };
    for (const auto &[us, text] : cases)
        EXPECT_EQ(qv::us_to_text(us), text) << us;
}

TEST(TimeTexts, Converte)
{
    EXPECT_EQ(qv::converte("0,75", u'.'), "0.75");
    EXPECT_EQ(qv::converte("0,75", u','), "0,75");
    EXPECT_EQ(qv::converte("0.75", u','), "0,75");
    EXPECT_EQ(qv::converte("0.75", u'.'), "0.75");
}

TEST(TimeTexts, ClockHourIn12And24HourMode)
{
    // hour, 12-hour reading, 24-hour reading
    const int cases[][3] = {{0, 0, 0}, {1, 1, 1}, {11, 11, 11}, {12, 12, 12}, {13, 1, 13}, {23, 11, 23}};
    for (const auto &c : cases) {
        EXPECT_EQ(qv::clockHour(c[0], false), c[1]) << c[0];
        EXPECT_EQ(qv::clockHour(c[0], true), c[2]) << c[0];
    }
}

TEST(TimeTexts, FolderHelpers)
{
    EXPECT_EQ(qv::addslash("/home/op/Music"), "/home/op/Music/");
    EXPECT_EQ(qv::addslash("/home/op/Music/"), "/home/op/Music/");
    EXPECT_EQ(qv::addslash(""), "/");
    // leaf_name gives the text after the last slash, -- when there is none, and empty for a
    // trailing slash.
    EXPECT_EQ(qv::leaf_name("/home/op/Music/Rock"), "Rock");
    EXPECT_EQ(qv::leaf_name("Rock"), "--");
    EXPECT_EQ(qv::leaf_name("/home/op/Music/"), "");
}

} // namespace
