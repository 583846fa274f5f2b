// The main window's proportions on real widgets: fonts follow the left panel, a moved
// splitter does not change the share of the width a resize gives back.
#include "carts/cart_wall_view.h"
#include "jingles/jingle_pad_view.h"
#include "players/player_view.h"
#include "support/main_form_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSplitter>
#include <gtest/gtest.h>

namespace {

class MainLayout : public qv::test::MainFormFixture {
protected:
    void SetUp() override { start("[Config]\npri_vez=0\n[Size]\nwidth=1280\nheight=668\nwidth_P1L=745\njinglesize=12\n"); }
    void resizeTo(int w, int h)
    {
        form->resize(w, h);
        QApplication::processEvents();
    }
    QWidget *left() const { return form->findChild<QWidget *>("B_Panel_Esquerdo"); }
};

TEST_F(MainLayout, TwiceTheDesignSizeDoublesTheTitle)
{
    resizeTo(1280, 668);
    const int design = form->playerView(1)->titleFontSize();
    resizeTo(2560, 1336);
    ASSERT_NEAR(left()->width(), 1490, 2);
    const int doubled = form->playerView(1)->titleFontSize();
    EXPECT_EQ(doubled, 2 * design);
    EXPECT_EQ(form->playerView(2)->titleFontSize(), doubled);
    EXPECT_EQ(form->cartWallView()->cartFontSize(), doubled - 2);
    // The jingles keep the size the operator chose with Font + / Font -.
    ASSERT_GT(form->cfg.jinglesize, 0);
    EXPECT_EQ(form->jinglePad()->buttonFontSize(), form->cfg.jinglesize);
    // Back to the design size: back to the design fonts.
    resizeTo(1280, 668);
    EXPECT_EQ(form->playerView(1)->titleFontSize(), design);
}

TEST_F(MainLayout, AResizeAfterASplitterMoveGivesTheLeftPanelItsShareBack)
{
    resizeTo(1400, 700);
    const double share = double(left()->width()) / form->width();
    auto *splitter = form->findChild<QSplitter *>("BC_VSplitter");
    const QList<int> sizes = splitter->sizes();
    splitter->setSizes({sizes[0] + 150, sizes[1] - 150});
    form->BC_VSplitterMoved();
    EXPECT_GT(left()->width(), int(share * form->width()) + 100);
    resizeTo(1500, 760);
    EXPECT_NEAR(left()->width(), share * 1500, 2);
}

// A drag of the lower splitter is judged once, by how far it went in all: a drag up made
// of small mouse steps is one long drag, not many short ones.
TEST_F(MainLayout, TheLowerSplitterTradesFontsByTheWholeDrag)
{
    resizeTo(1280, 668);
    auto *splitter = form->findChild<QSplitter *>("BC_HSplitter");
    ASSERT_NE(splitter, nullptr);
    QWidget *handle = splitter->handle(1);
    QWidget *footer = form->findChild<QWidget *>("C_Panel_Rodape");
    auto send = [handle](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(handle->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    // Up by `pixels`, two at a time, as a hand moves a mouse.
    auto dragUp = [&](int pixels) {
        QPoint at = handle->mapToGlobal(handle->rect().center());
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        for (int moved = 0; moved < pixels;) {
            const int step = std::min(2, pixels - moved);
            moved += step;
            at.ry() -= step;
            send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    };

    struct Case {
        int up;
        int cartChange, jingleChange;
    };
    const Case cases[] = {
        {20, -1, +1}, // a footer grown by more than 10: smaller carts, larger jingles
        {10, 0, 0},   // by exactly 10: no change
        {5, +1, -1},  // by less: larger carts, smaller jingles
    };
    for (const Case &c : cases) {
        const int height = footer->height();
        const int cart = form->cartWallView()->cartFontSize();
        const int jingle = form->jinglePad()->buttonFontSize();
        dragUp(c.up);
        ASSERT_EQ(footer->height(), height + c.up) << c.up;
        EXPECT_EQ(form->cartWallView()->cartFontSize(), cart + c.cartChange) << c.up;
        EXPECT_EQ(form->jinglePad()->buttonFontSize(), jingle + c.jingleChange) << c.up;
    }
}

} // namespace
