// The main window's proportions and the fonts that follow them.
#include "windows/window_layout.h"

#include <gtest/gtest.h>

namespace {

qv::WindowLayout designed()
{
    qv::WindowLayout l;
    l.FormCreate(QSize(1280, 668), QSize(745, 600), 91, 14);
    return l;
}

TEST(WindowLayout, TitleFontFollowsTheLeftPanel)
{
    const qv::WindowLayout l = designed();
    struct Case {
        QSize left;
        int title, cart, jingle;
    };
    const Case cases[] = {
        {{745, 600}, 14, 12, 10},   // the design size
        {{1490, 1200}, 28, 26, 10}, // twice the design: twice the font, carts at title - 2
        {{1490, 900}, 21, 19, 10},  // the smaller ratio wins
        {{1490, 600}, 14, 12, 10},
        {{700, 600}, 13, 12, 10},   // 13.15: below 14 the carts stay at 12
        {{200, 150}, 8, 12, 8},     // never below 8
        {{372, 300}, 8, 12, 8},     // 6.99 -> 8
    };
    for (const Case &c : cases) {
        const qv::LayoutFonts f = l.fontsFor(c.left);
        EXPECT_EQ(f, (qv::LayoutFonts{c.title, c.cart, c.jingle})) << c.left.width() << "x" << c.left.height();
    }
}

TEST(WindowLayout, HalvesRoundToEven)
{
    qv::WindowLayout l;
    l.FormCreate(QSize(1000, 700), QSize(100, 100), 91, 10);
    EXPECT_EQ(l.titleFontFor(QSize(125, 200)), 12); // 12.5
    EXPECT_EQ(l.titleFontFor(QSize(135, 200)), 14); // 13.5
    EXPECT_EQ(l.titleFontFor(QSize(126, 200)), 13);
}

TEST(WindowLayout, LowerSplitterTradesCartAndJingleSizes)
{
    struct Case {
        const char *name;
        int footer, cart, jingle; // footer after the move; fonts before
        int cartAfter, jingleAfter;
    };
    const Case cases[] = {
        {"up by 20", 111, 12, 10, 11, 11},
        {"up by exactly 10", 101, 12, 10, 12, 10},
        {"up by 5", 96, 12, 12, 13, 11},
        {"down by 5", 86, 12, 12, 13, 11},
        {"unchanged", 91, 12, 12, 12, 12},
        {"up by 20 at the limits", 111, 10, 15, 10, 15},
        {"down at the limits", 80, 14, 10, 14, 10},
    };
    for (const Case &c : cases) {
        qv::WindowLayout l = designed();
        int cart = c.cart, jingle = c.jingle;
        l.hSplitterMoved(c.footer, cart, jingle);
        EXPECT_EQ(cart, c.cartAfter) << c.name;
        EXPECT_EQ(jingle, c.jingleAfter) << c.name;
        EXPECT_EQ(l.altura_C_Panel_Rodape, c.footer) << c.name;
    }
}

TEST(WindowLayout, AResizeAfterASplitterMoveRestoresTheShare)
{
    qv::WindowLayout l = designed();
    ASSERT_FALSE(l.leftWidthFor(QSize(1280, 668)).has_value()) << "same size: no pass";
    // The operator widens the left panel: fonts follow, the share does not.
    const auto fonts = l.vSplitterMoved(QSize(900, 600));
    ASSERT_TRUE(fonts.has_value());
    EXPECT_EQ(fonts->title, 14); // 16.9 by width, 14 by height
    EXPECT_FALSE(l.vSplitterMoved(QSize(745, 600)).has_value()) << "back at the design size";
    // The window grows: the left panel gets its earlier share, 745 / 1280 of the width.
    EXPECT_EQ(l.leftWidthFor(QSize(1600, 800)), 931);
    l.storePass(QSize(1600, 800), QSize(931, 732), 91);
    EXPECT_DOUBLE_EQ(l.largurap1, 931.0 / 1600);
    EXPECT_DOUBLE_EQ(l.alturap1, 800.0 / 732);
    // On a small window the panel stops at its minimum: the share stays for the next resize.
    l.storePass(QSize(900, 600), QSize(600, 532), 91, true);
    EXPECT_DOUBLE_EQ(l.largurap1, 931.0 / 1600);
}

TEST(WindowLayout, FirstRunWindowFollowsTheWorkArea)
{
    struct Case {
        const char *name;
        int screenHeight;
        QSize workArea, expected;
    };
    const Case cases[] = {
        {"720-line screen: the design as it is", 720, {1280, 680}, {1280, 668}},
        {"1080p with a 40-line panel", 1080, {1920, 1040}, {1920, 1040}}, // 1993 wide, held to the screen
        {"1366 x 768 laptop", 768, {1366, 728}, {1366, 728}},
        {"4:3 screen 1024 x 768", 768, {1024, 740}, {1024, 740}},
        {"tall portrait screen", 1920, {1080, 1880}, {1080, 1880}},
        {"work area of the design height", 900, {1600, 668}, {1280, 668}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qv::initialWindowSize(c.screenHeight, c.workArea), c.expected) << c.name;
}

} // namespace
