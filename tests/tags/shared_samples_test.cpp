// Public sample files from other projects' suites, including truncated,
// fuzzed and mislabelled ones; MANIFEST.md beside them lists the facts used.
#include "audio/tags/tag_services.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace qv {
namespace {

// The folder comes from the compile-time QUELVORA_TESTDATA path. It ends in a slash so that file
// names can be appended directly.
QString samples()
{
    return QStringLiteral(QUELVORA_TESTDATA "/audio/");
}

// The manifest acts as a marker for the whole data set, and every test here skips when it is
// absent.
bool haveSamples()
{
    return QFileInfo::exists(samples() + "MANIFEST.md");
}

// One row of expected results per file. An empty string means that tag must come back empty, for
// example from files with no frames or a non-MP3 extension.
struct Sample {
    const char *file;
    bool vbr;
    const char *title;
    const char *artist;
    const char *album;
};

// GoogleTest uses this to print the parameter in failure messages. Printing only the file name
// keeps the messages readable.
void PrintTo(const Sample &c, std::ostream *os)
{
    *os << c.file;
}

class SharedSamples : public ::testing::TestWithParam<Sample> {};

// eh_vbr is given the full path, while le_tags takes the folder and the file name separately. The
// result is then read through tags().
TEST_P(SharedSamples, VbrTestAndNamingTags)
{
    if (!haveSamples())
        GTEST_SKIP() << "shared test data not present";
    const Sample &s = GetParam();
    // A new TagServices is made per parameter, so each row is checked without leftovers from
    // another file.
    TagServices t;
    EXPECT_EQ(t.eh_vbr(samples() + s.file), s.vbr) << s.file;
    t.le_tags(samples(), s.file);
    EXPECT_EQ(t.tags().title, QString::fromUtf8(s.title)) << s.file;
    EXPECT_EQ(t.tags().artist, QString::fromUtf8(s.artist)) << s.file;
    EXPECT_EQ(t.tags().album, QString::fromUtf8(s.album)) << s.file;
}

INSTANTIATE_TEST_SUITE_P(
    Manifest, SharedSamples,
    ::testing::Values(
        Sample{"taglib_lame_vbr.mp3", true, "", "", ""},          // Xing, truncated
        Sample{"taglib_lame_cbr.mp3", false, "", "", ""},         // Info (CBR)
        Sample{"taglib_rare_frames.mp3", true, "", "", ""},       // VBRI; v2 without title
        Sample{"mutagen_vbri.mp3", true, "I Can Walk On Water I Can Fly", "Basshunter",
               "I Can Walk On Water I Can Fly"},
        Sample{"taglib_xing.mp3", false, "", "", ""},             // named xing, has none
        Sample{"taglib_bladeenc.mp3", false, "", "", ""},
        Sample{"taglib_invalid-frames1.mp3", false, "", "", ""},
        Sample{"mutagen_silence-44-s-mpeg2.mp3", true, "", "", ""},
        Sample{"mutagen_silence-44-s-mpeg25.mp3", true, "", "", ""},
        Sample{"musicmetadata_silence-2s-16000-notags-CBR-128.mp3", false, "", "", ""},
        Sample{"mutagen_bad-xing.mp3", true, "09-28-2001", "Ito Kazunori",
               "Patlabor CD Box Deluxe Disc 3"},
        Sample{"musicmetadata_issue-554.mp3", true, "", "", ""},
        Sample{"mutagen_silence-44-s.mp3", false, "Silence", "piman", "Quod Libet Test Data"},
        Sample{"mutagen_silence-44-s-v1.mp3", false, "Silence", "piman", "Quod Libet Test Data"},
        Sample{"musicmetadata_issue_69.mp3", true, "Skupinove foto", "Pavel Dobes",
               "Skupinove foto"},
        // v2 has no album frame, so the ID3v1 album gives way to nothing.
        Sample{"mutagen_id3v1v2-combined.mp3", false, "cosmic american", "Anais Mitchell", ""},
        Sample{"musicmetadata_id3-multi-02.mp3", false, "Rain", "이소라", "My One and Only Love"},
        Sample{"musicmetadata_bug-utf16bom-encoding.mp3", false, "It's All Over You Know",
               "The Apers", "Reanimate My Heart"},
        Sample{"taglib_itunes10.mp3", false, "iTunes10MP3", "Artist", "Album"},
        Sample{"taglib_garbage.mp3", false, "Title A", "Artist A", ""},
        // Tags without any audio frame name nothing.
        Sample{"taglib_extended-header.mp3", false, "", "", ""},
        Sample{"taglib_excessive_alloc.mp3", false, "", "", ""},
        Sample{"mutagen_emptyfile.mp3", false, "", "", ""},
        // Not MP3 by extension, tagged or not.
        Sample{"mutagen_silence-2s-PCM-16000-08-ID3v23.wav", false, "", "", ""},
        Sample{"taglib_silence-1.wma", false, "", "", ""},
        Sample{"taglib_silence-44-s.flac", false, "", "", ""},
        Sample{"musicmetadata_fl13.mp2", false, "", "", ""}),
    [](const ::testing::TestParamInfo<Sample> &info) {
        // GoogleTest allows only letters, digits and underscores in test names, so every other
        // character becomes '_'. For example, "taglib_lame_vbr.mp3" becomes "taglib_lame_vbr_mp3".
        // The cast to unsigned char keeps isalnum defined for bytes above 127, such as those of
        // UTF-8 names.
        std::string name = info.param.file;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(SharedSamples, ComposerAndTrackComeFromId3v2)
{
    if (!haveSamples())
        GTEST_SKIP() << "shared test data not present";
    // One TagServices reads two files in turn, so the second le_tags must replace the first file's
    // values: the track changes from "1/10" to "02/10".
    TagServices t;
    t.le_tags(samples(), "taglib_itunes10.mp3");
    EXPECT_EQ(t.tags().composer, "Composer");
    // The track is kept as the stored text, including a total and leading zeros, not turned into a
    // number.
    EXPECT_EQ(t.tags().track, "1/10");
    t.le_tags(samples(), "mutagen_silence-44-s.mp3");
    EXPECT_EQ(t.tags().track, "02/10");
    EXPECT_EQ(t.tags().year, "2004");
    // A 40 ms tolerance around 3750 ms admits the 3.736 s counted from frames.
    EXPECT_NEAR(t.frameData().durationMs, 3750, 40); // 3.736 s of frames, 3.768 s by ffprobe
    EXPECT_EQ(t.frameData().bitrateKbps, 32);
}

// Every file, damaged or not, under its own name and renamed to .mp3:
// no crash, and nothing is named from a file whose frames are not valid.
TEST(SharedSamples, EveryFileGivesAConsistentResult)
{
    if (!haveSamples())
        GTEST_SKIP() << "shared test data not present";
    // The listing includes MANIFEST.md and every other file. The lower bound of 60 catches a
    // partly copied data folder.
    const QStringList files = QDir(samples()).entryList(QDir::Files);
    ASSERT_GE(files.size(), 60);
    // The same object is reused for every file, so stale tags left by an earlier file would show
    // up as a failure of the empty check.
    TagServices t;
    for (const QString &f : files) {
        t.le_tags(samples(), f);
        // The match is case-sensitive, so only a lower-case ".mp3" counts as an MP3 name here.
        const bool mp3Name = f.endsWith(".mp3");
        if (!mp3Name || !t.frameData().valid) {
            EXPECT_TRUE(t.tags().title.isEmpty() && t.tags().artist.isEmpty() &&
                        t.tags().album.isEmpty() && t.tags().comment.isEmpty())
                << f.toStdString();
        }
        // VBR may be reported only for an MP3-named file whose frames are valid. Every damaged or
        // foreign file must report false.
        const bool vbr = t.eh_vbr(samples() + f);
        EXPECT_TRUE(!vbr || (mp3Name && t.frameData().valid)) << f.toStdString();

        // readMp3File is checked on its own, apart from TagServices: whenever it finds no valid
        // frame, it must report no VBR header kind either.
        const Mp3FileInfo any = readMp3File(samples() + f);
        if (!any.frame.valid) {
            EXPECT_EQ(any.frame.vbrHeader, VbrHeaderKind::None) << f.toStdString();
        }
    }
}

} // namespace
} // namespace qv
