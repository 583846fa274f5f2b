/*
 * Checks how cart captions are built and marked: Monta_Caption chooses between tag texts and the
 * file name and doubles each ampersand, isNok flags a media cart whose file is absent from its
 * folder, and paintedCaption shows that flag with the full path. The NokMarking fixture makes a
 * real temporary folder whose name holds an ampersand, with one empty file in it, so present and
 * missing files are both tried against the disk.
 */
#include "carts/cart_caption.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv {
namespace {

// Each case gives the use-tag flag, title, artist and file name, then the caption expected; a
// title with no artist gives no dash, and an empty title falls back to the file name even when the
// artist is set.
TEST(MontaCaption, TagsFileNameAndAmpersands)
{
    struct {
        const char *useTag, *title, *artist, *file, *caption;
    } cases[] = {
        {"1", "Title", "Artist", "f.mp3", "Title-Artist"},
        {"1", "Title", "", "f.mp3", "Title"},
        {"1", "", "Artist", "f.mp3", "f.mp3"},
        {"0", "Title", "Artist", "f.mp3", "f.mp3"},
        {"true", "Title", "Artist", "f.mp3", "f.mp3"}, // only "1" switches on
        {"1", "Tom & Jerry", "A&B", "f.mp3", "Tom && Jerry-A&&B"},
        {"0", "", "", "R&B.mp3", "R&&B.mp3"},
        {"1", "", "", "", ""},
    };
    // The streamed flag, title and artist name the failing case, since all cases run in one test.
    for (const auto &c : cases)
        EXPECT_EQ(Monta_Caption(c.useTag, c.title, c.artist, c.file), c.caption)
            << c.useTag << "|" << c.title << "|" << c.artist;
}

class NokMarking : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ampersand in the folder name lets the missing-file case check that the full path has
        // it doubled too.
        folder = dir.path() + "/Rock & Roll/";
        ASSERT_TRUE(QDir().mkpath(folder));
        // Opening for writing creates an empty here.mp3; the file only has to exist.
        QFile f(folder + "here.mp3");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    QString folder;
};

TEST_F(NokMarking, OnlyMediaCartsWhoseFileIsMissing)
{
    EXPECT_FALSE(isNok("here.mp3", "M", folder, "here.mp3"));
    EXPECT_TRUE(isNok("gone.mp3", "M", folder, "gone.mp3"));
    // With no file name the path is the folder itself, which is not a file.
    EXPECT_TRUE(isNok("Title", "M", folder, "")) << "a folder is not a file";
    EXPECT_FALSE(isNok("=== TIME ===", "H", "", "=== TIME ===")) << "time entries have no file";
    // An empty caption is never marked, even though its file is missing.
    EXPECT_FALSE(isNok("", "M", folder, "gone.mp3"));
    EXPECT_FALSE(isNok("   ", "M", folder, "gone.mp3")) << "blank caption counts as empty";
}

TEST_F(NokMarking, PaintedCaptionMarksButLeavesTheRow)
{
    const CartRow missing = CartRow::media(3, folder, "gone.mp3", "3:00", 180000, "T", "A", 255);
    const CartRow present = CartRow::media(4, folder, "here.mp3", "3:00", 180000, "T", "A", 255);
    // The copy lets the test prove that painting the caption leaves the row unchanged.
    const CartRow before = missing;

    EXPECT_EQ(paintedCaption(missing, "1"), "<NOK> " + dir.path() + "/Rock && Roll/gone.mp3");
    EXPECT_EQ(missing, before);
    EXPECT_EQ(paintedCaption(present, "1"), "T-A");
    EXPECT_EQ(paintedCaption(present, "0"), "here.mp3");
    EXPECT_EQ(paintedCaption(CartRow::timeEntry(5, 255), "1"), "=== TIME ===");
    EXPECT_EQ(paintedCaption(CartRow{}, "1"), "");
}

} // namespace
} // namespace qv
