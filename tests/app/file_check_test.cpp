// The background file check as the main window wires it: the wall marks a damaged file,
// and the players and the cue draw the waveform of what they hold.
#include "analysis/sample_files.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "controls/torv_par_button.h"
#include "players/player_view.h"
#include "players/position_bar.h"
#include "support/main_form_fixture.h"
#include "support/tone_files.h"
#include "windows/cue_window.h"

#include <QToolButton>

namespace {

// Adds nothing to MainFormFixture; dir, form, ctx, dialogs, paths, quickChecks and start all come
// from it.
class FileCheckTest : public qv::test::MainFormFixture {};

TEST_F(FileCheckTest, TheWindowMarksDamagedCartsAndDrawsWaveformsOfWhatPlays)
{
    qv::test::makeTone(dir.path(), "a.wav", 5.0, 0.5, 0.25, 8000);
    qv::test::makeTone(dir.path(), "b.wav", 4.0, 0.5, 0.25, 8000);
    // Forty thousand random bytes from a fixed seed, under an .mp3 name, so the check finds no
    // audio where the name promises some; this is the cart expected to be marked.
    qv::test::writeBytes(dir.path() + "/noise.mp3", qv::test::noise(40000, 1));
    qv::PageTable page = qv::createCartPage();
    qv::writeCartRow(page, 1, qv::CartRow::media(1, dir.path() + "/", "a.wav", "00:05", 5000, {}, {}, qv::kDesignedCartColour));
    qv::writeCartRow(page, 2, qv::CartRow::media(2, dir.path() + "/", "noise.mp3", "00:05", 5000, {}, {}, qv::kDesignedCartColour));
    qv::writeCartRow(page, 3, qv::CartRow::media(3, dir.path() + "/", "b.wav", "00:04", 4000, {}, {}, qv::kDesignedCartColour));
    ASSERT_TRUE(qv::writeScriptFile(dir.path() + "/show.rot", page).ok);
    quickChecks = true;
    start("[Config]\npri_vez=0\npage1=" + (dir.path() + "/show.rot").toUtf8() + "\n");
    qv::TMainForm &f = *form;
    auto *cart2 = f.findChild<qv::TorvParButton *>("bt_cart2");
    // The check runs in the background, so the mark is awaited through the event loop rather than
    // read at once; an assertion, since every later step assumes the check has finished.
    ASSERT_TRUE(qv::test::waitFor([&] { return cart2->text().startsWith("<BAD> "); }));
    EXPECT_TRUE(cart2->accessibleName().startsWith("Cart 2, file damaged: ")) << cart2->accessibleName().toStdString();
    // A readable file keeps its plain name, so only the damaged cart carries the mark.
    EXPECT_EQ(f.findChild<qv::TorvParButton *>("bt_cart1")->text(), "a.wav");

    f.findChild<qv::TorvParButton *>("bt_cart1")->click();
    // canal[1] is the first player; clicking cart 1 puts cart 1 there.
    EXPECT_EQ(f.wall().canal[1].cart, 1);
    qv::PositionBar *bar = f.playerView(1)->positionBar();
    // The waveform also comes from the background check, so it too is awaited.
    EXPECT_TRUE(qv::test::waitFor([&] { return bar->hasWaveform(); }));

    // With cue switched on, the next cart click goes to the cue window instead of the air.
    f.findChild<QToolButton *>("bt_cue")->click();
    f.findChild<qv::TorvParButton *>("bt_cart3")->click(); // a cart on air is not cued
    ASSERT_TRUE(ctx->fm_cue);
    ASSERT_EQ(ctx->fm_cue->player().cueFile, dir.path() + "/b.wav");
    EXPECT_TRUE(qv::test::waitFor([&] { return ctx->fm_cue->positionBar()->hasWaveform(); }));
    // The results outlive the run, beside the settings.
    EXPECT_TRUE(qv::test::waitFor([&] { return QFile::exists(paths.settingsFolder + "analysis.cache"); }));
    // A yes queued for the question asked when the window is closed.
    dialogs.answers = {true};
}

} // namespace
