/*
 * Tests for writeMp3Tags, run against a short tone encoded once per suite with ffmpeg and shared
 * by every test. Each test writes a fresh copy into its own temporary folder through make, calls
 * writeMp3Tags, and checks the result two ways: with readMp3File, and with ffprobe as an outside
 * reader. SetUpTestSuite must build the audio before SetUp runs, and SetUp skips every test when
 * the tools are missing or the encoding gave nothing. The failure cases inject a FileCalls whose
 * write, fsync or rename fails, or use a nearly full small disk, and then require the original
 * bytes to be left untouched.
 */
#include "audio/tags/mp3_file_info.h"
#include "audio/tags/mp3_tag_writer.h"
#include "mp3_builder.h"
#include "support/ffprobe_tags.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qv {
namespace {

using namespace qv::test;

// The fixture holds one suite-wide encoding and a per-test folder, so tests share the slow ffmpeg
// step but never share files.
class Mp3TagWriter : public ::testing::Test {
protected:
    // Runs once, before any test. When ffmpeg or ffprobe is absent it returns early and leaves
    // s_audio null, so SetUp skips every test instead of failing it.
    static void SetUpTestSuite()
    {
        if (ffmpegPath().isEmpty() || !haveFfprobe())
            return;
        s_dir = new QTemporaryDir;
        s_audio = new QByteArray(encodeTone(*s_dir, {"-b:a", "128k"}));
    }
    // The pointers are reset to null after deletion, so a repeated suite run in the same process
    // starts with the same state as the first.
    static void TearDownTestSuite()
    {
        delete s_audio;
        delete s_dir;
        s_audio = nullptr;
        s_dir = nullptr;
    }
    // An empty s_audio means the encoding ran but produced nothing, and it is treated like a
    // missing tool.
    void SetUp() override
    {
        if (!s_audio || s_audio->isEmpty())
            GTEST_SKIP() << "the ffmpeg and ffprobe commands are needed";
    }
    // EXPECT rather than ASSERT: the path is returned even when writing fails, so that failure
    // shows up alongside the later checks. The default name "a.mp3" is the one the folder listing
    // in the failed-write test expects.
    QString make(const QByteArray &bytes, const QString &name = QStringLiteral("a.mp3"))
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // These are heap-allocated so they exist only when the tools were found, and they live across
    // all tests of the suite.
    static inline QTemporaryDir *s_dir = nullptr;
    static inline QByteArray *s_audio = nullptr;
    // This is a fresh folder for each test, removed when the test ends, so files from one test
    // never reach another.
    QTemporaryDir m_dir;
};

TEST_F(Mp3TagWriter, BothTagsReadBackByUsAndByFfprobe)
{
    // Each case is a label for SCOPED_TRACE and a write request. Its fields compare in the order
    // title, artist, album, year, comment, composer, track.
    struct Case {
        const char *what;
        Mp3TagWrite w;
    };
    // The last case covers truncation: a 40-character title, a 31-character comment with track 99,
    // and "abcd" as a non-numeric year.
    const Case cases[] = {
        {"plain", {"Title", "Artist", "Album", "2004", "Comment", "Composer", 7}},
        {"accents and a euro sign", {QString::fromUtf8("Ação"), QString::fromUtf8("Zé €"), "Al", "99", "c", "", 12}},
        {"beyond Windows-1252", {QString::fromUtf8("Пісня"), "A", "", "", "", QString::fromUtf8("作曲"), 0}},
        {"fields longer than ID3v1's 30 bytes", {QString(40, u'T'), "A", "B", "abcd", QString(31, u'c'), "", 99}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same "a.mp3" with an old ID3v1 block followed by the audio, so
        // each write starts from the same file.
        const QString path = make(id3v1Block("old", "old", "old", "1111", "old", 3) + *s_audio);
        const ReplaceResult r = writeMp3Tags(path, c.w);
        ASSERT_TRUE(r.ok) << r.error.toStdString();

        const Mp3FileInfo info = readMp3File(path);
        EXPECT_TRUE(info.frame.valid);
        EXPECT_EQ(info.id3v2.title, c.w.title);
        EXPECT_EQ(info.id3v2.artist, c.w.artist);
        EXPECT_EQ(info.id3v2.album, c.w.album);
        EXPECT_EQ(info.id3v2.year, c.w.year);
        EXPECT_EQ(info.id3v2.comment, c.w.comment);
        EXPECT_EQ(info.id3v2.composer, c.w.composer);
        // Track 0 stands for no track, so the ID3v2 track is then expected to be an empty string
        // instead of "0".
        EXPECT_EQ(info.id3v2.track, c.w.track ? QString::number(c.w.track) : QString());

        // ffprobe is checked only for title, artist and composer, which are enough to show that an
        // outside reader accepts the ID3v2 tag.
        const QMap<QString, QString> probe = ffprobeTags(path);
        EXPECT_EQ(probe.value("title"), c.w.title);
        EXPECT_EQ(probe.value("artist"), c.w.artist);
        EXPECT_EQ(probe.value("composer"), c.w.composer);

        // ID3v1: fixed 30-byte fields in Windows-1252, '?' for what it cannot hold, the
        // track in the last comment byte, a year only when it is a number.
        ASSERT_TRUE(info.id3v1.present);
        const auto v1 = [](const QString &s, int width) {
            QString r;
            for (QChar ch : s.left(width))
                r += ch.unicode() > 0xFF && ch != QChar(0x20AC) ? QChar(u'?') : ch;
            return r;
        };
        EXPECT_EQ(info.id3v1.title, v1(c.w.title, 30));
        EXPECT_EQ(info.id3v1.artist, v1(c.w.artist, 30));
        // With a track the comment is limited to 28 characters, so the 31 'c's in the last case
        // are expected back as 28.
        EXPECT_EQ(info.id3v1.comment, v1(c.w.comment, c.w.track ? 28 : 30));
        EXPECT_EQ(info.id3v1.track, c.w.track);
        // The year is expected only when toInt parses it: "2004" and "99" come back, "abcd" comes
        // back empty.
        bool number = false;
        c.w.year.toInt(&number);
        EXPECT_EQ(info.id3v1.year, number ? c.w.year : QString());
    }
}

TEST_F(Mp3TagWriter, KeepsWhatTheEditorDoesNotShow)
{
    // A genre frame in ID3v2 and the ID3v1 genre byte belong to other programs' work.
    const QString path = make(id3v2Block({latin1Frame("TCON", "Jazz"), latin1Frame("TIT2", "Old")}) + *s_audio +
                              id3v1Block("Old", "", "", "", ""));
    // Only the title is set; every other field is empty and the track is 0.
    ASSERT_TRUE(writeMp3Tags(path, {"New", "", "", "", "", "", 0}).ok);
    const QMap<QString, QString> probe = ffprobeTags(path);
    EXPECT_EQ(probe.value("title"), "New");
    EXPECT_EQ(probe.value("genre"), "Jazz");
    // The ID3v1 genre byte must come through the rewrite, because the request carries no genre to
    // replace it.
    EXPECT_EQ(readMp3File(path).id3v1.genre, 12);
    // The audio itself is untouched: the file ends with it plus the new ID3v1 block.
    const QByteArray after = readAll(path);
    // chopped(128) removes the trailing 128-byte ID3v1 block, and what remains must end with the
    // original audio bytes. Only the tags around the audio may change.
    EXPECT_TRUE(after.chopped(128).endsWith(*s_audio));
}

TEST_F(Mp3TagWriter, AFailedWriteIsReportedAndLeavesTheFileAsItWas)
{
    // Makes exactly one file call fail, chosen by step, and sets errno as a real failure would.
    // Every other call goes through to FileCalls.
    struct Failing : FileCalls {
        enum Step { Write, Fsync, Rename } step;
        explicit Failing(Step s) : step(s) {}
        ssize_t write(int fd, const void *d, size_t n) const override
        {
            if (step == Write) {
                errno = ENOSPC;
                return -1;
            }
            return FileCalls::write(fd, d, n);
        }
        int fsync(int fd) const override
        {
            if (step == Fsync) {
                errno = EIO;
                return -1;
            }
            return FileCalls::fsync(fd);
        }
        int rename(const char *a, const char *b) const override
        {
            if (step == Rename) {
                errno = EACCES;
                return -1;
            }
            return FileCalls::rename(a, b);
        }
    };
    // Each failing step is tried on a fresh copy of the file. The trace prints the step as 0 for
    // write, 1 for fsync and 2 for rename.
    for (Failing::Step step : {Failing::Write, Failing::Fsync, Failing::Rename}) {
        SCOPED_TRACE(int(step));
        const QString path = make(id3v1Block("Keep", "Me", "", "", "") + *s_audio);
        const QByteArray before = readAll(path);
        const ReplaceResult r = writeMp3Tags(path, {"New", "", "", "", "", "", 0}, Failing(step));
        EXPECT_FALSE(r.ok);
        // The error must name the file, so the operator can tell which file was left unchanged.
        EXPECT_TRUE(r.error.contains(path)) << r.error.toStdString();
        EXPECT_EQ(readAll(path), before);
        // QDir::Hidden is included so a leftover dot-named temporary file would also appear. Only
        // the original may remain after a failure.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.mp3"});
    }
}

TEST_F(Mp3TagWriter, RefusesWhatIsNoMp3AndChangesNothing)
{
    // The file has an .mp3 name but holds plain text, so the extension alone must not be enough to
    // rewrite it.
    const QString text = make("just some text, no audio at all\n", QStringLiteral("notes.mp3"));
    const ReplaceResult r = writeMp3Tags(text, {"T", "", "", "", "", "", 0});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(text));
    EXPECT_EQ(readAll(text), QByteArray("just some text, no audio at all\n"));

    // A default-constructed request also fails on a file that does not exist and on a folder path.
    EXPECT_FALSE(writeMp3Tags(m_dir.filePath("missing.mp3"), {}).ok);
    EXPECT_FALSE(writeMp3Tags(m_dir.path(), {}).ok);
}

TEST_F(Mp3TagWriter, AFullDiskLeavesTheFileWhole)
{
    // Skipped, with the reason the helper gives, wherever the small disk cannot be mounted.
    SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = disk.filePath("song.mp3");
    ASSERT_TRUE(writeFile(path, *s_audio));
    // Less room than a second copy of the file needs.
    ASSERT_TRUE(disk.fill(s_audio->size() / 2));
    const ReplaceResult r = writeMp3Tags(path, {"Title", "Artist", "", "", "", "", 1});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(path)) << r.error.toStdString();
    // After the refusal the file must hold exactly the bytes written before, and the disk must
    // list no temporary file beside it.
    EXPECT_EQ(readAll(path), *s_audio);
    EXPECT_EQ(disk.entries(), QStringList{"song.mp3"});
}

} // namespace
} // namespace qv
