/*
 * Drives CartWall, the 24-cart wall with numbered pages, through the same click handlers the
 * interface calls. The tests then check cart views, table cells, page buttons, undo and the
 * per-page script paths kept in an ini file. The WallTest fixture gives each test a temporary
 * folder, its own settings, a manual clock fixed at 10:00:00 and fake dialogs that record
 * messages, errors and questions and supply file names, colours and choices. A player holding a
 * cart is simulated by filling a canal slot with cart, page and colour and calling markCart.
 * Stream flags per channel are answered through the channelHasStream hook.
 */
#include "carts/cart_wall.h"
#include "carts/colour_schemes.h"
#include "carts/duration_number.h"
#include "carts/script_file.h"
#include "support/fake_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

using qv::CartWall;

class WallTest : public ::testing::Test {
protected:
    // Each test gets its own scripts folder under the temporary directory, and the wall keeps its
    // ini file beside it.
    WallTest()
    {
        cfg.scripts = dir.path() + "/scripts/";
        QDir().mkpath(cfg.scripts);
        wall = std::make_unique<CartWall>(cfg, clock, dialogs, dir.path() + "/quelvora.ini");
        // Tests set streams[ch] to say whether a channel has a live stream. stillPlayingText
        // supplies the refusal text that tests compare against.
        wall->channelHasStream = [this](int ch) { return streams[ch]; };
        wall->stillPlayingText = [](int cart) { return QStringLiteral("cart %1 still playing").arg(cart); };
    }

    // A real file, so the cart is not marked as missing.
    QString audioFile(const QString &name)
    {
        // A single byte is enough for the cart's file to exist, so its caption is not marked
        // <NOK>.
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return path;
    }

    void putMedia(int n, double ms, const QString &title = {})
    {
        // The duration text is always 01:00. The millisecond value passed in is what totals and
        // finish times use.
        audioFile(QStringLiteral("c%1.mp3").arg(n));
        qv::writeCartRow(wall->shownTable(), n,
                         qv::CartRow::media(n, dir.path() + "/", QStringLiteral("c%1.mp3").arg(n), "01:00", ms, title,
                                            {}, qv::kDesignedCartColour));
    }

    void putTimeEntry(int n) { qv::writeCartRow(wall->shownTable(), n, qv::CartRow::timeEntry(n, qv::kDesignedCartColour)); }

    // Repaint the shown page from its table, as a page switch does.
    void repaint()
    {
        // Switching away and back repaints the page from its table. Page 2 is used as the detour
        // when page 1 is shown, so the first switch always changes page.
        const int p = wall->page;
        wall->muda_pagina(p == 1 ? 2 : 1);
        wall->muda_pagina(p);
    }

    QTemporaryDir dir;
    qv::AppSettings cfg;
    // With the clock fixed, every finish time is 10:00:00 plus the summed durations.
    qv::ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0))};
    qv::test::FakeDialogs dialogs;
    std::unique_ptr<CartWall> wall;
    // Indexed by channel number; the tests use channels 1 and 2.
    bool streams[3] = {false, false, false};
};

TEST_F(WallTest, SelectionIsRememberedPerPage)
{
    // A left click selects the cart and paints it lime, leaving the others in button face.
    wall->ncart_1Click(7);
    EXPECT_EQ(wall->cur_cart, 7);
    EXPECT_EQ(wall->cart(7).panelColour, qv::clLime);
    EXPECT_EQ(wall->cart(1).panelColour, qv::clBtnFace);

    wall->muda_pagina(2); // never shown: cart 1 selected
    EXPECT_EQ(wall->cur_cart, 1);
    EXPECT_EQ(wall->cart(1).panelColour, qv::clLime);
    // The shown page's button goes flat with a lime font, and the other page buttons keep the page
    // button colour.
    EXPECT_TRUE(wall->pageButton(2).flat);
    EXPECT_EQ(wall->pageButton(2).fontColour, qv::clLime);
    EXPECT_EQ(wall->pageButton(1).colour, qv::kPageButtonColour);

    wall->muda_pagina(1);
    EXPECT_EQ(wall->cur_cart, 7);
    EXPECT_EQ(wall->cart(7).panelColour, qv::clLime);

    // A mode switched on and off drops the highlight: the page is left with no selection.
    wall->bt_ejectClick();
    // Eject mode shades every cart with the mode colour.
    EXPECT_EQ(wall->cart(3).panelColour, qv::kModeShading);
    wall->bt_ejectClick();
    wall->muda_pagina(3);
    wall->muda_pagina(1);
    // After the mode is switched on and off, cur_cart reads 24 but none of the 24 carts is painted
    // lime.
    EXPECT_EQ(wall->cur_cart, 24);
    for (int n = 1; n <= 24; ++n)
        EXPECT_NE(wall->cart(n).panelColour, qv::clLime) << n;
}

