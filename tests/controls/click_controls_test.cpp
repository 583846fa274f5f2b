#include "controls/click_label.h"
#include "controls/volume_bar.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace qv {
namespace {

void mouse(QWidget &w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Number panels and player titles act like buttons: on release over the label.
TEST(ClickLabel, ClicksOnReleaseOverTheLabelOnly)
{
    struct Case {
        const char *name;
        bool press;
        QPoint releaseAt;
        int clicks;
    };
    const Case cases[] = {
        {"press and release inside", true, {10, 5}, 1},
        {"slid off before release", true, {200, 5}, 0},
        {"release without a press", false, {10, 5}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClickLabel label(QStringLiteral("7"));
        label.resize(40, 20);
        int clicks = 0;
        label.onClick = [&] { ++clicks; };
        if (c.press) {
            mouse(label, QEvent::MouseButtonPress, {10, 5});
            EXPECT_EQ(clicks, 0) << "acted on the press";
        }
        mouse(label, QEvent::MouseButtonRelease, c.releaseAt);
        EXPECT_EQ(clicks, c.clicks);
    }

    ClickLabel label(QStringLiteral("7"));
    label.resize(40, 20);
    int right = 0;
    label.onRightRelease = [&] { ++right; };
    mouse(label, QEvent::MouseButtonRelease, {10, 5}, Qt::RightButton);
    EXPECT_EQ(right, 1);
}

// A click on the bar's track moves the level without touching the handle: the release
// must still be reported so the level is kept.
TEST(VolumeBar, ReleaseAfterAClickOnTheTrack)
{
    VolumeBar bar;
    bar.setRange(0, 100);
    bar.setValue(100);
    bar.resize(24, 200);
    bar.show();
    int released = 0;
    QObject::connect(&bar, &VolumeBar::released, [&] { ++released; });
    const QPoint track(12, 190); // far below the handle, which stands at the top
    mouse(bar, QEvent::MouseButtonPress, track);
    mouse(bar, QEvent::MouseButtonRelease, track);
    EXPECT_LT(bar.value(), 100);
    EXPECT_FALSE(bar.isSliderDown());
    EXPECT_EQ(released, 1);
}

} // namespace
} // namespace qv
