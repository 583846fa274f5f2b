/*
 * Tests the cart button's paint planning without drawing anything. followUpColor picks the face
 * colour from focus. planCartButtonPaint turns a CartButtonState into frame roles, fill and
 * caption flags, and a text rectangle. captionDisplayText and layoutCaption prepare the caption
 * for that rectangle. The layout test takes its rectangle from planCartButtonPaint, so the two
 * stages are checked together.
 */
#include "controls/cart_button_look.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FollowUpColor, FocusTakesHotColourButNeverOverRedOrYellow)
{
    // grey is 235,235,235 once converted; blue has only its high byte set.
    constexpr BgrColor grey = 15461355, blue = 0xFF0000;
    // Focused, any colour except red or yellow becomes the hot colour. Unfocused, every colour
    // goes back to the normal one, red and yellow included.
    struct {
        bool focused;
        BgrColor color, expected;
    } cases[] = {
        {true, grey, clLime},  {true, blue, clLime},      {true, clRed, clRed},
        {true, clYellow, clYellow}, {false, clLime, grey}, {false, clRed, grey},
        {false, clYellow, grey}, {false, grey, grey},
    };
    for (const auto &c : cases)
        EXPECT_EQ(followUpColor(c.color, clLime, grey, c.focused), c.expected)
            << c.focused << " " << c.color;
    // Settles: a second paint changes nothing.
    for (bool focused : {true, false})
        for (BgrColor start : {grey, clRed, clYellow, blue}) {
            // Running followUpColor on its own result must give the same value, so repeated paints
            // never make the colour flicker.
            const BgrColor once = followUpColor(start, clYellow, grey, focused);
            EXPECT_EQ(followUpColor(once, clYellow, grey, focused), once);
        }
}

TEST(CartButtonPlan, FrameFollowsFlatHotAndDown)
{
    // Collects the frame lines' roles in drawing order, so plans compare as sequences.
    auto roles = [](const CartButtonPaintPlan &p) {
        std::vector<FrameRole> r;
        for (const auto &l : p.frame)
            r.push_back(l.role);
        return r;
    };
    using R = FrameRole;
    const std::vector<R> raised{R::WindowFrame, R::White, R::BtnShadow};
    const std::vector<R> sunken{R::BtnShadow, R::White, R::WindowFrame, R::BtnShadow};

    // Only a flat button at rest gets the single flat border. Hot, designing or non-flat buttons
    // get the raised frame, and a down button gets the sunken one even when flat.
    EXPECT_EQ(roles(planCartButtonPaint({.flat = true})), std::vector<R>{R::FlatBorder});
    EXPECT_EQ(roles(planCartButtonPaint({.flat = true, .hot = true})), raised);
    EXPECT_EQ(roles(planCartButtonPaint({.flat = false})), raised);
    EXPECT_EQ(roles(planCartButtonPaint({.flat = true, .down = true})), sunken);
    EXPECT_EQ(roles(planCartButtonPaint({.flat = true, .designing = true})), raised);

    // A focus-only repaint plans no fill, no caption and no frame.
    const CartButtonPaintPlan focusOnly = planCartButtonPaint({.focusOnly = true});
    EXPECT_FALSE(focusOnly.fill);
    EXPECT_FALSE(focusOnly.drawCaption);
    EXPECT_TRUE(focusOnly.frame.empty());
}

TEST(CartButtonPlan, TextMarginsAreATwentiethAndMoveWhenDown)
{
    struct {
        CartButtonState s;
        QRect text;
    } cases[] = {
        // Flat away: frame rect 0..99 x 0..49, margins 5 and 2.
        {{.width = 100, .height = 50, .flat = true}, QRect(5, 2, 89, 45)},
        // 3-D frame takes one more pixel.
        {{.width = 100, .height = 50, .flat = true, .hot = true}, QRect(6, 3, 87, 43)},
        // Pressed: the caption shifts 2 pixels right and down.
        {{.width = 100, .height = 50, .down = true}, QRect(8, 5, 85, 41)},
        {{.width = 200, .height = 80, .flat = true}, QRect(10, 4, 179, 71)},
    };
    // Margins are width/20 and height/20 in integer division. For 100x50 that gives 5 and 2, so
    // the width is 99-5-5 = 89 and the height is 49-2-2 = 45. The 3-D frame adds 1 on each side,
    // giving 6,3,87,43. Down moves the top-left by 2 but keeps the far edges, giving 8,5,85,41.
    for (const auto &c : cases)
        EXPECT_EQ(planCartButtonPaint(c.s).textRect, c.text);
}

TEST(CaptionText, DoubledAmpersandShowsOnce)
{
    EXPECT_EQ(captionDisplayText("Tom && Jerry"), "Tom & Jerry");
    EXPECT_EQ(captionDisplayText("<NOK> /m/R&&B/a.mp3"), "<NOK> /m/R&B/a.mp3");
    EXPECT_EQ(captionDisplayText("&File"), "File");
    // Each "&&" pair gives one "&" and a single "&" is dropped, so "a&&&&b&" becomes "a", "&",
    // "&", "b".
    EXPECT_EQ(captionDisplayText("a&&&&b&"), "a&&b");
}

TEST(CaptionLayout, WrapsAtWordsInsideTheTextRectangle)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    // This is the flat 100x50 button's text rectangle, QRect(5,2,89,45).
    const QRect rect = planCartButtonPaint({.width = 100, .height = 50, .flat = true}).textRect;

    const auto lines = layoutCaption("Suite Judy Blue Eyes-Crosby Stills Nash", font, rect);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().rect.top(), rect.top());
    QString joined;
    for (const auto &l : lines) {
        EXPECT_GE(l.rect.left(), rect.left());
        // The right limit is left+width, not rect.right(), because QRect::right() is left+width-1.
        // The 0.01 allows for fractional line widths.
        EXPECT_LE(l.rect.right(), rect.left() + rect.width() + 0.01) << l.text.toStdString();
        joined += l.text;
        // Breaks fall after a blank: every line but the last ends with one.
        if (&l != &lines.back()) {
            EXPECT_TRUE(l.text.endsWith(' ') || l.text.endsWith('-')) << l.text.toStdString();
        }
    }
    // Joined lines give back the caption exactly, so wrapping neither drops nor adds characters.
    EXPECT_EQ(joined, "Suite Judy Blue Eyes-Crosby Stills Nash");
}

TEST(CaptionLayout, OverlongWordIsBrokenRatherThanCut)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    const QRect rect(5, 2, 89, 45);
    // This single word is wider than 89 pixels, so it must be split over lines that each fit.
    const auto lines = layoutCaption("Jingle_Manha_Versao_Final_2024.mp3", font, rect);
    ASSERT_GE(lines.size(), 2u);
    for (const auto &l : lines)
        EXPECT_LE(l.rect.width(), rect.width() + 0.01);
    // Empty text, or a rectangle of zero width, gives no lines at all.
    EXPECT_TRUE(layoutCaption("", font, rect).empty());
    EXPECT_TRUE(layoutCaption("x", font, QRect(0, 0, 0, 10)).empty());
}

} // namespace
} // namespace qv