TEST_F(WallTest, ModeStaysVisibleAcrossPages)
{
    // Cue mode stays on after a page switch, and its shading is drawn on the new page.
    wall->bt_cueClick();
    wall->muda_pagina(2);
    EXPECT_TRUE(wall->cueMode);
    EXPECT_EQ(wall->cart(10).panelColour, qv::kModeShading);
}

// The total here is 60000 + 30500 = 90500 ms, shown truncated as 00:01:30. Cart 4's millisecond
// text is not a number, so it adds 0.
TEST_F(WallTest, TotalWithoutAuto)
{
    putMedia(1, 60000);
    putMedia(2, 30500);
    putTimeEntry(3);
    putMedia(4, 1000);
    wall->shownTable().setCell(qv::kColDurationMs, 4, "not a number");
    repaint();
    EXPECT_EQ(wall->lbl_total, "00:01:30"); // 90.5 s, truncated; the time entry and the bad cart add nothing
    // Once pasta_time is set, the time entry counts its 3000 ms: 90500 + 3000 = 93500 ms, shown as
    // 00:01:33.
    cfg.pasta_time = "/time/";
    wall->atualiza_total();
    EXPECT_EQ(wall->lbl_total, "00:01:33");
    EXPECT_DOUBLE_EQ(wall->tempo_total, 93500);
}

TEST_F(WallTest, FinishTimesWithAutoAndMix)
{
    for (int n = 1; n <= 3; ++n)
        putMedia(n, 60000);
    // With autoOn, each cart's finish time is the clock plus the durations up to and including it.
    // Empty cart 4 shows no finish time.
    wall->autoOn = true;
    repaint();
    EXPECT_EQ(wall->cart(1).finishText, "10:01:00");
    EXPECT_EQ(wall->cart(2).finishText, "10:02:00");
    EXPECT_EQ(wall->cart(3).finishText, "10:03:00");
    EXPECT_TRUE(wall->cart(3).finishVisible);
    EXPECT_FALSE(wall->cart(4).finishVisible);
    EXPECT_EQ(wall->lbl_total, "00:03:00");

    // With mix on, each following cart starts timefadeout earlier. Cart 2 ends at 10:01:00 - 4 s +
    // 60 s = 10:01:56, and cart 3 at 10:02:52.
    cfg.mix = "1";
    cfg.timefadeout = 4000;
    wall->atualiza_total();
    EXPECT_EQ(wall->cart(1).finishText, "10:01:00");
    EXPECT_EQ(wall->cart(2).finishText, "10:01:56");
    EXPECT_EQ(wall->cart(3).finishText, "10:02:52");
}

TEST_F(WallTest, FinishTimesStopAtBlankAndWrapAround)
{
    putMedia(1, 10000);
    putMedia(2, 10000);
    putMedia(4, 10000);
    putMedia(5, 10000);
    wall->autoOn = true;
    // With stopblank on, the chain stops at empty cart 3, so carts 4 and 5 get no finish time.
    cfg.stopblank = "1";
    repaint();
    EXPECT_TRUE(wall->cart(2).finishVisible);
    EXPECT_FALSE(wall->cart(4).finishVisible);
    EXPECT_FALSE(wall->cart(5).finishVisible);

    cfg.stopblank = "0";
    // Cart 4 playing for 4 s: 4, 5, then round the page to 1 and 2.
    const double total = wall->calcula_timefinished(4, 4000);
    // 10:00:00 plus the 6000 ms left of cart 4 gives 10:00:06; each later cart adds 10 s. Empty
    // cart 3 is skipped now that stopblank is off, and the total is 6000 + 3 × 10000 = 36000 ms.
    EXPECT_EQ(wall->cart(4).finishText, "10:00:06");
    EXPECT_EQ(wall->cart(5).finishText, "10:00:16");
    EXPECT_EQ(wall->cart(1).finishText, "10:00:26");
    EXPECT_EQ(wall->cart(2).finishText, "10:00:36");
    EXPECT_DOUBLE_EQ(total, 36000);
}

