// Favourite folders: captions, drops, adding and removing tabs, clearing.
#include "browser_fixture.h"

#include "browser/favourites.h"
#include "browser/favourites_view.h"
#include "core/drag_mime.h"
#include "core/ini_file.h"

#include <QMimeData>
#include <QTest>

namespace qv::test {
namespace {

// Adds a Favourites object whose ini file lies inside the temporary root, so stored favourites
// never reach a real settings file.
class FavouritesTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ini = root + "quelvora.ini";
        // Built only after BrowserTest::SetUp has set root, since the ini path is formed from it.
        fav = std::make_unique<Favourites>(cfg, dialogs, ini);
    }
    QString stored(const QString &key) const { return IniFile(ini).readString("FAVORITES", key, "<none>"); }

    QString ini;
    std::unique_ptr<Favourites> fav;
    Favourites &favourites() { return *fav; }
};

// The caption is the number, a dash, the last folder name and a blank. "/" stands as its own name,
// an empty path leaves the number alone, and an ampersand is doubled so Qt shows it rather than
// taking it as a shortcut marker.
TEST(FavouriteCaptions, NumberDashLastFolderBlank)
{
    const struct {
        int n;
        const char *path, *caption;
    } cases[] = {
        {3, "/d/Audio/Jingles", "3-Jingles "},
        {1, "/", "1-/ "},
        {7, "", "7"},
        {2, "/a/Rock & Roll", "2-Rock && Roll "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Favourites::captionFor(c.n, QString::fromUtf8(c.path)), QString::fromUtf8(c.caption)) << c.path;
}

TEST_F(FavouritesTest, FolderRowDroppedOnATabIsStored)
{
    favourites().load();
    ASSERT_EQ(favourites().tabs().size(), 10u);
    TFileListData folder;
    folder.tipo = 0;
    folder.imgidx = kKindFolder;
    folder.nome_sempath = "Jingles";
    folder.dir = root + "Audio/";
    TFileListData file = folder;
    file.tipo = 1;
    file.imgidx = kKindAudio;
    file.nome_sempath = "a.mp3";
    TFileListData up = folder;
    up.imgidx = kKindParent;
    up.nome_sempath = "..";
    // folderOfRow gives no path for a file row or the ".." row, so only a real folder row can set
    // a tab.
    EXPECT_EQ(Favourites::folderOfRow(file), QString());
    EXPECT_EQ(Favourites::folderOfRow(up), QString());
    // Tab index 4 has the caption "5": captions count tabs from one, and an empty path leaves the
    // tab unchanged.
    favourites().AdvPageControl1DragDrop(4, Favourites::folderOfRow(file), &browser.dir_old);
    EXPECT_EQ(favourites().tabs()[4].caption, "5"); // a file row changes nothing

    // Dropping the folder on index 2 stores it as favorite_3 and makes it the current folder in
    // both cfg.diretorio and dir_old, each with a trailing slash. No rescan is started.
    favourites().AdvPageControl1DragDrop(2, Favourites::folderOfRow(folder), &browser.dir_old);
    EXPECT_EQ(favourites().tabs()[2].caption, "3-Jingles ");
    EXPECT_EQ(favourites().tabs()[2].hint, root + "Audio/Jingles");
    EXPECT_EQ(stored("favorite_3"), root + "Audio/Jingles");
    EXPECT_EQ(cfg.diretorio, root + "Audio/Jingles/");
    EXPECT_EQ(browser.dir_old, root + "Audio/Jingles/");
    EXPECT_FALSE(browser.procurando) << "no rescan";

    // A drag that carries the favourite-folder MIME type yields its path through
    // FavouriteTabBar::folderOf. Here that path is the root folder, so tab 0 becomes "1-/ ".
    QMimeData combo;
    combo.setData(QString::fromLatin1(kMimeFavouriteFolder), "/");
    favourites().AdvPageControl1DragDrop(0, FavouriteTabBar::folderOf(combo), &browser.dir_old);
    EXPECT_EQ(favourites().tabs()[0].caption, "1-/ ");
}

TEST_F(FavouritesTest, UpAndDownButtons)
{
    favourites().load();
    // With ten tabs, Down removes nothing: ten is the lowest count it allows.
    favourites().VrUpDown1DownClick(); // ten tabs: nothing
    EXPECT_EQ(favourites().tabs().size(), 10u);
    favourites().VrUpDown1UpClick();
    favourites().VrUpDown1UpClick();
    EXPECT_EQ(favourites().tabs().back().caption, "12");
    EXPECT_EQ(stored("qtde"), "12");
    // Removing a tab that holds no folder asks nothing, and qtde in the ini follows every change
    // of count.
    favourites().VrUpDown1DownClick(); // tab 12 is free: no question
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(stored("qtde"), "11");
    favourites().AdvPageControl1DragDrop(10, root + "x", nullptr);
    // The fake dialog answers the next question with `false`, so the tab holding a folder stays.
    // The question quotes the caption, which already ends in a blank, hence the two blanks.
    dialogs.answers = {false};
    favourites().VrUpDown1DownClick();
    EXPECT_EQ(dialogs.questions, QStringList{"Remove 11-x  ?"});
    EXPECT_EQ(favourites().tabs().size(), 11u);
    dialogs.answers = {true};
    favourites().VrUpDown1DownClick();
    EXPECT_EQ(favourites().tabs().size(), 10u);
    EXPECT_EQ(stored("favorite_11"), "<none>");
    EXPECT_EQ(stored("qtde"), "10");
}

TEST_F(FavouritesTest, ClearStaysArmedForEveryRightRelease)
{
    favourites().load();
    favourites().AdvPageControl1DragDrop(1, root + "a", nullptr);
    favourites().AdvPageControl1DragDrop(2, root + "b", nullptr);
    // rightRelease clears only after Clear_item_tabsetClick has armed it. It stays armed, so both
    // later releases clear their tab, and the emptied slot is stored as an empty string.
    favourites().rightRelease(1); // not armed yet
    EXPECT_EQ(favourites().tabs()[1].hint, root + "a");
    favourites().Clear_item_tabsetClick();
    favourites().rightRelease(1);
    favourites().rightRelease(2);
    EXPECT_EQ(favourites().tabs()[1].caption, "2");
    EXPECT_EQ(favourites().tabs()[2].hint, "");
    EXPECT_EQ(stored("favorite_3"), "");
}

TEST_F(FavouritesTest, LeftClickOpensTheSelectedTab)
{
    writeFile(root + "fav/a.mp3");
    // Slot 0 holds no path, so tab 0 keeps a bare "1" and folderToOpen gives nothing for it. Slot
    // 1 gives "2-fav ".
    cfg.favorites = {QString(), root + "fav"};
    cfg.qtde = 10;
    favourites().load();
    EXPECT_EQ(favourites().tabs()[1].caption, "2-fav ");
    favourites().setActive(0);
    EXPECT_EQ(favourites().folderToOpen(), QString());
    favourites().setActive(1);
    browser.changedir(favourites().folderToOpen());
    waitScan();
    EXPECT_EQ(browser.currentFolder(), root + "fav/");
}

// The tabs on screen. Qt keeps a current tab in a tab bar whatever is done, so after a
// navigation that leaves no favourite selected that tab must still answer a click.
class FavouriteTabsOnScreen : public FavouritesTest {
protected:
    void SetUp() override
    {
        FavouritesTest::SetUp();
        // Two favourite folders, one with a sub-folder, so a test can go below a favourite through
        // the list and then come back.
        writeFile(root + "fav/a.mp3");
        writeFile(root + "fav/sub/b.mp3");
        writeFile(root + "elsewhere/c.mp3");
        cfg.favorites = {root + "fav", root + "elsewhere"};
        cfg.qtde = 10;
    }
    // The bar as the window shows it, over the favourites as read at start.
    std::unique_ptr<FavouriteTabBar> showBar()
    {
        // load must come first, because the bar is built over the tabs as they were read.
        favourites().load();
        auto bar = std::make_unique<FavouriteTabBar>(favourites(), browser);
        bar->resize(600, 24);
        bar->show();
        // Grabs and clicks reach drawn tabs only once the window is exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        return bar;
    }
    void click(FavouriteTabBar &bar, int index)
    {
        // Clicks the middle of the tab's rectangle, then waits for any scan the click started.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(index).center());
        waitScan();
    }
    // Tab `index` drawn in the active favourite's yellow to orange.
    static bool looksSelected(FavouriteTabBar &bar, int index)
    {
        const QImage shot = bar.grab().toImage();
        const QRect r = bar.tabRect(index);
        // Samples one pixel three pixels inside the tab's left edge, at half height. The colour
        // passes with red above 200, green above 100 and blue below 80.
        const QColor c = shot.pixelColor(r.left() + 3, r.center().y());
        return c.red() > 200 && c.green() > 100 && c.blue() < 80;
    }
    // The row index is the pointer's distance from the first row, so this is valid only while
    // `name` is listed.
    int rowOf(const QString &name) const { return int(rowNamed(name) - &browser.model().rows()[0]); }
};

TEST_F(FavouriteTabsOnScreen, AClickOnTheBarsCurrentTabOpensItAfterAListNavigation)
{
    cfg.active_page = 1;
    auto bar = showBar();
    click(*bar, 0);
    EXPECT_EQ(browser.currentFolder(), root + "fav/");
    EXPECT_EQ(cfg.active_page, 0);
    EXPECT_TRUE(looksSelected(*bar, 0));
    EXPECT_FALSE(looksSelected(*bar, 1));

    // Going into "sub" through the list leaves favourite 0, so active_page drops to -1 and tab 0
    // is no longer drawn as selected. The Qt bar still keeps tab 0 as its current tab, and the
    // next click on it must open "fav" again.
    browser.vst_filelistboxDblClick(rowOf("sub"));
    waitScan();
    EXPECT_EQ(browser.currentFolder(), root + "fav/sub/");
    EXPECT_EQ(cfg.active_page, -1);
    EXPECT_FALSE(looksSelected(*bar, 0)) << "no favourite is the selected one";

    click(*bar, 0);
    EXPECT_EQ(browser.currentFolder(), root + "fav/");
    EXPECT_EQ(cfg.active_page, 0);
    EXPECT_TRUE(looksSelected(*bar, 0));
}

TEST_F(FavouriteTabsOnScreen, AStartWithNoTabSelectedShowsNoneAndEveryTabAnswers)
{
    // Starting at -1, no tab is drawn selected. A click on the bar's current tab, which Qt picked
    // by itself, must still open that favourite.
    cfg.active_page = -1;
    browser.changedir(root);
    waitScan();
    auto bar = showBar();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_FALSE(looksSelected(*bar, i)) << i;
    click(*bar, bar->currentIndex());
    EXPECT_EQ(browser.currentFolder(), root + "fav/");
    click(*bar, 1);
    EXPECT_EQ(browser.currentFolder(), root + "elsewhere/");
    EXPECT_EQ(cfg.active_page, 1);
}

} // namespace
} // namespace qv::test
