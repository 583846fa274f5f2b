/*
 * Checks that a 24 MiB frame inside an ID3v2 tag is skipped, not read, by both readMp3File and
 * FileDecoder::open. Each test compares a file holding the large frame with a plain file of the
 * same audio and tags. The large frame sits either inside the first tag or in a second tag. The
 * tests count the bytes the process reads through system calls, taken from /proc/self/io. The
 * limit of kBigFrame / 8 is 3 MiB, far below the 24 MiB that a full read would cost.
 */
#include "audio/file_decoder.h"
#include "audio/tags/mp3_file_info.h"
#include "mp3_builder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace qv::test;

// Bytes this process has read through system calls so far (/proc/self/io `rchar`).
qint64 bytesReadSoFar()
{
    // Returns -1 where /proc/self/io cannot be opened or lacks an rchar line; SetUp then skips the
    // tests.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// 24 << 20 is 25165824 bytes.
constexpr qint64 kBigFrame = 24 << 20;

// A tagger that stored a 24 MiB private frame (or picture) between the titles: reading the
// titles, the frame data and the first audio must not read the large frame.
class LargeTag : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ffmpegPath().isEmpty())
            GTEST_SKIP() << "the ffmpeg command is needed to make MP3 audio";
        if (bytesReadSoFar() < 0)
            GTEST_SKIP() << "/proc/self/io is needed to count what is read";
        audio = encodeTone(dir, {"-q:a", "4"});
        ASSERT_FALSE(audio.isEmpty());
        plain = dir.filePath("plain.mp3");
        big = dir.filePath("big.mp3");
        const QByteArray tail = id3v1Block("v1 title", "v1 artist", "", "", "");
        ASSERT_TRUE(writeFile(plain, id3v2Block({latin1Frame("TIT2", "Station ID")}) + audio + tail));
        // The PRIV body is an owner string ended by NUL, then the large data. TPE1 and COMM come
        // after it, so reading them proves the reader jumps over the frame instead of stopping at
        // it.
        ASSERT_TRUE(writeFile(big, id3v2Block({latin1Frame("TIT2", "Station ID"),
                                               {"PRIV", "owner" + QByteArray(1, '\0') + QByteArray(kBigFrame, 'x')},
                                               latin1Frame("TPE1", "Voice"), commentFrame("after the big one")}) +
                                       audio + tail));
        // A small tag followed by a second, large one: FFmpeg reads every tag in a row.
        twoTags = dir.filePath("two.mp3");
        // The large frame here sits in a second tag right after the first, so the reader must step
        // over two tags in a row to reach the audio.
        ASSERT_TRUE(writeFile(twoTags, id3v2Block({latin1Frame("TIT2", "Station ID"), latin1Frame("TPE1", "Voice"),
                                                   commentFrame("after the big one")}) +
                                           id3v2Block({{"PRIV", "owner" + QByteArray(1, '\0') + QByteArray(kBigFrame, 'x')}}) +
                                           audio + tail));
    }

    QTemporaryDir dir;
    QByteArray audio;
    QString plain, big, twoTags;
};

TEST_F(LargeTag, TheReaderKeepsTheTitlesAndFrameDataWithoutReadingTheLargeFrame)
{
    // The plain file is read before the measured span starts. Its values are what the large files
    // must match.
    const Mp3FileInfo reference = readMp3File(plain);
    for (const QString &file : {big, twoTags}) {
        SCOPED_TRACE(file.toStdString());
        const qint64 before = bytesReadSoFar();
        const Mp3FileInfo info = readMp3File(file);
        // Only reads between the two samples count. That includes the small read of /proc/self/io
        // itself, which stays well under the 3 MiB limit.
        EXPECT_LT(bytesReadSoFar() - before, kBigFrame / 8);

        EXPECT_EQ(info.id3v2.title, "Station ID");
        EXPECT_EQ(info.id3v2.artist, "Voice");
        EXPECT_EQ(info.id3v2.comment, "after the big one");
        EXPECT_EQ(info.id3v1.title, "v1 title");
        ASSERT_TRUE(info.frame.valid);
        EXPECT_EQ(info.frame.vbrHeader, reference.frame.vbrHeader);
        EXPECT_EQ(info.frame.sampleRateHz, reference.frame.sampleRateHz);
        EXPECT_NEAR(info.frame.durationMs, reference.frame.durationMs, 30);
    }
}

TEST_F(LargeTag, OpeningForPlayStepsOverTheTagAndFindsTheSameAudio)
{
    std::unique_ptr<FileDecoder> reference;
    // The plain file sets the expected length. The same audio behind a large tag must decode to
    // the same number of frames with the same exactness.
    ASSERT_EQ(FileDecoder::open(plain.toStdString(), 48000, false, reference), AudioError::Ok);
    for (const QString &file : {big, twoTags}) {
        SCOPED_TRACE(file.toStdString());
        const qint64 before = bytesReadSoFar();
        std::unique_ptr<FileDecoder> decoder;
        ASSERT_EQ(FileDecoder::open(file.toStdString(), 48000, false, decoder), AudioError::Ok);
        // The same 3 MiB limit applies when opening for play as when reading tags.
        EXPECT_LT(bytesReadSoFar() - before, kBigFrame / 8);
        EXPECT_EQ(decoder->length_frames(), reference->length_frames());
        EXPECT_EQ(decoder->length_exact(), reference->length_exact());
    }
}

} // namespace
} // namespace qv