TEST_F(WallTest, ColourSchemesCycleBackToTheDesignedColour)
{
    putMedia(1, 1000);
    repaint();
    // Channel 1 holds cart 5 of page 1 in red, so the colour schemes must leave that cart alone.
    wall->canal[1] = {5, 1, qv::clRed};
    wall->markCart(1, qv::clRed);
    wall->bt_corpadraoClick(); // scheme 1: blue by row
    EXPECT_EQ(wall->cart(1).colour, qv::rgbColour(170, 230, 255));
    EXPECT_EQ(wall->cart(8).colour, qv::rgbColour(0, 60, 85));
    EXPECT_EQ(wall->cart(5).colour, qv::clRed); // on air: untouched
    // The scheme colour is also written to the table's colour column as a decimal number.
    EXPECT_EQ(wall->shownTable().cell(qv::kColColour, 1), QString::number(qv::rgbColour(170, 230, 255)));
    wall->bt_corpadraoClick(); // scheme 2: by column
    EXPECT_EQ(wall->cart(9).colour, qv::rgbColour(226, 250, 233));
    EXPECT_EQ(wall->cart(24).colour, qv::rgbColour(113, 45, 0));
    wall->bt_corpadraoClick(); // scheme 3: hue by column + row
    EXPECT_EQ(wall->cart(10).colour, qv::rgbColour(255, 191, 149)); // column 1 + row 1 -> orange, step 2
    // The fourth click applies the configured cart colour, and the fifth returns every cart except
    // the on-air one to the designed colour.
    wall->bt_corpadraoClick();
    EXPECT_EQ(wall->cart(2).colour, cfg.color_cart);
    wall->bt_corpadraoClick();
    for (int n = 1; n <= 24; ++n) {
        if (n != 5) {
            EXPECT_EQ(wall->cart(n).colour, qv::kDesignedCartColour) << n;
        }
    }
}

TEST_F(WallTest, EmptyingAndRecolouringRespectMarkedCarts)
{
    putMedia(3, 5000);
    putMedia(4, 5000);
    // A custom colour for cart 3, to show that emptying does not reset it.
    wall->shownTable().setCell(qv::kColColour, 3, "12345");
    repaint();
    // A right click on the duration empties the cart. The caption is cleared, the duration reads
    // 00:00 and the millisecond cell reads 0, while the colour cell is kept and the cart becomes
    // selected.
    wall->lbl_duracao_1MouseUp(3);
    EXPECT_TRUE(wall->cart(3).caption.isEmpty());
    EXPECT_EQ(wall->cart(3).duration, "00:00");
    EXPECT_EQ(wall->shownTable().cell(qv::kColColour, 3), "12345"); // the colour stays
    EXPECT_EQ(wall->shownTable().cell(qv::kColDurationMs, 3), "0");
    EXPECT_EQ(wall->cur_cart, 3);

    // Cart 4 is loaded on channel 2 in yellow, so the same right click leaves it filled.
    wall->canal[2] = {4, 1, qv::clYellow};
    wall->markCart(2, qv::clYellow);
    wall->lbl_duracao_1MouseUp(4);
    EXPECT_FALSE(wall->cart(4).caption.isEmpty());

    // Right click on a panel opens the colour dialog; a reserved colour is refused.
    dialogs.nextColour = qv::clRed;
    // The colour dialog answers red, which is refused with a warning, and cart 6 keeps its colour.
    wall->ncart_1MouseUp(6);
    EXPECT_EQ(dialogs.messages.last(), "Warning: reserved color.");
    EXPECT_EQ(wall->cart(6).colour, qv::kDesignedCartColour);
    dialogs.nextColour = 0x112233;
    // With the colour mode left on, a plain click applies the dialog's colour to both the panel
    // and its flat border. That click is the second colour request.
    wall->ncart_1Click(7); // the colour mode stays on after a right click
    EXPECT_EQ(wall->cart(7).colour, 0x112233);
    EXPECT_EQ(wall->cart(7).flatBorderColour, 0x112233);
    EXPECT_EQ(dialogs.colourRequests.size(), 2);
    // ... without the colour button's shading, also on another page.
    EXPECT_TRUE(wall->colourMode);
    EXPECT_FALSE(wall->colourModeShown);
    wall->muda_pagina(2);
    EXPECT_NE(wall->cart(9).panelColour, qv::kModeShading);
    // The colour button then switches the mode off.
    wall->bt_colorClick();
    EXPECT_FALSE(wall->colourMode);
    EXPECT_FALSE(wall->colourModeShown);
}

