/*
 * Tests TagServices::le_tags, which reads a file given as folder plus name and fills tags() and
 * frameData(). Each file is an optional ID3v2 tag, then one second of MP3 audio encoded once for
 * the whole suite, then an optional ID3v1 trailer. When an ID3v2 tag is present it supplies every
 * value and ID3v1 is ignored, and frames with undefined text encodings are dropped. 8-bit text is
 * read as UTF-8 or Windows-1252, and only an .mp3 extension, in any letter case, is read. A failed
 * read leaves empty values rather than those of the previous call.
 */
#include "audio/tags/tag_services.h"
#include "mp3_builder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace qv::test;

class LeTags : public ::testing::Test {
protected:
    // Encodes the audio once for all tests. Without ffmpeg the pointers stay null and SetUp skips
    // every test.
    static void SetUpTestSuite()
    {
        if (ffmpegPath().isEmpty())
            return;
        s_dir = new QTemporaryDir;
        s_audio = new QByteArray(encodeTone(*s_dir, {"-q:a", "4"}));
    }
    // Nulling the pointers lets a repeated run of the suite start from the same state.
    static void TearDownTestSuite()
    {
        delete s_audio;
        delete s_dir;
        s_audio = nullptr;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!s_audio || s_audio->isEmpty())
            GTEST_SKIP() << "the ffmpeg command is needed to make MP3 audio";
    }

    // Writes v2 + audio + v1 under `name` in a fresh folder; returns the folder with '/'.
    QString make(const QString &name, const QByteArray &v2, const QByteArray &v1)
    {
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
        // returning void. Each test has its own m_dir, so names clash only within one test, where
        // the file is simply overwritten.
        const QString folder = m_dir.path() + '/';
        EXPECT_TRUE(writeFile(folder + name, v2 + *s_audio + v1));
        return folder;
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline QByteArray *s_audio = nullptr;
    QTemporaryDir m_dir;
    TagServices tags;
};

// Track 4 makes a v1.1 block, so the comment is cut to 28 bytes; "V1 Comment" still fits.
const QByteArray kV1 = id3v1Block("V1 Title", "V1 Artist", "V1 Album", "1999", "V1 Comment", 4);

TEST_F(LeTags, Id3v1AloneFillsFiveValues)
{
    tags.le_tags(make("a.mp3", {}, kV1), "a.mp3");
    const TagValues &t = tags.tags();
    EXPECT_EQ(t.title, "V1 Title");
    EXPECT_EQ(t.artist, "V1 Artist");
    EXPECT_EQ(t.album, "V1 Album");
    EXPECT_EQ(t.year, "1999");
    EXPECT_EQ(t.comment, "V1 Comment");
    EXPECT_TRUE(t.track.isEmpty()) << "the ID3v1 track is not a naming value";
    EXPECT_TRUE(t.composer.isEmpty());
    EXPECT_TRUE(tags.frameData().valid);
    EXPECT_EQ(tags.frameData().sampleRateHz, 44100);
    EXPECT_NEAR(tags.frameData().durationMs, 1000, 100);
}

TEST_F(LeTags, Id3v2ReplacesEveryValueEvenWithNothing)
{
    // No title, album, year or comment frames: those come out empty, not from ID3v1.
    const QByteArray v2 = id3v2Block({latin1Frame("TPE1", "V2 Artist"), latin1Frame("TCOM", "Composer"),
                                      latin1Frame("TRCK", "02/10")});
    // kV1 is present too, yet missing ID3v2 frames give empty values because the two tags are
    // never merged.
    tags.le_tags(make("b.mp3", v2, kV1), "b.mp3");
    const TagValues &t = tags.tags();
    EXPECT_EQ(t.title, "");
    EXPECT_EQ(t.artist, "V2 Artist");
    EXPECT_EQ(t.album, "");
    EXPECT_EQ(t.year, "");
    EXPECT_EQ(t.comment, "");
    EXPECT_EQ(t.composer, "Composer");
    EXPECT_EQ(t.track, "02/10");
}

