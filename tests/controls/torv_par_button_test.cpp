/*
 * Exercises the cart button as the wall sets it up, rendering it offscreen with grab() and reading
 * its pixels. A flat button in the wall style paints as one plain block until the mouse enters,
 * when a raised frame appears; pressing draws a sunken frame. Its color() is rewritten while
 * painting: under focus it takes the hot colour, though red stays red, and out of focus it takes
 * the flat border colour, so several tests paint once before reading it. Other tests check that a
 * double click counts twice, that a long caption wraps inside the planned text rectangle, and that
 * the wall's states all look different.
 */
#include "controls/cart_button_look.h"
#include "controls/torv_par_button.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace qv {
namespace {

// A BgrColor written as a plain integer; toQColor turns it into the QColor that the pixel checks
// compare against.
constexpr BgrColor kGrey = 15461355;

// Configured as the wall configures its 24 buttons.
void wallStyle(TorvParButton &b)
{
    b.setColor(kGrey);
    // A flat border in the fill colour makes a resting flat button one even block, which
    // FlatButtonShowsItsFrameOnlyWithTheMouseOver checks pixel by pixel.
    b.setFlatBorderColor(kGrey);
    b.setHotColor(clLime);
    b.setFlat(true);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    b.setFont(f);
    b.setFontColor(clNavy);
}

QImage shot(TorvParButton &b)
{
    // Converting to RGB32 gives every shot the same format, so whole images compare with == and
    // pixel() matches qRgb values.
    return b.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void sendEnter(TorvParButton &b)
{
    // Local, scene and global positions are all (10, 10); sending it straight to the button is
    // enough for isHot() to turn true.
    QEnterEvent e(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&b, &e);
}

void sendMouse(TorvParButton &b, QEvent::Type type)
{
    const QPointF at(20, 20);
    // A release reports no button still held, while press and double-click report the left button
    // held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, b.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&b, &e);
}

TEST(TorvParButton, ConstructedLikeAStandardCartButton)
{
    TorvParButton b;
    // These defaults differ from the wall's (yellow hot colour, white flat border, not flat),
    // which is why wallStyle sets each of them.
    EXPECT_EQ(b.size(), QSize(100, 50));
    EXPECT_EQ(b.hotColor(), clYellow);
    EXPECT_EQ(b.flatBorderColor(), clWhite);
    EXPECT_FALSE(b.flat());
    EXPECT_EQ(b.focusPolicy(), Qt::StrongFocus);
}

TEST(TorvParButton, FlatButtonShowsItsFrameOnlyWithTheMouseOver)
{
    TorvParButton b;
    wallStyle(b);
    const QColor grey = toQColor(kGrey);

    // No text is set, so any pixel that is not grey would belong to a frame or a caption.
    const QImage away = shot(b);
    for (int y = 0; y < away.height(); ++y)
        for (int x = 0; x < away.width(); ++x)
            ASSERT_EQ(away.pixelColor(x, y), grey) << x << "," << y << " no frame, no caption";

    sendEnter(b);
    ASSERT_TRUE(b.isHot());
    const QImage hot = shot(b);
    // The hot frame is raised: white on the top and left edges, the palette's window-frame colour
    // at the bottom, and the face left grey.
    EXPECT_EQ(hot.pixel(50, 0), qRgb(255, 255, 255)) << "raised: light top edge";
    EXPECT_EQ(hot.pixel(0, 25), qRgb(255, 255, 255)) << "raised: light left edge";
    EXPECT_EQ(hot.pixel(50, 49), toQColor(clWindowFrame, b.palette()).rgb()) << "dark bottom edge";
    EXPECT_EQ(hot.pixel(50, 25), grey.rgb());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    // Leaving gives back exactly the resting image.
    EXPECT_EQ(shot(b), away);
}

TEST(TorvParButton, PressedButtonShowsTheSunkenFrame)
{
    TorvParButton b;
    wallStyle(b);
    // Down without the mouse over still draws the sunken frame, which reverses the hot frame: dark
    // top edge, white bottom edge.
    b.setDown(true);
    const QImage down = shot(b);
    EXPECT_EQ(down.pixel(50, 0), toQColor(clWindowFrame, b.palette()).rgb());
    EXPECT_EQ(down.pixel(50, 49), qRgb(255, 255, 255));
}

TEST(TorvParButton, FocusTakesHotColourAndLeavesWithFlatBorderColour)
{
    TorvParButton b;
    wallStyle(b);
    // setButtonStyle(true) marks the button focused without a focus event; the colour changes only
    // when it paints, hence the shot() before color() is read.
    b.setButtonStyle(true);
    shot(b);
    EXPECT_EQ(b.color(), clLime);
    // Pixel (50, 44) is on the face near the bottom edge, so it shows the colour that painting
    // chose.
    EXPECT_EQ(shot(b).pixel(50, 44), qRgb(0, 255, 0));

    // On air: the wall sets red, and focus does not override it.
    b.setColor(clRed);
    shot(b);
    EXPECT_EQ(b.color(), clRed);

    b.setColor(kGrey);
    b.setButtonStyle(false);
    shot(b);
    EXPECT_EQ(b.color(), kGrey);

    // Focus events drive the same state.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&b, &in);
    EXPECT_TRUE(b.isFocusedButton());
    shot(b);
    EXPECT_EQ(b.color(), clLime);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&b, &out);
    shot(b);
    EXPECT_EQ(b.color(), kGrey);
}

TEST(TorvParButton, FlatBorderColourWaitsForTheNextPaint)
{
    TorvParButton b;
    wallStyle(b);
    b.setFocusPolicy(Qt::NoFocus); // the focus would paint the hot colour instead
    b.show();
    // Several rounds of events let the paints queued by show() run before counting starts.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_EQ(b.color(), kGrey);

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Counts paints and returns false, so the button still receives and handles each one.
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    b.installEventFilter(&counter);
    QApplication::processEvents();
    // Any paint queued until now has run, so counting starts from zero.
    counter.paints = 0;

    b.setFlatBorderColor(0x00A5FF);
    QApplication::processEvents();
    // setFlatBorderColor asks for no repaint, so color() keeps the old value until something
    // paints.
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(b.color(), kGrey);

    b.update();
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    // The paint that update() asks for is where color() takes the new flat border colour.
    EXPECT_EQ(b.color(), 0x00A5FF);
}

TEST(TorvParButton, DoubleClickGivesTwoClicks)
{
    TorvParButton b;
    int clicks = 0;
    QObject::connect(&b, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    sendMouse(b, QEvent::MouseButtonPress);
    sendMouse(b, QEvent::MouseButtonRelease);
    sendMouse(b, QEvent::MouseButtonDblClick);
    sendMouse(b, QEvent::MouseButtonRelease);
    // The double-click press counts as a press, so its release emits clicked a second time.
    EXPECT_EQ(clicks, 2);
}

TEST(TorvParButton, CaptionInkStaysInsideTheMargins)
{
    TorvParButton b;
    wallStyle(b);
    b.setColor(clWhite);
    b.setFlatBorderColor(clWhite);
    b.setFontColor(clBlack);
    b.setText("Crosby, Stills, Nash && Young - Suite: Judy Blue Eyes (Live at Woodstock 1969)");
    // The text rectangle planned for a flat 100x50 button, the size the button gets when it is
    // constructed.
    const QRect text = planCartButtonPaint({.width = 100, .height = 50, .flat = true}).textRect;

    const QImage img = shot(b);
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white)) {
                ++ink;
                // With a white face and border only the black caption is not white, and each of
                // its pixels must lie inside the planned rectangle.
                ASSERT_TRUE(text.contains(x, y)) << "ink at " << x << "," << y;
            }
    EXPECT_GT(ink, 100) << "the caption was drawn";
    // Several lines: ink near the top and near the bottom of the text area.
    auto rowHasInk = [&](int y) {
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white))
                return true;
        return false;
    };
    bool top = false, bottom = false;
    // The caption is far longer than one line, so ink in the first 12 rows and in the last 15 rows
    // (bottom() - 14 to bottom()) shows it wrapped over the whole area.
    for (int y = text.top(); y < text.top() + 12; ++y)
        top |= rowHasInk(y);
    for (int y = text.bottom() - 14; y <= text.bottom(); ++y)
        bottom |= rowHasInk(y);
    EXPECT_TRUE(top && bottom);
}