TEST_F(WallTest, NewKeepsTheCartOnAir)
{
    // Cart 5 is red on channel 1 and its channel has a stream.
    for (int n = 1; n <= 24; ++n)
        putMedia(n, 1000);
    repaint();
    wall->canal[1] = {5, 1, qv::clRed};
    wall->markCart(1, qv::clRed);
    streams[1] = true;
    // New empties every cart except the one on air. The page button shows its number again, and
    // the ini entry for page 1 is written empty.
    wall->bt_newClick();
    EXPECT_FALSE(wall->cart(5).caption.isEmpty());
    EXPECT_EQ(wall->shownTable().cell(qv::kColFile, 5), "c5.mp3");
    for (int n = 1; n <= 24; ++n) {
        if (n != 5) {
            EXPECT_TRUE(wall->cart(n).caption.isEmpty()) << n;
        }
    }
    EXPECT_EQ(wall->pageButton(1).caption, "1");
    EXPECT_EQ(qv::IniFile(dir.path() + "/quelvora.ini").readString("Config", "page1", "x"), "");
}

TEST_F(WallTest, NewEjectAndADropOverAFullCartCanBeTakenBackOnce)
{
    for (int n = 1; n <= 3; ++n)
        putMedia(n, 1000);
    // The dialog answers the save-as request with a path inside the scripts folder.
    dialogs.nextFile = cfg.scripts + "show.rot";
    wall->bt_saveasClick();
    repaint();
    // A save followed by a repaint leaves nothing to undo.
    EXPECT_FALSE(wall->canUndo());

    // New: every cart back, and the page's script with them.
    wall->bt_newClick();
    EXPECT_TRUE(wall->cart(2).caption.isEmpty());
    EXPECT_EQ(wall->undoText(), "Undo New");
    // Undo restores the rows, the button caption, the ini entry and the unchanged state of page 1.
    ASSERT_TRUE(wall->undo());
    EXPECT_EQ(wall->cart(2).caption, "c2.mp3");
    EXPECT_EQ(wall->shownTable().cell(qv::kColFile, 3), "c3.mp3");
    EXPECT_EQ(wall->pageButton(1).caption, "show");
    EXPECT_EQ(qv::IniFile(dir.path() + "/quelvora.ini").readString("Config", "page1", ""), cfg.scripts + "show.rot");
    EXPECT_FALSE(wall->pageChanged(1));
    EXPECT_FALSE(wall->undo()); // one level only

    // Eject (mode and right click on the duration), each taken back in turn.
    wall->bt_ejectClick();
    // Clicking a cart while eject mode is on empties it; the second eject click switches the mode
    // off.
    wall->ncart_1Click(1);
    wall->bt_ejectClick();
    EXPECT_TRUE(wall->pageChanged(1));
    // The undo label names the cart that was emptied last.
    EXPECT_EQ(wall->undoText(), "Undo eject of cart 1");
    wall->lbl_duracao_1MouseUp(2);
    EXPECT_EQ(wall->undoText(), "Undo eject of cart 2");
    ASSERT_TRUE(wall->undo());
    EXPECT_EQ(wall->cart(2).caption, "c2.mp3");
    EXPECT_TRUE(wall->cart(1).caption.isEmpty()); // the earlier eject stays: one step
    // changedPages lists page 1, and pageName adds the script's base name in parentheses.
    EXPECT_EQ(wall->changedPages(), QList<int>{1});
    EXPECT_EQ(wall->pageName(1), "1 (show)");

    // A cart a player took meanwhile is left alone by the undo.
    wall->bt_newClick();
    // Channel 1 takes cart 2 after New, so undo refills cart 3 but leaves row 2 empty.
    wall->canal[1] = {2, 1, qv::clRed};
    ASSERT_TRUE(wall->undo());
    EXPECT_TRUE(wall->shownTable().cell(qv::kColFile, 2).isEmpty());
    EXPECT_EQ(wall->shownTable().cell(qv::kColFile, 3), "c3.mp3");

    // Saving makes the page unchanged again.
    wall->canal[1] = {};
    // A successful save clears the list of changed pages.
    EXPECT_TRUE(wall->savePage(1));
    EXPECT_TRUE(wall->changedPages().isEmpty());
}