TEST_F(LeTags, Id3v2ValuesWin)
{
    const QByteArray v2 = id3v2Block({latin1Frame("TIT2", "V2 Title"), latin1Frame("TALB", "V2 Album"),
                                      latin1Frame("TYER", "2004"), commentFrame("V2 Comment")});
    tags.le_tags(make("c.mp3", v2, kV1), "c.mp3");
    const TagValues &t = tags.tags();
    EXPECT_EQ(t.title, "V2 Title");
    // Artist is empty despite "V1 Artist" in the trailer, for the same reason.
    EXPECT_EQ(t.artist, "");
    EXPECT_EQ(t.album, "V2 Album");
    EXPECT_EQ(t.year, "2004");
    EXPECT_EQ(t.comment, "V2 Comment");
}

TEST_F(LeTags, EightBitFramesAreReadAsUtf8OrWindows1252)
{
    // TIT2 holds valid UTF-8, while TPE1 holds bytes that are not UTF-8 and must be read as
    // Windows-1252 (0xE9 é, 0x96 en dash). TALB is UTF-16 with characters outside both 8-bit
    // encodings.
    const QByteArray v2 = id3v2Block({latin1Frame("TIT2", "Ol\xC3\xA1 Mundo"),   // UTF-8 bytes
                                      latin1Frame("TPE1", "Beyonc\xE9 \x96 Jay"), // Windows-1252
                                      utf16Frame("TALB", QString::fromUtf8("Ação 이소라"))});
    tags.le_tags(make("d.mp3", v2, {}), "d.mp3");
    EXPECT_EQ(tags.tags().title, QString::fromUtf8("Olá Mundo"));
    EXPECT_EQ(tags.tags().artist, QString::fromUtf8("Beyoncé – Jay"));
    EXPECT_EQ(tags.tags().album, QString::fromUtf8("Ação 이소라"));
}

TEST_F(LeTags, FramesWithAnUndefinedTextEncodingAreLeftOut)
{
    // ID3v2 defines the encoding bytes 0 to 3; anything else is a damaged frame, not text.
    auto withEncoding = [](const char *id, char encoding, const QByteArray &text) {
        return Id3Frame{QByteArray(id), QByteArray(1, encoding) + text};
    };
    // The encoding bytes 7, 0xFF, 4 and 9 all lie outside 0 to 3. Apart from its encoding byte,
    // the COMM frame has the shape of a valid one.
    const QByteArray v2 = id3v2Block({withEncoding("TIT2", '\x07', "Title"), withEncoding("TPE1", '\xFF', "Artist"),
                                      withEncoding("TCOM", '\x04', QByteArray("C\0o\0", 4)),
                                      Id3Frame{"COMM", QByteArray("\x09") + "eng" + QByteArray(1, '\0') + "Note"},
                                      latin1Frame("TALB", "Album")});
    tags.le_tags(make("e.mp3", v2, kV1), "e.mp3");
    const TagValues &t = tags.tags();
    EXPECT_EQ(t.title, "");
    EXPECT_EQ(t.artist, "");
    EXPECT_EQ(t.composer, "");
    EXPECT_EQ(t.comment, "");
    // The valid TALB in the same tag is still read, so one damaged frame does not drop the whole
    // tag, and the comment is not taken from kV1 either.
    EXPECT_EQ(t.album, "Album");
}

