// The "Expand form" panel: each button stretches the window to one edge of the work area.
#include "windows/expand_panel.h"

#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// With a work area starting at y=30 and a window spanning x 300..1299 and y 200..799, each edge
// moves to the work area's edge while the opposite corner stays. For example, Bottom goes to 30 +
// 1050 - 1 = 1079 and Right goes to 1919.
TEST(ExpandPanel, EachEdgeKeepsTheOppositeOne)
{
    const QRect work(0, 30, 1920, 1050); // a panel along the top of the screen
    const QRect window(300, 200, 1000, 600);
    struct Case {
        qv::ExpandEdge edge;
        QRect expected;
    };
    const Case cases[] = {
        {qv::ExpandEdge::Top, QRect(QPoint(300, 30), window.bottomRight())},
        {qv::ExpandEdge::Bottom, QRect(window.topLeft(), QPoint(1299, 1079))},
        {qv::ExpandEdge::Left, QRect(QPoint(0, 200), window.bottomRight())},
        {qv::ExpandEdge::Right, QRect(window.topLeft(), QPoint(1919, 799))},
    };
    // The edge's integer value is printed on failure so the failing case can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(qv::expandedTo(window, work, c.edge), c.expected) << int(c.edge);
}

TEST(ExpandPanel, ButtonsStretchTheTargetAndCloseHandsBack)
{
    QWidget target;
    target.setGeometry(100, 100, 300, 200);
    target.show();
    qv::TForm_ajuste panel;
    int closed = 0;
    panel.onClosed = [&] { ++closed; };
    panel.showFor(&target);
    EXPECT_TRUE(panel.isVisible());
    const QRect work = target.screen()->availableGeometry();
    // Read before the click, so the test can prove that stretching left leaves the right edge
    // where it was.
    const int right = target.frameGeometry().right();
    panel.bt_ajusta_aesquerda->click();
    EXPECT_EQ(target.frameGeometry().left(), work.left());
    EXPECT_EQ(target.frameGeometry().right(), right) << "the right edge stays";
    panel.bt_ajusta_embaixo->click();
    EXPECT_EQ(target.frameGeometry().bottom(), work.bottom());
    // A two-pixel tolerance absorbs rounding when halving odd sizes.
    EXPECT_LE((panel.geometry().center() - target.frameGeometry().center()).manhattanLength(), 2)
        << "the panel centres itself again";
    panel.bt_close->click();
    EXPECT_FALSE(panel.isVisible());
    // onClosed must fire exactly once for one close click.
    EXPECT_EQ(closed, 1);
}

} // namespace
