// The loudness the check measures on its decode, held against the ffmpeg command's ebur128
// filter on generated signals and on a shared sample, and kept in the cache.
#include "analysis/analysis_pass.h"
#include "analysis/envelope.h"
#include "analysis/file_checker.h"
#include "analysis/loudness_sink.h"
#include "analysis/sample_files.h"
#include "support/ffmpeg_loudness.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>

namespace qv::test {
namespace {

std::optional<Loudness> measure(const QString &path)
{
    EnvelopeSink envelope; // as the check runs it: both sinks on one pass
    LoudnessSink loudness;
    const PassOutcome out = runPass(path.toStdString(), {&envelope, &loudness}, {});
    EXPECT_TRUE(out.finished);
    EXPECT_TRUE(envelope.result());
    return loudness.result();
}

QString lavfi(const QString &folder, const QString &name, const QString &graph, const QStringList &codec)
{
    const QString path = QDir(folder).filePath(name);
    ffmpeg(QStringList{"-f", "lavfi", "-i", graph} + codec + QStringList{path});
    return path;
}

const QStringList kPcm{"-c:a", "pcm_s16le"};
const QStringList kMp3{"-c:a", "libmp3lame", "-b:a", "192k"};

TEST(Loudness, AgreesWithFfmpegOnGeneratedSignals)
{
    QTemporaryDir dir;
    // A 1 kHz stereo sine at -23 dBFS is the EBU's -23 LUFS test tone; at -30 dBFS, -30 LUFS.
    const QString sine = QStringLiteral("aevalsrc=%1*sin(2*PI*1000*t)|%1*sin(2*PI*1000*t):s=%2:d=%3");
    // Quiet material, then a second of a quarter-rate sine whose samples reach 0.92 while the
    // waveform between them reaches 1.3: a true peak of about +2.3 dBTP that a sample peak misses.
    const QString burst = QStringLiteral("aevalsrc=if(between(t\\,2\\,3)\\,1.3*sin(PI/2*n+PI/4)\\,0.05*sin(2*PI*300*t))|"
                                         "if(between(t\\,2\\,3)\\,1.3*sin(PI/2*n+PI/4)\\,0.05*sin(2*PI*300*t)):s=44100:d=5");
    const QString pink = QStringLiteral("anoisesrc=c=pink:a=0.3:seed=1:d=8:r=44100[a];"
                                        "anoisesrc=c=pink:a=0.3:seed=2:d=8:r=44100[b];[a][b]amerge=inputs=2[out0]");
    const struct Case {
        const char *name;
        QString graph;
        QStringList codec;
        double expectedLufs; // NAN: only against ffmpeg
    } cases[] = {
        {"ebu_minus23.wav", sine.arg(0.0707946).arg(48000).arg(20), kPcm, -23.0},
        {"sine_minus30.wav", sine.arg(0.0316228).arg(44100).arg(10), kPcm, -30.0},
        {"sine_minus30.mp3", sine.arg(0.0316228).arg(44100).arg(10), kMp3, NAN}, // the encoder shifts it a little
        {"true_peak_burst.wav", burst, kPcm, NAN},
        {"pink.mp3", pink, kMp3, NAN},
        {"pink_mono.mp3", QStringLiteral("anoisesrc=c=pink:a=0.3:seed=3:d=8:r=44100"), kMp3, NAN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = lavfi(dir.path(), c.name, c.graph, c.codec);
        const auto ours = measure(path);
        const auto ref = ffmpegLoudness(path);
        ASSERT_TRUE(ours && ref);
        EXPECT_NEAR(ours->integratedLufs, ref->integratedLufs, 0.1);
        EXPECT_NEAR(ours->truePeakDbtp, ref->truePeakDbtp, 0.2);
        EXPECT_NEAR(ours->rangeLu, ref->rangeLu, 0.6); // ffmpeg gives it to a tenth
        if (!std::isnan(c.expectedLufs)) {
            EXPECT_NEAR(ours->integratedLufs, c.expectedLufs, 0.1);
        }
    }
    // The burst's true peak lies above its sample peak (20 log10 0.92 = -0.7 dBFS).
    const auto burstLoudness = measure(dir.filePath("true_peak_burst.wav"));
    ASSERT_TRUE(burstLoudness);
    EXPECT_GT(burstLoudness->truePeakDbtp, 2.0);
}

TEST(Loudness, SilenceHasNoLoudnessToBringAnywhere)
{
    QTemporaryDir dir;
    const QString path = lavfi(dir.path(), "silence.wav", "anullsrc=r=44100:cl=stereo:d=4", kPcm);
    const auto ours = measure(path);
    const auto ref = ffmpegLoudness(path);
    ASSERT_TRUE(ours && ref);
    EXPECT_TRUE(ours->silent());
    EXPECT_LE(ref->integratedLufs, -70.0); // ffmpeg's floor for "nothing above the gate"
    EXPECT_EQ(ours->truePeakDbtp, -HUGE_VAL);
}

TEST(Loudness, AgreesWithFfmpegOnASharedSample)
{
    const QString sample = QStringLiteral(QV_TESTDATA_DIR "/audio/mutagen_example.opus");
    if (!QFile::exists(sample))
        GTEST_SKIP() << "no shared samples here";
    const auto ours = measure(sample);
    // What the players play is the decoder's stereo at the file's rate: ffmpeg is given the same.
    const auto ref = ffmpegLoudness(sample);
    ASSERT_TRUE(ours && ref);
    EXPECT_NEAR(ours->integratedLufs, ref->integratedLufs, 0.1);
    EXPECT_NEAR(ours->truePeakDbtp, ref->truePeakDbtp, 0.2);
}

TEST(Loudness, APassStoppedShortMeasuresNothing)
{
    QTemporaryDir dir;
    const QString path = makeMp3(dir.path(), "song.mp3", 3.0);
    LoudnessSink loudness;
    const PassOutcome out = runPass(path.toStdString(), {&loudness}, [](std::int64_t frames) { return frames < 20000; });
    EXPECT_FALSE(out.finished);
    EXPECT_FALSE(loudness.result());
}

// A power cut in the middle of a save: the bytes written stop half-way and nothing is renamed.
class CutShortWrite : public FileCalls {
public:
    ssize_t write(int fd, const void *data, size_t size) const override
    {
        const ssize_t n = FileCalls::system().write(fd, data, size / 2);
        errno = EIO;
        return n > 0 ? -1 : n;
    }
};

// A checker that keeps its results in `cacheFile` and runs as fast as the thread gets.
CheckerOptions fullSpeed(const QString &cacheFile)
{
    CheckerOptions o;
    o.cacheFile = cacheFile;
    o.cpuShare = 1.0;
    o.idlePriority = false;
    return o;
}

TEST(Cache, LoudnessIsKeptAndOnlyAWholeCacheOfThisVersionIsRead)
{
    QTemporaryDir dir;
    const QString cacheFile = dir.path() + "/analysis.cache";
    const QString song = makeMp3(dir.path(), "song.mp3", 4.0);
    {
        FileChecker c(fullSpeed(cacheFile));
        c.look(song);
        ASSERT_TRUE(waitFor([&] { return c.look(song).loudness.has_value(); }));
        const Loudness l = *c.look(song).loudness;
        // ffmpeg's sine source plays at 1/8 of full scale: a real measurement, not a default.
        EXPECT_GT(l.integratedLufs, -40.0);
        EXPECT_LT(l.integratedLufs, 0.0);
    } // the checker keeps its results as it ends
    CacheMap kept;
    ASSERT_TRUE(loadCache(cacheFile, kept, 16 << 20));
    ASSERT_TRUE(kept.value(song).verdict.loudness);
    const Loudness measuredOnce = *kept.value(song).verdict.loudness;
    EXPECT_EQ(measuredOnce, *measure(song));

    // A save cut short leaves the last whole cache in place.
    CacheMap changed = kept;
    changed[song].verdict.loudness->integratedLufs = -5.0;
    QString error;
    EXPECT_FALSE(saveCache(cacheFile, changed, 16 << 20, &error, CutShortWrite()));
    EXPECT_FALSE(error.isEmpty());
    CacheMap after;
    ASSERT_TRUE(loadCache(cacheFile, after, 16 << 20));
    EXPECT_EQ(*after.value(song).verdict.loudness, measuredOnce);

    // A cache of the version before loudness is not read; the next run measures and rewrites it.
    QFile f(cacheFile);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(4);
    const char versionOne[4] = {0, 0, 0, 1};
    f.write(versionOne, 4);
    f.close();
    CacheMap old;
    EXPECT_FALSE(loadCache(cacheFile, old, 16 << 20));
    EXPECT_TRUE(old.isEmpty());
    {
        FileChecker c(fullSpeed(cacheFile));
        c.look(song);
        ASSERT_TRUE(waitFor([&] { return c.look(song).loudness.has_value(); }));
    }
    CacheMap rebuilt;
    ASSERT_TRUE(loadCache(cacheFile, rebuilt, 16 << 20));
    EXPECT_EQ(*rebuilt.value(song).verdict.loudness, measuredOnce);
}

} // namespace
} // namespace qv::test
