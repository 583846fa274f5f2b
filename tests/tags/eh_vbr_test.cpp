/*
 * Checks how TagServices::eh_vbr and detectVbrHeader tell a Xing VBR header from an Info header, a
 * VBRI header or none. The parameterised suite encodes real MP3s with ffmpeg and puts a small
 * ID3v2 tag in front of each. It then compares the boolean from eh_vbr and the header kind kept in
 * frameData() with the expected values. The other tests cover how the file extension gates the
 * read, what missing or empty files give, and hand-built frames for layouts ffmpeg does not write.
 * Tests that need ffmpeg skip when ffmpegPath() is empty.
 */
#include "audio/tags/tag_services.h"
#include "audio/tags/vbr_header.h"
#include "mp3_builder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace qv {
namespace {

using namespace qv::test;

// One encoding case: `what` labels failures and becomes the test name, `args` are extra ffmpeg
// options, and `header` is the kind the first frame must carry.
struct Encoding {
    const char *what;
    QStringList args;
    VbrHeaderKind header;
};

// Lets gtest print a parameter as its label instead of a byte dump of the struct.
void PrintTo(const Encoding &c, std::ostream *os)
{
    *os << c.what;
}

class EhVbrEncodings : public ::testing::TestWithParam<Encoding> {};

// Real encodes cover the header offsets of MPEG-1/MPEG-2, mono/stereo.
TEST_P(EhVbrEncodings, OnlyXingOrVbriCounts)
{
    if (ffmpegPath().isEmpty())
        GTEST_SKIP() << "the ffmpeg command is needed to make MP3 audio";
    const Encoding &e = GetParam();
    QTemporaryDir dir;
    const QByteArray audio = encodeTone(dir, e.args);
    ASSERT_FALSE(audio.isEmpty()) << e.what;
    const QString path = dir.filePath("x.mp3");
    // The ID3v2 tag in front means the first audio frame is only found after stepping over the
    // tag.
    ASSERT_TRUE(writeFile(path, id3v2Block({latin1Frame("TIT2", "t")}) + audio));

    TagServices s;
    // eh_vbr is true only for a Xing header. An Info header on CBR audio and no header both give
    // false, while frameData still records which one was seen.
    EXPECT_EQ(s.eh_vbr(path), e.header == VbrHeaderKind::Xing) << e.what;
    EXPECT_TRUE(s.frameData().valid) << e.what;
    EXPECT_EQ(s.frameData().vbrHeader, e.header) << e.what;
}

// The mpeg-2 rows use 22050 and 24000 Hz, rates that make ffmpeg write MPEG-2 frames with other
// header offsets. The last two rows are CBR, once with the default Info header and once with
// -write_xing 0, which leaves no header at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, EhVbrEncodings,
    ::testing::Values(
        Encoding{"vbr stereo mpeg-1", {"-q:a", "4"}, VbrHeaderKind::Xing},
        Encoding{"vbr mono mpeg-1", {"-ac", "1", "-q:a", "4"}, VbrHeaderKind::Xing},
        Encoding{"vbr mono mpeg-2", {"-ac", "1", "-ar", "22050", "-q:a", "6"}, VbrHeaderKind::Xing},
        Encoding{"vbr stereo mpeg-2", {"-ar", "24000", "-q:a", "6"}, VbrHeaderKind::Xing},
        Encoding{"cbr with info header", {"-b:a", "128k"}, VbrHeaderKind::Info},
        Encoding{"cbr without header", {"-b:a", "128k", "-write_xing", "0"}, VbrHeaderKind::None}),
    [](const ::testing::TestParamInfo<Encoding> &info) {
        // Test names allow only letters, digits and underscores, so "vbr stereo mpeg-1" becomes
        // "vbr_stereo_mpeg_1".
        std::string name = info.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(EhVbr, ExtensionIsKeptAsFoundAndComparedInLowerCase)
{
    if (ffmpegPath().isEmpty())
        GTEST_SKIP() << "the ffmpeg command is needed to make MP3 audio";
    QTemporaryDir dir;
    const QByteArray vbr = encodeTone(dir, {"-q:a", "4"});
    ASSERT_FALSE(vbr.isEmpty());
    TagServices s;
    const struct {
        const char *name;
        bool expected;
        const char *soExt;
    } cases[] = {{"Song.MP3", true, ".MP3"},
                 {"song.Mp3", true, ".Mp3"},
                 {"song.wav", false, ".wav"},
                 {"song.mp3.part", false, ".part"},
                 {"noext", false, ""}};
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(writeFile(path, vbr));
        EXPECT_EQ(s.eh_vbr(path), c.expected) << c.name;
        // SoExt keeps the last extension exactly as written, so "song.mp3.part" gives ".part" and
        // "Song.MP3" keeps its capitals. Only the comparison ignores letter case.
        EXPECT_EQ(s.SoExt(), c.soExt) << c.name;
    }
    // A dot in a folder name is no extension.
    EXPECT_FALSE(s.eh_vbr(dir.filePath("a.dir/noext")));
    // The dot in "a.dir" belongs to the folder, so the file has no extension and SoExt is empty.
    EXPECT_EQ(s.SoExt(), "");
}

TEST(EhVbr, MissingAndNonMp3FilesGiveFalse)
{
    QTemporaryDir dir;
    TagServices s;
    EXPECT_FALSE(s.eh_vbr(dir.filePath("missing.mp3")));
    EXPECT_FALSE(s.eh_vbr(QString()));
    ASSERT_TRUE(writeFile(dir.filePath("empty.mp3"), {}));
    EXPECT_FALSE(s.eh_vbr(dir.filePath("empty.mp3")));
    // An empty .mp3 passes the extension check but holds no frame to read.
    EXPECT_FALSE(s.frameData().valid);
}

// Header layouts that no local encoder writes.
TEST(DetectVbrHeader, RecognisesVbriAndRejectsNonFrames)
{
    QByteArray frame(64, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB); // MPEG-1 layer III, no CRC
    frame[2] = char(0x90);
    frame[3] = char(0x44); // joint stereo
    // VBRI sits 32 bytes after the 4-byte header whatever the channel mode, so it fills bytes 36
    // to 39.
    frame.replace(36, 4, "VBRI");
    EXPECT_EQ(detectVbrHeader(frame), VbrHeaderKind::Vbri);
    // Cutting to 39 bytes drops the last letter of the tag, so detection needs the whole tag
    // inside the buffer.
    EXPECT_EQ(detectVbrHeader(frame.left(39)), VbrHeaderKind::None);

    QByteArray xing = QByteArray(64, '\0');
    xing.replace(0, 4, QByteArray("\xFF\xFA\x90\x44", 4)); // CRC-protected
    // The 2-byte CRC after the header moves the Xing tag from offset 36 to 38.
    xing.replace(4 + 32 + 2, 4, "Xing");
    EXPECT_EQ(detectVbrHeader(xing), VbrHeaderKind::Xing);

    QByteArray notAFrame = xing;
    notAFrame[0] = 'I';
    // Without the first sync byte the buffer is no frame, even though the Xing tag is still in
    // place.
    EXPECT_EQ(detectVbrHeader(notAFrame), VbrHeaderKind::None);
    // A single byte is too short to hold a frame header.
    EXPECT_EQ(detectVbrHeader(QByteArray("\xFF")), VbrHeaderKind::None);
}

} // namespace
} // namespace qv