TEST_F(WallTest, ScriptButtonsSaveOpenAndRefuse)
{
    // A title with an ampersand, shown later with use_tag to check that it is doubled for display.
    putMedia(1, 61000, "Morning & Co");
    putTimeEntry(2);
    qv::writeCartRow(wall->shownTable(), 3,
                     qv::CartRow::media(3, "/nowhere/", "gone.mp3", "00:05", 5000, {}, {}, qv::kDesignedCartColour));
    repaint();
    // A missing file shows <NOK> followed by its full path.
    EXPECT_TRUE(wall->cart(3).caption.startsWith("<NOK> /nowhere/gone.mp3"));
    EXPECT_EQ(wall->cart(2).caption, "=== TIME ===");

    dialogs.nextFile = cfg.scripts + "morning"; // no extension typed
    // The .rot extension is appended. The button shows the base name, and the ini file stores the
    // full path.
    wall->bt_saveasClick();
    const QString saved = cfg.scripts + "morning.rot";
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(wall->pageButton(1).caption, "morning");
    EXPECT_EQ(qv::IniFile(dir.path() + "/quelvora.ini").readString("Config", "page1", ""), saved);

    // Open it on page 2.
    wall->muda_pagina(2);
    dialogs.nextFile = saved;
    // With use_tag off, the opened page shows file names as captions.
    wall->bt_openClick();
    EXPECT_EQ(wall->cart(1).caption, "c1.mp3");
    cfg.use_tag = "1";
    repaint();
    // With use_tag on, the caption is the title with its ampersand doubled, and the duration shows
    // the stored text.
    EXPECT_EQ(wall->cart(1).caption, "Morning && Co");
    EXPECT_EQ(wall->cart(1).duration, "01:00");
    // nome_selecao is indexed by page and holds the script path open there.
    EXPECT_EQ(wall->nome_selecao[2], saved);

    // Refused while channel 2 plays a cart of the shown page; the message names that cart.
    wall->canal[2] = {9, 2, qv::clRed};
    // OpenPlaylist2 refuses, and the message comes from the stillPlayingText hook.
    EXPECT_FALSE(wall->OpenPlaylist2(saved));
    EXPECT_EQ(dialogs.messages.last(), "cart 9 still playing");

    // A file that is not a script: reported, the page stays as it was.
    const QString bad = audioFile("bad.rot");
    wall->canal[2] = {};
    EXPECT_FALSE(wall->OpenPlaylist2(bad));
    // The error names the bad file, and page 2 keeps the captions it had.
    EXPECT_TRUE(dialogs.errors.last().startsWith("File contains no data or corrupt file "));
    EXPECT_EQ(wall->cart(1).caption, "Morning && Co");
}

TEST_F(WallTest, AScriptOpenedByNameBecomesTheShownPageOnlyWhenItLoads)
{
    // Page 3 comes back at start from the settings only when it really holds the script.
    putMedia(1, 61000);
    // The script is written from page 1 holding cart 1. New then empties page 1 and page 3 is
    // shown, so the refusals can be told apart from a successful load.
    const QString good = cfg.scripts + "late.rot";
    ASSERT_TRUE(qv::writeScriptFile(good, wall->shownTable()).ok);
    wall->bt_newClick();
    wall->muda_pagina(3);
    const auto page3 = [this] { return qv::IniFile(dir.path() + "/quelvora.ini").readString("Config", "page3", "<none>"); };

    struct Refusal {
        const char *what;
        QString file;
        bool shownPagePlays;
    };
    // Each refusal must leave no page3 entry in the ini file, no name for page 3 and an empty cart
    // 1. The first case has channel 1 holding cart 5 of shown page 3.
    const Refusal refusals[] = {
        {"a cart of the shown page plays", good, true},
        {"not a script", audioFile("bad.rot"), false},
        {"no such file", dir.path() + "/gone.rot", false},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        wall->canal[1] = r.shownPagePlays ? qv::ChannelSlot{5, 3, qv::clRed} : qv::ChannelSlot{};
        EXPECT_FALSE(wall->openScript(r.file));
        EXPECT_EQ(page3(), "<none>");
        EXPECT_TRUE(wall->nome_selecao[3].isEmpty());
        EXPECT_EQ(wall->cart(1).caption, "");
    }
    wall->canal[1] = {};

    // Only a successful load writes the ini entry, sets the page name, puts the base name on the
    // button and fills the carts.
    EXPECT_TRUE(wall->openScript(good));
    EXPECT_EQ(page3(), good);
    EXPECT_EQ(wall->nome_selecao[3], good);
    EXPECT_EQ(wall->pageButton(3).caption, "late");
    EXPECT_EQ(wall->cart(1).caption, "c1.mp3");
}

