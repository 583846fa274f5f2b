#include "app/app_context.h"
#include "app/main_form.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "controls/level_bar.h"
#include "controls/torv_par_button.h"
#include "support/main_form_fixture.h"
#include "support/tone_files.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QAbstractSlider>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class AccessibilityTest : public qv::test::MainFormFixture {};

// How a test names a widget in a failure: its object name, or its class inside its parent's.
QString describe(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    const QWidget *p = w->parentWidget();
    return QString::fromLatin1(w->metaObject()->className()) + " in " +
           (p ? (p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName())
              : QStringLiteral("nothing"));
}

TEST_F(AccessibilityTest, EveryButtonSliderAndMeterOfTheWindowHasAName)
{
    start("[Config]\npri_vez=0\n");
    QStringList nameless;
    int looked = 0;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = QString(b->text()).remove(u'&').trimmed();
        else if (qobject_cast<QScrollBar *>(w) && w->parentWidget() &&
                 w->parentWidget()->objectName().startsWith(QLatin1String("qt_scrollarea")))
            continue; // a list's own scroll bar: screen readers expect it without a name
        else if (!qobject_cast<QAbstractSlider *>(w) && !qobject_cast<QProgressBar *>(w) &&
                 !qobject_cast<qv::LevelBar *>(w))
            continue;
        ++looked;
        if (text.isEmpty() && w->accessibleName().trimmed().isEmpty())
            nameless << describe(w);
    }
    // The wall, the players, the pad and the browser are all there to be looked at.
    EXPECT_GT(looked, 80);
    EXPECT_TRUE(nameless.isEmpty()) << "without text or accessible name: " << nameless.join(", ").toStdString();
}

TEST_F(AccessibilityTest, CartButtonsTellTheirCaptionDurationAndStateAsItChanges)
{
    qv::test::makeTone(dir.path(), "a.wav", 5.0, 0.5, 0.25, 8000);
    qv::PageTable page = qv::createCartPage();
    qv::writeCartRow(page, 5, qv::CartRow::media(5, dir.path() + "/", "a.wav", "00:05", 5000, {}, {}, qv::kDesignedCartColour));
    qv::writeCartRow(page, 6, qv::CartRow::media(6, dir.path() + "/", "gone.wav", "00:07", 7000, {}, {}, qv::kDesignedCartColour));
    ASSERT_TRUE(qv::writeScriptFile(dir.path() + "/show.rot", page).ok);
    start("[Config]\npri_vez=0\nLetras=2\npage1=" + (dir.path() + "/show.rot").toUtf8() + "\n");

    auto *five = form->findChild<qv::TorvParButton *>("bt_cart5");
    auto *six = form->findChild<qv::TorvParButton *>("bt_cart6");
    auto *seven = form->findChild<qv::TorvParButton *>("bt_cart7");
    ASSERT_TRUE(five && six && seven);
    EXPECT_EQ(five->accessibleName(), "Cart 5: a.wav");
    // The loudness follows once the background check has measured the file.
    EXPECT_TRUE(five->accessibleDescription() == "Duration 00:05, Key F5" ||
                five->accessibleDescription().startsWith("Duration 00:05, Key F5, Loudness "))
        << five->accessibleDescription().toStdString();
    EXPECT_EQ(six->accessibleName(), "Cart 6, file missing: " + dir.path() + "/gone.wav");
    EXPECT_EQ(seven->accessibleName(), "Cart 7, empty");
    EXPECT_EQ(seven->accessibleDescription(), "Key F7");
    EXPECT_EQ(form->findChild<QAbstractButton *>("bt_page1")->accessibleName(), "Page 1, shown: show");
    EXPECT_EQ(form->findChild<QAbstractButton *>("bt_page2")->accessibleName(), "Page 2");

    five->click();
    ASSERT_EQ(form->wall().canal[1].cart, 5);
    EXPECT_EQ(five->accessibleName(), "Cart 5, on air: a.wav");
    form->findChild<QAbstractButton *>("bt_eject1")->click();
    EXPECT_EQ(form->wall().canal[1].cart, 0);
    EXPECT_EQ(five->accessibleName(), "Cart 5: a.wav");

    // Another page: the same buttons now speak for its carts.
    form->findChild<QAbstractButton *>("bt_page2")->click();
    EXPECT_EQ(five->accessibleName(), "Cart 5, empty");
    EXPECT_EQ(form->findChild<QAbstractButton *>("bt_page2")->accessibleName(), "Page 2, shown");
}

// The controls Tab reaches from the window's start, in order.
QStringList tabChain(QWidget *window)
{
    QStringList chain;
    QWidget *w = window;
    for (int guard = 0; guard < 5000; ++guard) {
        w = w->nextInFocusChain();
        if (w == window)
            break;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled())
            chain << describe(w);
    }
    return chain;
}

// A screen reader fires a control through its first action; for carts and jingles that
// must be the press a click gives, not a toggle that changes nothing.
TEST_F(AccessibilityTest, EveryCartAndJingleFiresThroughItsAccessibleAction)
{
    start("[Config]\npri_vez=0\n");
    QStringList names;
    for (int n = 1; n <= 24; ++n)
        names << QStringLiteral("bt_cart%1").arg(n);
    for (int n = 1; n <= 18; ++n)
        names << QStringLiteral("bt_jingle%1").arg(n);
    for (const QString &name : names) {
        auto *b = form->findChild<QAbstractButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Button) << name.toStdString();
        QAccessibleActionInterface *actions = iface->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_FALSE(actions->actionNames().isEmpty());
        EXPECT_EQ(actions->actionNames().first(), QAccessibleActionInterface::pressAction()) << name.toStdString();
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        actions->doAction(actions->actionNames().first());
        if (clicked.isEmpty())
            clicked.wait(1000);
        EXPECT_EQ(clicked.count(), 1) << name.toStdString();
    }
}

TEST_F(AccessibilityTest, TabGoesRoundTheWindowInReadingOrder)
{
    start("[Config]\npri_vez=0\n");
    // Wide enough for the whole tool bar: on a narrow window part of it waits behind its » button.
    form->resize(1600, 900);
    QApplication::processEvents();
    const QStringList chain = tabChain(form.get());
    // Top bar left to right, the two players, the wall, the jingle pad, the volume column,
    // the clock and the browser.
    const char *const landmarks[] = {
        "bt_sobre", "bt_new", "bt_corpadrao", "CHK_MIX", "chk_auto", "bt_mic", "bt_clock", "bt_exit",
        "bt_play1", "bt_repeat1", "bt_play2", "bt_repeat2",
        "bt_page1", "bt_page6", "bt_cart1", "bt_cart8", "bt_cart9", "bt_cart24",
        "bt_jinglenew", "bt_jingle1", "bt_jingle18", "trackVolume3",
        "trackVolume", "trackVolume2",
        "bt_change_clock", "Filtro",
    };
    int last = -1;
    for (const char *name : landmarks) {
        const int at = chain.indexOf(QString::fromLatin1(name));
        EXPECT_GT(at, last) << name << " in: " << chain.join(", ").toStdString();
        if (at >= 0)
            last = at;
    }
}

} // namespace
