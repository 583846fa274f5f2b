/*
 * Checks that BgrColor keeps red in its low byte and blue in its high byte, both ways, and that
 * system colours such as clBtnFace take their colour from a given palette.
 */
#include "controls/bgr_color.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(BgrColor, RedSitsInTheLowByte)
{
    EXPECT_EQ(toQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(clYellow), QColor(255, 255, 0));
    // 3309306 is 0x327EFA, so the low byte 0xFA gives red 250, 0x7E gives green 126 and 0x32 gives
    // blue 50.
    EXPECT_EQ(toQColor(3309306), QColor(250, 126, 50));
    EXPECT_EQ(toQColor(15461355), QColor(235, 235, 235));
    EXPECT_EQ(fromQColor(QColor(250, 126, 50)), 3309306);
    EXPECT_EQ(fromQColor(toQColor(0x123456)), 0x123456);
}

TEST(BgrColor, SystemColoursFollowThePalette)
{
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(1, 2, 3));
    pal.setColor(QPalette::Shadow, QColor(4, 5, 6));
    EXPECT_EQ(clBtnFace, -16777201) << "the value older settings files store";
    EXPECT_TRUE(isSystemColor(clBtnFace));
    EXPECT_FALSE(isSystemColor(clWhite));
    // clBtnFace follows the palette's Button role and clWindowFrame its Shadow role.
    EXPECT_EQ(toQColor(clBtnFace, pal), QColor(1, 2, 3));
    EXPECT_EQ(toQColor(clWindowFrame, pal), QColor(4, 5, 6));
}

} // namespace
} // namespace qv