TEST_F(WallTest, AScriptFillsThePageTableItNames)
{
    // A script that names only the file of cart 1: the table keeps its captions and colours.
    const QString path = cfg.scripts + "thin.rot";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header line is followed by column,row,value lines ending in CRLF. Here they give only
    // the type, file and folder of cart 1.
    f.write("9,26\r\n1,1,M\r\n2,1,c1.mp3\r\n8,1," + (dir.path() + "/").toUtf8() + "\r\n");
    f.close();
    audioFile("c1.mp3");
    // Cells the script does not name keep their table values, such as the designed colour and the
    // ARQUIVO caption.
    ASSERT_TRUE(wall->Carrega_roteiro(path));
    EXPECT_EQ(wall->shownTable().cell(qv::kColColour, 1), QString::number(qv::kDesignedCartColour));
    EXPECT_EQ(wall->cart(1).colour, qv::kDesignedCartColour);
    EXPECT_EQ(wall->shownTable().cell(qv::kColFile, 0), "ARQUIVO");
    EXPECT_EQ(wall->cart(1).caption, "c1.mp3");
}

TEST_F(WallTest, StartUpLoadsEveryReadablePage)
{
    // LoadDadosPages reads page1 to page4 from the ini file. The missing script yields the only
    // error and makes the result false. An empty entry is passed over without an error, and the
    // same script can fill two pages.
    putMedia(1, 1000);
    ASSERT_TRUE(qv::writeScriptFile(cfg.scripts + "a.rot", wall->shownTable()).ok);
    qv::IniFile ini(dir.path() + "/quelvora.ini");
    ini.writeString("Config", "page1", cfg.scripts + "a.rot");
    ini.writeString("Config", "page2", cfg.scripts + "missing.rot");
    ini.writeString("Config", "page3", "");
    ini.writeString("Config", "page4", cfg.scripts + "a.rot");

    CartWall fresh(cfg, clock, dialogs, dir.path() + "/quelvora.ini");
    EXPECT_FALSE(fresh.LoadDadosPages());
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(fresh.page, 1);
    EXPECT_EQ(fresh.cart(1).caption, "c1.mp3");
    EXPECT_EQ(fresh.table(4).cell(qv::kColFile, 1), "c1.mp3");
    EXPECT_EQ(fresh.pageButton(4).caption, "a");
    // Pages that failed or had no entry keep their number as the button caption.
    EXPECT_EQ(fresh.pageButton(2).caption, "2");
    EXPECT_EQ(fresh.pageButton(3).caption, "3");
}

TEST_F(WallTest, StartUpWithADeviceOrAPipeAsScriptSaysSoAndGoesOn)
{
    putMedia(1, 1000);
    ASSERT_TRUE(qv::writeScriptFile(cfg.scripts + "a.rot", wall->shownTable()).ok);
    const QString fifo = dir.path() + "/pipe.rot";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    qv::IniFile ini(dir.path() + "/quelvora.ini");
    // A device and a pipe each get a notAScriptMessage naming their kind, and loading goes on to
    // page 3.
    ini.writeString("Config", "page1", "/dev/zero");
    ini.writeString("Config", "page2", fifo);
    ini.writeString("Config", "page3", cfg.scripts + "a.rot");

    CartWall fresh(cfg, clock, dialogs, dir.path() + "/quelvora.ini");
    EXPECT_FALSE(fresh.LoadDadosPages());
    EXPECT_EQ(dialogs.errors, (QStringList{qv::notAScriptMessage("/dev/zero", "a device"),
                                           qv::notAScriptMessage(fifo, "a pipe (FIFO)")}));
    EXPECT_EQ(fresh.table(3).cell(qv::kColFile, 1), "c1.mp3");
    EXPECT_EQ(fresh.pageButton(1).caption, "1");
}

