/*
 * Tests a panel that has its own grid layout and, with ColorGradient on, fills itself in two
 * halves along ColorGradientDirection. The first half runs from Color1_Start to Color2_Center and
 * the second from Color3_Center to Color4_End. With the gradient off it paints the plain palette
 * background whatever the colours. Each panel is rendered with grab(), and single rows or columns
 * are read back to find where the halves meet and how the shade runs inside each. The last test
 * counts paint events to check that the setters repaint only when a value really changes.
 */
#include "controls/gradient_grid_panel.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QGridLayout>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using qv::TOrv_GridPanelGradiente;

// Red in the low byte and blue in the high byte, as BgrColor lays them out.
constexpr qv::BgrColor kRed = 0x0000FF;
constexpr qv::BgrColor kBlue = 0xFF0000;

// grab() renders the widget into a pixmap whether or not it is shown.
QImage render(TOrv_GridPanelGradiente &panel) { return panel.grab().toImage(); }

TEST(GradientGridPanel, CreatedWithSilverGreyGreySilverAndNoGradient)
{
    TOrv_GridPanelGradiente panel;
    // 12632256 is 0xC0C0C0 and 8421504 is 0x808080; all three bytes are equal, so the order of red
    // and blue does not matter.
    EXPECT_EQ(panel.Color1_Start(), 12632256);
    EXPECT_EQ(panel.Color2_Center(), 8421504);
    EXPECT_EQ(panel.Color3_Center(), 8421504);
    EXPECT_EQ(panel.Color4_End(), 12632256);
    EXPECT_FALSE(panel.ColorGradient());
    EXPECT_EQ(panel.ColorGradientDirection(), Qt::Vertical);
    // Children are laid out by the panel's own grid.
    auto *label = new QLabel(QStringLiteral("x"));
    // The panel's grid becomes the label's parent, so the panel owns and deletes it.
    panel.grid()->addWidget(label, 1, 2);
    EXPECT_EQ(label->parentWidget(), &panel);
}

TEST(GradientGridPanel, WithoutTheGradientItLooksPlainWhateverTheColours)
{
    TOrv_GridPanelGradiente plain;
    TOrv_GridPanelGradiente coloured;
    for (TOrv_GridPanelGradiente *p : {&plain, &coloured})
        p->resize(30, 21);
    coloured.setColor1_Start(kRed);
    coloured.setColor2_Center(0x00FF00);
    coloured.setColor3_Center(kBlue);
    coloured.setColor4_End(0x00FFFF);
    coloured.setColorGradientDirection(Qt::Horizontal);

    const QImage image = render(coloured);
    // The two images are the same, so colours and direction are ignored while the gradient is off.
    EXPECT_EQ(image, render(plain));
    const QColor background = plain.palette().color(plain.backgroundRole());
    for (const QPoint p : {QPoint(0, 0), QPoint(29, 20), QPoint(15, 10)})
        EXPECT_EQ(image.pixelColor(p), background) << p.x() << "," << p.y();

    // The same panel with the gradient on starts from red at its left edge.
    coloured.setColorGradient(true);
    // The first half starts at the left edge, from Color1_Start.
    const QColor left = render(coloured).pixelColor(0, 10);
    EXPECT_GT(left.red(), 230);
    EXPECT_LT(left.green(), 20);
}

