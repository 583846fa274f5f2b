// The main window's proportions on real widgets: fonts follow the left panel, a moved
// splitter does not change the share of the width a resize gives back.
#include "carts/cart_wall_view.h"
#include "controls/cart_button_look.h"
#include "controls/torv_par_button.h"
#include "jingles/jingle_pad_view.h"
#include "players/player_view.h"
#include "support/main_form_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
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

// The switches are the on-air controls: a narrow window hides the page tools first, and
// the » button offers what it hides.
TEST_F(MainLayout, ANarrowWindowKeepsTheSwitchesAndOffersTheHiddenToolsOnMore)
{
    resizeTo(1024, 700);
    ASSERT_LE(form->width(), 1100);
    for (const char *name : {"CHK_MIX", "chk_fade", "chk_auto", "ck_stop_and_play", "bt_mic"}) {
        auto *w = form->findChild<QWidget *>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->isVisible()) << name;
        const QRect inWindow(w->mapTo(form.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(form->rect().contains(inWindow)) << name;
    }
    auto *tools = form->findChild<QToolBar *>("tb_wall_tools");
    ASSERT_NE(tools, nullptr);
    QStringList hidden;
    for (QAction *a : tools->actions())
        if (QWidget *w = tools->widgetForAction(a); w && !w->isVisibleTo(tools))
            hidden << w->objectName();
    ASSERT_FALSE(hidden.isEmpty()) << "every tool fits at 1024 px: the test shows nothing";

    auto *more = tools->findChild<QToolButton *>("qt_toolbar_ext_button");
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->isVisible());
    // The menu runs while the button is held; it is read, and its last entry chosen, from inside.
    QStringList offered;
    QString chosen;
    QTimer::singleShot(50, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions())
            offered << a->objectName();
        if (!menu->actions().isEmpty()) {
            chosen = menu->actions().last()->objectName();
            menu->actions().last()->trigger();
        }
        menu->close();
    });
    QSignalSpy clicked(form->findChild<QAbstractButton *>(hidden.last()), &QAbstractButton::clicked);
    more->showMenu(); // what a press on it, or a screen reader's "show menu", does
    QApplication::processEvents();
    EXPECT_EQ(offered, hidden);
    // An entry does what its button does: it clicks it.
    EXPECT_EQ(chosen, hidden.last());
    EXPECT_EQ(clicked.count(), 1);
}

// On a 1024 x 768 screen with a desktop panel and a window frame the whole window still
// fits: nothing inside asks for more.
TEST_F(MainLayout, TheWindowCanShrinkToASmallScreensWorkArea)
{
    const QSize least = form->minimumSizeHint().expandedTo(form->minimumSize());
    EXPECT_LE(least.width(), 1024 - 16);
    EXPECT_LE(least.height(), 768 - 32 - 40);
}

// A two-line caption keeps its second line above the duration line on common screens.
TEST_F(MainLayout, ACartShowsTwoCaptionLinesOnCommonScreens)
{
    for (const QSize screen : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
        resizeTo(screen.width(), screen.height() - 60); // a title bar and a panel
        qv::TorvParButton *b = form->cartWallView()->cartButton(1);
        qv::CartButtonState state;
        state.width = b->width();
        state.height = b->height();
        const QRect room = qv::planCartButtonPaint(state).textRect;
        // A caption a little longer than one line of this button.
        QString caption = QStringLiteral("Morning news");
        while (QFontMetrics(b->font()).horizontalAdvance(caption) < room.width() * 1.2)
            caption += QStringLiteral(" bulletin");
        const auto lines = qv::layoutCaption(caption, b->font(), room);
        ASSERT_GE(lines.size(), 2u) << screen.width();
        EXPECT_LE(lines[1].rect.bottom(), room.bottom() + 1) << screen.width() << "x" << screen.height();
    }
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