TEST_F(WallTest, AScriptThatLooksDamagedLoadsWhatItCanAndSaysSo)
{
    putMedia(1, 1000);
    putMedia(2, 1000);
    const QString good = cfg.scripts + "good.rot";
    ASSERT_TRUE(qv::writeScriptFile(good, wall->shownTable()).ok);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray whole = in.readAll();

    // Cut after its first line, as a full disk left it; and the same start followed by noise.
    const QString cut = cfg.scripts + "cut.rot";
    const QString noisy = cfg.scripts + "noisy.rot";
    // firstLine is the offset just past the first CRLF, so the cut file keeps only the header
    // line.
    const qsizetype firstLine = whole.indexOf("\r\n") + 2;
    QByteArray noise;
    for (int i = 0; i < 3000; ++i)
        noise += char((i * 73 + 11) % 251 + 1);
    // The noisy file keeps 40 bytes beyond the header and then 3000 generated bytes.
    for (const auto &[path, bytes] : {std::pair{cut, whole.left(firstLine)},
                                      std::pair{noisy, whole.left(firstLine + 40) + noise}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    for (const QString &path : {cut, noisy}) {
        dialogs.messages.clear();
        wall->bt_newClick();
        // Each damaged file still opens and returns true, with exactly one message that names the
        // path and says damaged.
        EXPECT_TRUE(wall->OpenPlaylist2(path)) << path.toStdString();
        ASSERT_EQ(dialogs.messages.size(), 1) << path.toStdString();
        EXPECT_TRUE(dialogs.messages[0].contains(path) && dialogs.messages[0].contains("damaged"))
            << dialogs.messages[0].toStdString();
        EXPECT_EQ(wall->nome_selecao[1], path) << "the page still shows what could be read";
    }

    // A whole script says nothing, nor does one that lost only its last carts.
    const QString tail = cfg.scripts + "tail.rot";
    {
        QFile f(tail);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The tail file ends just before the first line starting with 2,2, and no message is
        // expected for it.
        f.write(whole.left(whole.indexOf("\r\n2,2,") + 2));
    }
    dialogs.messages.clear();
    for (const QString &path : {good, tail})
        EXPECT_TRUE(wall->OpenPlaylist2(path));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(WallTest, SaveAsReplacesOnlyARegularFileOrALinkToOne)
{
    putMedia(1, 1000);
    const QString fifo = dir.path() + "/pipe.rot";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.path() + "/folder.rot";
    ASSERT_TRUE(QDir().mkdir(folder));
    // A character device like /dev/null, made here so that a fault can never touch the real one.
    const QString device = dir.path() + "/device.rot";
    // mknod needs privileges the test may lack, so the device case runs only when the node was
    // made.
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    QStringList refused{fifo, folder};
    if (haveDevice)
        refused << device;
    // Each refused target yields one error naming it as not a regular file, and leaves no page
    // name, no button caption and no ini entry.
    for (const QString &target : refused) {
        dialogs.errors.clear();
        dialogs.nextFile = target;
        wall->bt_saveasClick();
        ASSERT_EQ(dialogs.errors.size(), 1) << target.toStdString();
        EXPECT_TRUE(dialogs.errors[0].contains(target) && dialogs.errors[0].contains("not a regular file"))
            << dialogs.errors[0].toStdString();
        EXPECT_TRUE(wall->nome_selecao[1].isEmpty());
        EXPECT_EQ(wall->pageButton(1).caption, "1");
        EXPECT_EQ(qv::IniFile(dir.path() + "/quelvora.ini").readString("Config", "page1", "<none>"), "<none>");
    }
    // The refused targets are still the same kinds of file afterwards.
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (haveDevice) {
        ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A link to a script is followed: the link stays, the script it names is replaced.
    const QString real = cfg.scripts + "real.rot";
    ASSERT_TRUE(qv::writeScriptFile(real, qv::PageTable(9, 26)).ok);
    const QString link = dir.path() + "/today.rot";
    ASSERT_TRUE(QFile::link(real, link));
    dialogs.errors.clear();
    dialogs.nextFile = link;
    wall->bt_saveasClick();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    qv::PageTable back;
    ASSERT_TRUE(qv::readScriptFile(real, back).ok);
    EXPECT_EQ(back.cell(qv::kColFile, 1), "c1.mp3");
    // The page name keeps the link's path, not the path of the script it points to.
    EXPECT_EQ(wall->nome_selecao[1], link);
}

} // namespace

namespace {

// Two studios with the same page open from a shared folder.
TEST_F(WallTest, SavingAPageAnotherStudioChangedAsksOverwriteReloadOrCancel)
{
    // Both walls open the same script file in the scripts folder.
    const QString shared = cfg.scripts + "shared.rot";

    // The choice is the index of the pressed button in Overwrite, Reload, Cancel. fileIsOurs and
    // pageIsTheirs say whose cart rows end up on disk and on the shown page.
    const struct {
        const char *what;
        int choice; // 0 overwrite, 1 reload, 2 cancel
        bool cartOnAir;
        bool fileIsOurs, pageIsTheirs;
    } cases[] = {
        {"overwrite", 0, false, true, false},
        {"reload", 1, false, false, true},
        {"reload refused under a playing cart", 1, true, false, false},
        {"cancel", 2, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        wall->canal[1] = {};
        wall->bt_newClick();
        putMedia(1, 61000, "Common");
        ASSERT_TRUE(qv::writeScriptFile(shared, wall->shownTable()).ok);
        // Each round starts from a fresh page saved to the shared file and opened by this wall.
        ASSERT_TRUE(wall->openScript(shared));
        // The other studio opens the same page, changes cart 3 and saves it first.
        qv::test::FakeDialogs otherDialogs;
        qv::AppSettings otherCfg = cfg;
        // The other wall has its own ini file and a copy of the settings, but shares the clock.
        CartWall other(otherCfg, clock, otherDialogs, dir.path() + "/other.ini");
        ASSERT_TRUE(other.openScript(shared));
        audioFile("theirs.mp3");
        qv::writeCartRow(other.shownTable(), 3,
                         qv::CartRow::media(3, dir.path() + "/", "theirs.mp3", "02:00", 120000, "Theirs", {},
                                            qv::kDesignedCartColour));
        ASSERT_TRUE(other.savePage(1));
        EXPECT_TRUE(otherDialogs.questions.isEmpty()); // unchanged since it was loaded: no question

        // Our wall changes cart 5 after the other studio's save, so its save finds a file changed
        // since it was loaded.
        putMedia(5, 30000, "Ours");
        if (c.cartOnAir)
            wall->canal[1] = {1, 1, qv::clRed};
        dialogs.questions.clear();
        dialogs.messages.clear();
        dialogs.choiceButtons.clear();
        dialogs.choices = {c.choice};
        // Only Overwrite saves. Whatever the choice, exactly one question is asked, naming the
        // file and offering the three buttons.
        EXPECT_EQ(wall->savePage(1), c.choice == 0);
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_TRUE(dialogs.questions[0].contains("changed by another studio since it was loaded")) << dialogs.questions[0].toStdString();
        EXPECT_TRUE(dialogs.questions[0].contains(shared));
        EXPECT_EQ(dialogs.choiceButtons.value(0), (QStringList{"Overwrite", "Reload", "Cancel"}));

        qv::PageTable onDisk;
        ASSERT_TRUE(qv::readScriptFile(shared, onDisk).ok);
        EXPECT_EQ(onDisk.cell(qv::kColFile, 5) == "c5.mp3", c.fileIsOurs);
        EXPECT_EQ(onDisk.cell(qv::kColFile, 3) == "theirs.mp3", !c.fileIsOurs);
        EXPECT_EQ(wall->shownTable().cell(qv::kColFile, 3) == "theirs.mp3", c.pageIsTheirs);
        EXPECT_EQ(wall->shownTable().cell(qv::kColFile, 5) == "c5.mp3", !c.pageIsTheirs);
        // A reload with cart 1 on air is refused with the still-playing message, so the page keeps
        // our rows and the file keeps theirs.
        EXPECT_EQ(dialogs.messages, c.cartOnAir ? QStringList{"cart 1 still playing"} : QStringList{});
        // After an overwrite or a reload the page and its file agree again: no question.
        if (!c.cartOnAir && c.choice != 2) {
            dialogs.questions.clear();
            EXPECT_TRUE(wall->savePage(1));
            EXPECT_TRUE(dialogs.questions.isEmpty());
        }
    }
}

} // namespace