// With each half in one solid colour, the rows (or columns) of each colour show where
// the panel was halved.
TEST(GradientGridPanel, HalvesByIntegerDivisionSoAnOddFirstHalfIsOnePixelShorter)
{
    struct Case {
        Qt::Orientation direction;
        QSize size;
        int firstHalf, secondHalf;
    };
    // The first half has length/2 lines by integer division. For 41 that gives 20 and 21, and a
    // 1-pixel panel has an empty first half.
    const Case cases[] = {
        {Qt::Vertical, {30, 41}, 20, 21},
        {Qt::Vertical, {30, 40}, 20, 20},
        {Qt::Vertical, {30, 1}, 0, 1},
        {Qt::Horizontal, {41, 12}, 20, 21},
        {Qt::Horizontal, {64, 12}, 32, 32},
    };
    for (const Case &c : cases) {
        const std::string what = (c.direction == Qt::Vertical ? "vertical " : "horizontal ")
                                 + std::to_string(c.size.width()) + "x" + std::to_string(c.size.height());
        TOrv_GridPanelGradiente panel;
        panel.resize(c.size);
        panel.setColor1_Start(kRed);
        panel.setColor2_Center(kRed);
        panel.setColor3_Center(kBlue);
        panel.setColor4_End(kBlue);
        panel.setColorGradientDirection(c.direction);
        panel.setColorGradient(true);
        const QImage image = render(panel);
        ASSERT_EQ(image.size(), c.size) << what;
        // lines counts along the gradient direction and across counts the other way.
        const int lines = c.direction == Qt::Vertical ? c.size.height() : c.size.width();
        const int across = c.direction == Qt::Vertical ? c.size.width() : c.size.height();
        int red = 0, blue = 0;
        for (int i = 0; i < lines; ++i) {
            const QColor first = c.direction == Qt::Vertical ? image.pixelColor(0, i) : image.pixelColor(i, 0);
            const QColor last = c.direction == Qt::Vertical ? image.pixelColor(across - 1, i)
                                                            : image.pixelColor(i, across - 1);
            // A line's first and last pixels match, so each line is one colour.
            EXPECT_EQ(first, last) << what << " line " << i << " is not one colour";
            // kRed and kBlue appear here as Qt::red and Qt::blue after conversion.
            red += first == QColor(Qt::red);
            blue += first == QColor(Qt::blue);
            // Every red line comes before every blue one.
            if (first == QColor(Qt::red)) {
                EXPECT_EQ(blue, 0) << what << " line " << i;
            }
        }
        EXPECT_EQ(red, c.firstHalf) << what;
        EXPECT_EQ(blue, c.secondHalf) << what;
    }
}

// Lightness of the first pixel of each row (vertical) or column (horizontal).
std::vector<int> profile(const QImage &image, Qt::Orientation direction)
{
    // For black, white and grey ramps the channels are equal, so the green channel follows the
    // shade.
    std::vector<int> v;
    const int n = direction == Qt::Vertical ? image.height() : image.width();
    for (int i = 0; i < n; ++i)
        v.push_back((direction == Qt::Vertical ? image.pixelColor(0, i) : image.pixelColor(i, 0)).green());
    return v;
}

TEST(GradientGridPanel, EachHalfRunsFromItsStartColourToItsEndColour)
{
    for (const Qt::Orientation direction : {Qt::Vertical, Qt::Horizontal}) {
        TOrv_GridPanelGradiente panel;
        panel.resize(direction == Qt::Vertical ? QSize(10, 81) : QSize(81, 10));
        panel.setColor1_Start(qv::clBlack);
        panel.setColor2_Center(qv::clWhite);
        panel.setColor3_Center(qv::clWhite);
        panel.setColor4_End(qv::clBlack);
        panel.setColorGradientDirection(direction);
        panel.setColorGradient(true);
        const std::vector<int> v = profile(render(panel), direction);
        // The 81 lines split into 40 (0..39) and 41 (40..80).
        ASSERT_EQ(v.size(), 81u);
        // First half: 40 lines rising from black to nearly white; second: 41 falling.
        EXPECT_LE(v.front(), 8);
        // The last line of the first half comes close to white without reaching it, while the
        // second half starts at white.
        EXPECT_GE(v[39], 240);
        EXPECT_GE(v[40], 247);
        EXPECT_LE(v.back(), 8);
        // The shade never falls in the first half and never rises in the second.
        for (int i = 1; i < 40; ++i)
            EXPECT_GE(v[i], v[i - 1]) << i;
        for (int i = 41; i < 81; ++i)
            EXPECT_LE(v[i], v[i - 1]) << i;
    }
}