// Tags as a common tool writes them: ID3v2.3 (UTF-16 for non-ASCII) and ID3v1.
TEST_F(LeTags, TagsWrittenByFfmpegAreRead)
{
    // Later options override encodeTone's defaults, so ffmpeg writes its own ID3v2.3 tag and ID3v1
    // trailer. The non-ASCII title and artist exercise its UTF-16 frames.
    const QByteArray audio =
        encodeTone(*s_dir, {"-q:a", "4", "-id3v2_version", "3", "-write_id3v1", "1", "-metadata",
                            QString::fromUtf8("title=Ação, Vol. 2"), "-metadata",
                            QString::fromUtf8("artist=Zé & Cia"), "-metadata", "album=Ao Vivo",
                            "-metadata", "composer=Tom", "-metadata", "track=7"});
    ASSERT_FALSE(audio.isEmpty());
    const QString folder = m_dir.path() + '/';
    ASSERT_TRUE(writeFile(folder + "f.mp3", audio));
    tags.le_tags(folder, "f.mp3");
    EXPECT_EQ(tags.tags().title, QString::fromUtf8("Ação, Vol. 2"));
    EXPECT_EQ(tags.tags().artist, QString::fromUtf8("Zé & Cia"));
    EXPECT_EQ(tags.tags().album, "Ao Vivo");
    EXPECT_EQ(tags.tags().composer, "Tom");
    EXPECT_EQ(tags.tags().track, "7");
    EXPECT_TRUE(tags.lastRead().id3v1.present);
    // -q:a 4 gives VBR audio, so a Xing header must be found after ffmpeg's own tag.
    EXPECT_TRUE(tags.frameData().vbrHeaderFound());
}

TEST_F(LeTags, ExtensionDecidesInAnyLetterCase)
{
    const QString folder = make("Upper.MP3", {}, kV1);
    tags.le_tags(folder, "Upper.MP3");
    EXPECT_EQ(tags.tags().title, "V1 Title");

    // Same bytes under names that are no MP3 name: nothing is read.
    for (const QString name : {"same.wav", "same.mp3.bak", "same"}) {
        // QFile::copy does not overwrite an existing file, so each name gets a fresh copy of the
        // tagged bytes.
        ASSERT_TRUE(QFile::copy(folder + "Upper.MP3", folder + name));
        tags.le_tags(folder, name);
        // Each of these reads follows the read of Upper.MP3, so an empty title shows that the
        // previous values are cleared.
        EXPECT_EQ(tags.tags().title, "") << name.toStdString();
        EXPECT_FALSE(tags.frameData().valid) << name.toStdString();
    }
}

TEST_F(LeTags, FolderWithoutTrailingSlashStillFindsTheFile)
{
    QString folder = make("e.mp3", {}, kV1);
    // Drops the trailing '/' that make() adds.
    folder.chop(1);
    tags.le_tags(folder, "e.mp3");
    EXPECT_EQ(tags.tags().title, "V1 Title");
}

TEST_F(LeTags, UnreadableOrDamagedFilesGiveEmptyValues)
{
    const QString folder = m_dir.path() + '/';
    const QByteArray v2 = id3v2Block({latin1Frame("TIT2", "Tagged")});
    // Tags around no audio, a cut-off first frame, random bytes, a folder named like a file.
    writeFile(folder + "tagsonly.mp3", v2 + id3v1Block("Tagged", "", "", "", ""));
    // 60 bytes of audio cut the first frame short.
    writeFile(folder + "cut.mp3", v2 + s_audio->left(60));
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    writeFile(folder + "noise.mp3", noise);
    QDir(folder).mkdir("dir.mp3");

    // dir.mp3 passes the extension check but is a folder, and missing.mp3 does not exist at all.
    for (const QString name : {"tagsonly.mp3", "cut.mp3", "noise.mp3", "dir.mp3", "missing.mp3"}) {
        tags.le_tags(make("ok.mp3", {}, kV1), "ok.mp3"); // values from the previous call must go
        tags.le_tags(folder, name);
        EXPECT_EQ(tags.tags().title, "") << name.toStdString();
        EXPECT_EQ(tags.tags().artist, "") << name.toStdString();
        EXPECT_FALSE(tags.frameData().valid) << name.toStdString();
    }
}

} // namespace
} // namespace qv
