/*
 * Checks what a screen reader gets from a level bar: the ProgressBar role, its accessible name,
 * and a 0 to 100 value interface that reports clamped positions and ignores writes.
 */
#include "controls/level_bar.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace {

TEST(LevelBar, AScreenReaderReadsItAsALevelWithItsValue)
{
    qv::LevelBar bar;
    bar.setAccessibleName(QStringLiteral("Level left, channel 1"));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ProgressBar);
    EXPECT_EQ(a->text(QAccessible::Name), "Level left, channel 1");
    QAccessibleValueInterface *value = a->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    for (const auto &[set, read] : {std::pair{42, 42}, {150, 100}, {-3, 0}}) {
        bar.setPosition(set);
        EXPECT_EQ(value->currentValue().toInt(), read) << set;
    }
    // Read-only: a screen reader cannot move a meter.
    value->setCurrentValue(10);
    // The last setPosition(-3) stored 0, so reading 0 here shows that the write of 10 changed
    // nothing.
    EXPECT_EQ(bar.position(), 0);
}

} // namespace