// Draws the wall's states side by side; with QV_RENDER_DIR set the sheet is
// saved there for a person to look at.
TEST(TorvParButton, RendersEveryStateDistinctly)
{
    struct State {
        const char *caption;
        BgrColor color;
        bool hot, down, focused;
    } states[] = {
        {"Vinheta Abertura", kGrey, false, false, false},
        {"Hot (mouse over)", kGrey, true, false, false},
        {"Pressed", kGrey, true, true, false},
        {"Focused-Lime", kGrey, true, false, true},
        {"On air & focused", clRed, true, false, true},
        {"Loaded", clYellow, false, false, false},
        {"Crosby, Stills, Nash && Young - Suite: Judy Blue Eyes", kGrey, false, false, false},
        {"<NOK> /music/R&&B/gone.mp3", kGrey, false, false, false},
    };
    // A 4 by 2 grid of 110 by 60 cells; state i is drawn 5 pixels into column i % 4, row i / 4.
    QImage sheet(4 * 110, 2 * 60, QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter p(&sheet);
    std::vector<QImage> images;
    for (size_t i = 0; i < std::size(states); ++i) {
        const State &s = states[i];
        TorvParButton b;
        wallStyle(b);
        b.setText(s.caption);
        b.setColor(s.color);
        // Painting gives an unfocused button its flat border colour, as
        // FlatBorderColourWaitsForTheNextPaint shows, so without this the loaded cart would turn
        // grey.
        if (s.color == clYellow)
            b.setFlatBorderColor(clYellow); // the wall keeps a loaded cart yellow
        if (s.hot)
            sendEnter(b);
        b.setDown(s.down);
        b.setButtonStyle(s.focused);
        images.push_back(shot(b));
        p.drawImage(QPoint(5 + int(i % 4) * 110, 5 + int(i / 4) * 60), images.back());
    }
    p.end();
    // Each state is compared only with the one before it in the table, so the table order decides
    // which pairs must differ.
    for (size_t i = 1; i < images.size(); ++i)
        EXPECT_NE(images[i], images[i - 1]) << i;
    EXPECT_EQ(images[4].pixel(50, 44), qRgb(255, 0, 0)) << "on air stays red under focus";
    EXPECT_EQ(images[3].pixel(50, 44), qRgb(0, 255, 0)) << "focus lights up lime";
    // Index 5 is the loaded cart, yellow at the same pixel.
    EXPECT_EQ(images[5].pixel(50, 44), qRgb(255, 255, 0));

    // The sheet is saved only when the variable is set and not empty; the assertions above run
    // either way.
    const QString dir = qEnvironmentVariable("QV_RENDER_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(sheet.save(QDir(dir).filePath("torv_par_button_states.png")));
    }
}

} // namespace
} // namespace qv
