/*
 * Tests the colour button in two layers. planColourButtonPaint maps a ColourButtonState to
 * optional default, pressed, bevel and focus-mark shapes plus the fill and caption rectangles. The
 * ColourButton widget itself is also checked: its hover colour swaps through sent enter and leave
 * events, and its drawn pixels through grab().
 */
#include "controls/colour_button.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using qv::ColourButtonState;
using qv::planColourButtonPaint;

TEST(ColourButtonLook, FrameFocusAndPressedPlacement)
{
    const QRect r(0, 0, 100, 30);
    struct Case {
        const char *what;
        ColourButtonState s;
        bool defaultFrame, pressedFrame, bevel, focusMark;
        QRect fill;
    };
    // On 100x30, a raised button's fill sits 2 pixels in (2,2,96,26) and 3 pixels in with a
    // default frame (3,3,94,24). A flat button fills the whole rectangle unless pressed.
    const Case cases[] = {
        {"flat", {r, true}, false, false, false, false, r},
        {"flat, default and focused", {r, true, false, false, true, true}, false, false, false, false, r},
        {"flat, pressed", {r, true, true}, false, true, false, false, QRect(2, 2, 98, 28)},
        {"raised", {r, false}, false, false, true, false, QRect(2, 2, 96, 26)},
        {"raised, focused", {r, false, false, false, true}, true, false, true, false, QRect(3, 3, 94, 24)},
        {"raised, default and focused", {r, false, false, false, true, true}, true, false, true, true, QRect(3, 3, 94, 24)},
        {"raised, default, pressed", {r, false, true, false, false, true}, true, true, false, false, QRect(3, 3, 96, 26)},
    };
    for (const Case &c : cases) {
        const qv::ColourButtonPaintPlan p = planColourButtonPaint(c.s);
        EXPECT_EQ(p.defaultFrame.has_value(), c.defaultFrame) << c.what;
        EXPECT_EQ(p.pressedFrame.has_value(), c.pressedFrame) << c.what;
        EXPECT_EQ(p.bevel.has_value(), c.bevel) << c.what;
        EXPECT_EQ(p.focusMark.has_value(), c.focusMark) << c.what;
        EXPECT_EQ(p.fill, c.fill) << c.what;
        // In every case the caption box is the same rectangle as the fill.
        EXPECT_EQ(p.caption, c.fill) << c.what;
    }
    // Pressed, the caption's box moves one pixel right and down from where it would be.
    const QRect released = planColourButtonPaint({r, true, false}).caption;
    const QRect pressed = planColourButtonPaint({r, true, true}).caption;
    // Pressed flat, the top-left moves to 2,2 while the far edge stays at 99,29. QRect::center
    // rounds down, so the centre goes from (49,14) to (50,15).
    EXPECT_EQ(pressed.center() - released.center(), QPoint(1, 1));
    // The focus mark sits one pixel inside the 3-pixel fill, at 4 pixels in on each side.
    EXPECT_EQ(planColourButtonPaint({r, false, false, false, true, true}).focusMark, QRect(4, 4, 92, 22));
    // Only the fourth state field decides whether the caption is embossed.
    EXPECT_TRUE(planColourButtonPaint({r, true, false, true}).embossed);
    EXPECT_FALSE(planColourButtonPaint({r, true, false, false}).embossed);
}

TEST(ColourButton, DefaultsHoverColoursAndTheirReturn)
{
    qv::ColourButton b(QStringLiteral("OK"));
    EXPECT_TRUE(b.flat());
    // A new button is flat, with face and hover set to clBtnFace and both font colours black.
    EXPECT_EQ(b.color(), qv::clBtnFace);
    EXPECT_EQ(b.colorHover(), qv::clBtnFace);
    EXPECT_EQ(b.colorFont(), qv::clBlack);
    EXPECT_EQ(b.colorFontHover(), qv::clBlack);

    b.setColor(0x808000);
    b.setColorHover(12039936);
    b.setColorFont(qv::clWhite);
    b.setColorFontHover(qv::clBlack);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&b, &enter);
    // While the pointer is inside, color() and colorFont() report the hover values, so the getters
    // follow what is being drawn.
    EXPECT_EQ(b.color(), 12039936);
    EXPECT_EQ(b.colorFont(), qv::clBlack);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    // Leaving puts back the colours set before the hover.
    EXPECT_EQ(b.color(), 0x808000);
    EXPECT_EQ(b.colorFont(), qv::clWhite);
}

TEST(ColourButton, AFlatButtonIsItsColourToTheEdgeAndItsCaptionInTheMiddle)
{
    qv::ColourButton b(QStringLiteral("OK"));
    b.resize(100, 30);
    b.setColor(0x000080); // maroon
    b.setColorFont(qv::clWhite);
    // Default and focus are set to show that a flat button draws neither a frame nor a focus mark.
    b.setDefault(true);
    b.setFocus();
    const QImage img = b.grab().toImage();
    const QColor maroon(128, 0, 0);
    // The corners, and points 4 pixels in where a raised button's focus mark would lie, are all
    // plain fill colour.
    for (const QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 29), QPoint(99, 29), QPoint(4, 4), QPoint(95, 25)})
        EXPECT_EQ(img.pixelColor(p), maroon) << p.x() << "," << p.y();
    int white = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).lightness() > 200) {
                ++white;
                // Any light pixel must belong to the caption, which stays inside a central 40x20
                // box.
                EXPECT_TRUE(QRect(30, 5, 40, 20).contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(white, 10);

    // Raised, the same button has a frame at its edge.
    b.setFlat(false);
    const QImage raised = b.grab().toImage();
    // Raised, the corner is frame colour, while 3 pixels down inside the frame the fill colour
    // shows again.
    EXPECT_NE(raised.pixelColor(0, 0), maroon);
    EXPECT_EQ(raised.pixelColor(50, 3), maroon);
}

TEST(ColourButton, ADisabledCaptionIsEmbossedInsteadOfItsColour)
{
    qv::ColourButton b(QStringLiteral("Cancel"));
    b.resize(100, 30);
    b.setColor(0x000080);
    b.setColorFont(0x00FF00); // lime, easy to find
    auto limePixels = [&b] {
        const QImage img = b.grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y).green() > 150 && img.pixelColor(x, y).red() < 100; // text is smoothed
        return n;
    };
    EXPECT_GT(limePixels(), 10);
    b.setEnabled(false);
    EXPECT_EQ(limePixels(), 0);
}

} // namespace