TEST(GradientGridPanel, EqualCentreColoursJoinWithoutASeam)
{
    for (const Qt::Orientation direction : {Qt::Vertical, Qt::Horizontal}) {
        for (const int length : {41, 64}) {
            TOrv_GridPanelGradiente panel; // silver, grey, grey, silver
            panel.resize(direction == Qt::Vertical ? QSize(12, length) : QSize(length, 12));
            panel.setColorGradientDirection(direction);
            panel.setColorGradient(true);
            const std::vector<int> v = profile(render(panel), direction);
            // middle is the first line of the second half: 20 for 41 and 32 for 64.
            const int middle = length / 2;
            int largestStep = 0;
            // The largest step between neighbouring lines is taken from inside the halves only,
            // leaving out the join.
            for (int i = 1; i < length; ++i)
                if (i != middle)
                    largestStep = std::max(largestStep, std::abs(v[i] - v[i - 1]));
            // Across the join the colour changes no more than from one line to the next
            // inside a half, and both sides are near the grey centre colour.
            EXPECT_LE(std::abs(v[middle] - v[middle - 1]), largestStep) << length;
            EXPECT_LE(std::abs(v[middle - 1] - 128), largestStep) << length;
            EXPECT_LE(std::abs(v[middle] - 128), largestStep) << length;
            // Both ends stay near the silver start and end colour of 192.
            EXPECT_GE(v.front(), 189) << length;
            EXPECT_GE(v.back(), 186) << length;
        }
    }
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    // Counts paint events and returns false, so painting still happens.
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

TEST(GradientGridPanel, SettingAPropertyRepaintsOnlyWhenTheValueChanges)
{
    struct Case {
        const char *what;
        std::function<void(TOrv_GridPanelGradiente &)> same, other;
    };
    // "same" sets each property to its current value and "other" sets a different one; the panel
    // starts with ColorGradient off and a vertical direction.
    const Case cases[] = {
        {"Color1_Start", [](auto &p) { p.setColor1_Start(p.Color1_Start()); }, [](auto &p) { p.setColor1_Start(kRed); }},
        {"Color2_Center", [](auto &p) { p.setColor2_Center(p.Color2_Center()); }, [](auto &p) { p.setColor2_Center(kRed); }},
        {"Color3_Center", [](auto &p) { p.setColor3_Center(p.Color3_Center()); }, [](auto &p) { p.setColor3_Center(kRed); }},
        {"Color4_End", [](auto &p) { p.setColor4_End(p.Color4_End()); }, [](auto &p) { p.setColor4_End(kRed); }},
        {"ColorGradient", [](auto &p) { p.setColorGradient(false); }, [](auto &p) { p.setColorGradient(true); }},
        {"ColorGradientDirection", [](auto &p) { p.setColorGradientDirection(Qt::Vertical); },
         [](auto &p) { p.setColorGradientDirection(Qt::Horizontal); }},
    };
    for (const Case &c : cases) {
        TOrv_GridPanelGradiente panel;
        panel.resize(40, 30);
        PaintCounter counter;
        panel.installEventFilter(&counter);
        panel.show();
        // Waiting for the window to be exposed lets the first paint happen before counting starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QApplication::processEvents();
        ASSERT_GE(counter.paints, 1) << c.what << ": a shown panel is painted";

        // Reset after the first paint. processEvents then delivers any update the setter asked
        // for.
        counter.paints = 0;
        c.same(panel);
        QApplication::processEvents();
        EXPECT_EQ(counter.paints, 0) << c.what << " set to its own value";

        c.other(panel);
        QApplication::processEvents();
        // At least one paint, since a change may lead to more than one.
        EXPECT_GE(counter.paints, 1) << c.what << " changed";
    }
}

} // namespace
