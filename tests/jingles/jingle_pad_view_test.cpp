// The pad on screen: a click fires through the pad and the buttons show the pad's state, not
// their own toggle; screen readers hear each button's number and caption.
#include "jingles/jingle_pad_view.h"
#include "jingles/jingle_loading.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "support/sim_studio.h"

#include <QApplication>
#include <QPushButton>
#include <QImage>
#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qv::test {
namespace {

TEST(PadView, ButtonsShowWhatPlaysAndNameThemselves)
{
    SimStudio s;
    ManualTicker timer;
    JingleSet set(s.cfg, s.dialogs, s.dir.path() + "/quelvora.ini");
    JinglePlayer player(set, s.engine, s.channels, *s.wall, s.cfg, s.dialogs, s.clock, timer);
    TagServices tags;
    CartLoader carts(*s.wall, s.channels, s.engine, tags, s.cfg, s.dialogs);
    JingleLoader loader(set, player, carts, *s.wall, s.cfg, s.dialogs);
    makeTone(s.dir.path(), "id & co.wav", 2.0);
    loader.dropFiles(3, {s.dir.path() + "/id & co.wav"});
    JinglePadView view(set, player);
    view.resize(600, 120);
    view.show();

    // The playing jingle is filled red; a plain push button, so a screen reader presses it.
    auto showsPlaying = [&](int n) {
        const QImage shot = view.jingleButton(n)->grab().toImage();
        return shot.pixelColor(shot.width() - 6, shot.height() - 5) == QColor(0xd0, 0x10, 0x10);
    };
    view.jingleButton(5)->click(); // empty: nothing, and not shown playing
    EXPECT_FALSE(showsPlaying(5));
    view.jingleButton(3)->click();
    EXPECT_EQ(player.playing, 3);
    for (int n = 1; n <= kJingles; ++n)
        EXPECT_EQ(showsPlaying(n), n == 3) << n;
    EXPECT_FALSE(view.jingleButton(3)->isCheckable());
    view.jingleButton(3)->click();
    EXPECT_EQ(player.playing, 0);
    EXPECT_FALSE(showsPlaying(3));

    EXPECT_EQ(view.jingleButton(3)->accessibleName(), "Jingle 3: [00:02] id & co");
    EXPECT_EQ(view.jingleButton(4)->accessibleName(), "Jingle 4, empty");
}

TEST(PadView, AButtonWhoseFileIsMissingSaysSoInWords)
{
    SimStudio s;
    ManualTicker timer;
    JingleSet set(s.cfg, s.dialogs, s.dir.path() + "/quelvora.ini");
    JinglePlayer player(set, s.engine, s.channels, *s.wall, s.cfg, s.dialogs, s.clock, timer);
    PageTable t = createCartPage();
    writeCartRow(t, 2, CartRow::media(2, s.dir.path(), "gone & lost.mp3", "00:03", 3000, {}, {}, 0));
    const QString path = s.dir.path() + "/set.rot";
    ASSERT_TRUE(writeScriptFile(path, t).ok);
    ASSERT_TRUE(set.Carrega_Jingles(path));
    JinglePadView view(set, player);
    EXPECT_EQ(view.jingleButton(2)->accessibleName(), "Jingle 2, file missing: " + s.dir.path() + "/gone & lost.mp3");
}

} // namespace
} // namespace qv::test
