#include "controls/drag_drop_button.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Button = qv::DragDropButton<QPushButton>;

// Runs `act` on the button and reports whether a drag of it began and what it carried;
// a drag that began is called off with Esc, as an operator would.
struct DragSeen {
    bool started = false;
    QByteArray number;
};

DragSeen dragDuring(QWidget *source, const std::function<void()> &act)
{
    // Where a drag holds its own event loop, Esc ends it; the drag object lives until then.
    QTimer::singleShot(100, source, [] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(QApplication::instance(), &esc);
    });
    act();
    DragSeen seen;
    if (auto *drag = source->findChild<QDrag *>()) {
        seen.started = true;
        seen.number = drag->mimeData()->data(QStringLiteral("application/x-test-button"));
        delete drag;
    }
    QTest::qWait(150);
    return seen;
}

class DragDropButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        button.number = 7;
        button.mimeType = "application/x-test-button";
        button.resize(120, 60);
        button.show();
        QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
    }
    Button button;
    int clicks = 0;
};

TEST_F(DragDropButtonTest, ALeftPressIsAClickHoweverFarTheHandMoves)
{
    for (const int travel : {1, QApplication::startDragDistance() + 1, 40}) {
        const QPoint from(30, 30), to = from + QPoint(travel, 0);
        const DragSeen seen = dragDuring(&button, [&] {
            QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, from);
            QMouseEvent move(QEvent::MouseMove, QPointF(to), button.mapToGlobal(QPointF(to)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&button, &move);
        });
        EXPECT_FALSE(seen.started) << travel;
        QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, button.rect().contains(to) ? to : from);
    }
    EXPECT_EQ(clicks, 3);
}

TEST_F(DragDropButtonTest, TheRightButtonDragsTheButtonAtOnceAndNeverClicks)
{
    const DragSeen seen =
        dragDuring(&button, [&] { QTest::mousePress(&button, Qt::RightButton, Qt::NoModifier, QPoint(30, 30)); });
    EXPECT_TRUE(seen.started);
    EXPECT_EQ(seen.number, "7");
    EXPECT_EQ(clicks, 0);
}

} // namespace
