/*
 * Feeds hand-built 128-byte ID3v1 blocks to parseId3v1 and checks the decoded fields. The
 * parameterised cases cover cutting at the first NUL, trimming trailing spaces and reading the
 * v1.1 track byte. They also cover UTF-8 and Windows-1252 text and a title that fills all 30
 * bytes. A last test checks blocks that must not count as a tag.
 */
#include "audio/tags/id3v1_fields.h"
#include "mp3_builder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace qv {
namespace {

using test::id3v1Block;

// One input block plus the expected title, artist, comment and track. The expected track is 0 when
// the block has no v1.1 track byte.
struct V1Case {
    const char *what;
    QByteArray block;
    QString title;
    QString artist;
    QString comment;
    int track;
};

void PrintTo(const V1Case &c, std::ostream *os)
{
    *os << c.what;
}

class Id3v1Parse : public ::testing::TestWithParam<V1Case> {};

TEST_P(Id3v1Parse, FieldsAreCutDecodedAndTrackRead)
{
    const V1Case &c = GetParam();
    const Id3v1Fields f = parseId3v1(c.block);
    ASSERT_TRUE(f.present) << c.what;
    EXPECT_EQ(f.title, c.title) << c.what;
    EXPECT_EQ(f.artist, c.artist) << c.what;
    EXPECT_EQ(f.comment, c.comment) << c.what;
    EXPECT_EQ(f.track, c.track) << c.what;
}

// The windows-1252 and utf-8 rows spell the same word in two byte forms, so the parser must tell
// the encodings apart rather than assume one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Id3v1Parse,
    ::testing::Values(
        // Text after the first NUL is stale data from an older, longer value.
        V1Case{"nul cut", id3v1Block(QByteArray("Short\0OldLongTitle", 18), "Art", "", "", "c"),
               "Short", "Art", "c", 0},
        V1Case{"space padded", id3v1Block("Title      ", "Artist   ", "", "", "x   "), "Title",
               "Artist", "x", 0},
        V1Case{"v1.1 track byte not in comment", id3v1Block("T", "A", "", "", "comment", 7), "T",
               "A", "comment", 7},
        V1Case{"windows-1252", id3v1Block("Caf\xE9 \x93Live\x94", "Jo\xE3o", "", "", ""),
               QString::fromUtf8("Café “Live”"), QString::fromUtf8("João"), "", 0},
        V1Case{"utf-8", id3v1Block("Caf\xC3\xA9", "", "", "", ""), QString::fromUtf8("Café"), "",
               "", 0},
        V1Case{"full width, no terminator", id3v1Block(QByteArray(30, 'x'), "", "", "", ""),
               QString(30, 'x'), "", "", 0}),
    [](const ::testing::TestParamInfo<V1Case> &info) {
        std::string name = info.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(Id3v1Parse, RejectsBlocksThatAreNoTag)
{
    EXPECT_FALSE(parseId3v1(QByteArray()).present);
    EXPECT_FALSE(parseId3v1(QByteArray(128, 'x')).present);
    // A block one byte short of 128 is rejected even with the TAG marker, and 128 bytes without
    // the marker are rejected too.
    EXPECT_FALSE(parseId3v1(id3v1Block("T", "", "", "", "").left(127)).present);
}

} // namespace
} // namespace qv
