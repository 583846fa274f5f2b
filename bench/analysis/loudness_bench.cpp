// The loudness measured on the check's decode pass.
//   BM_AccuracyVsFfmpeg  one iteration over generated signals and the shared samples that hold
//                        sound; per file (on stderr) ours and the ffmpeg command's ebur128 with
//                        true peak; counters max_dI_LU (goal <= 0.1) and max_dTP_dB (goal <= 0.2)
//   BM_PassMp3/...       the check's pass over a four-minute 192 kb/s stereo MP3 on this one
//                        thread: decode only, with the waveform, with waveform and loudness (what
//                        the check runs); x_realtime is the song's length over the time taken
//                        (goal >= 100, a four-minute song in <= 2.4 s)
#include "analysis/analysis_pass.h"
#include "analysis/envelope.h"
#include "analysis/loudness_sink.h"
#include "support/ffmpeg_loudness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

QString benchFolder()
{
    const QString d = QDir::temp().filePath(QStringLiteral("qv-loudness-bench"));
    QDir().mkpath(d);
    return d;
}

// Made once and kept between runs.
QString make(const QString &name, const QString &graph, const QStringList &codec)
{
    const QString path = QDir(benchFolder()).filePath(name);
    if (QFile::exists(path))
        return path;
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", graph} + codec +
                                           QStringList{path + ".part." + QFileInfo(name).suffix()});
    ff.waitForFinished(-1);
    QFile::rename(path + ".part." + QFileInfo(name).suffix(), path);
    return path;
}

const QStringList kPcm{"-c:a", "pcm_s16le"};
const QStringList kMp3{"-c:a", "libmp3lame", "-b:a", "192k"};

// Music-like: two tones, a beat and noise.
QString song(int seconds)
{
    return make(QStringLiteral("song_%1s.mp3").arg(seconds),
                QStringLiteral("aevalsrc=0.3*sin(2*PI*220*t)+0.2*sin(2*PI*330*t)*(0.5+0.5*sin(2*PI*2*t))+0.05*(random(0)-0.5)|"
                               "0.3*sin(2*PI*330*t)+0.2*sin(2*PI*220*t)*(0.5-0.5*sin(2*PI*2*t))+0.05*(random(1)-0.5):s=44100:d=%1")
                    .arg(seconds),
                kMp3);
}

std::vector<QString> generated()
{
    const QString sine = QStringLiteral("aevalsrc=%1*sin(2*PI*1000*t)|%1*sin(2*PI*1000*t):s=%2:d=%3");
    return {
        make("ebu_minus23.wav", sine.arg(0.0707946).arg(48000).arg(20), kPcm),
        make("sine_minus30.mp3", sine.arg(0.0316228).arg(44100).arg(10), kMp3),
        make("true_peak_burst.wav",
             "aevalsrc=if(between(t\\,2\\,3)\\,1.3*sin(PI/2*n+PI/4)\\,0.05*sin(2*PI*300*t))|"
             "if(between(t\\,2\\,3)\\,1.3*sin(PI/2*n+PI/4)\\,0.05*sin(2*PI*300*t)):s=44100:d=5",
             kPcm),
        make("pink.mp3",
             "anoisesrc=c=pink:a=0.3:seed=1:d=30:r=44100[a];anoisesrc=c=pink:a=0.3:seed=2:d=30:r=44100[b];"
             "[a][b]amerge=inputs=2[out0]",
             kMp3),
        make("pink_mono.mp3", "anoisesrc=c=pink:a=0.3:seed=3:d=30:r=44100", kMp3),
        make("pink_48k.flac",
             "anoisesrc=c=pink:a=0.1:seed=4:d=30:r=48000[a];anoisesrc=c=pink:a=0.5:seed=5:d=30:r=48000[b];"
             "[a][b]amerge=inputs=2[out0]",
             {"-c:a", "flac"}),
        song(240),
    };
}

std::optional<qv::Loudness> measure(const QString &path)
{
    qv::EnvelopeSink envelope;
    qv::LoudnessSink loudness;
    qv::runPass(path.toStdString(), {&envelope, &loudness}, {});
    return loudness.result();
}

void BM_AccuracyVsFfmpeg(benchmark::State &state)
{
    std::vector<QString> files = generated();
    const QDir shared(QStringLiteral(QV_TESTDATA_DIR "/audio"));
    for (const QString &name : shared.entryList(QDir::Files, QDir::Name))
        if (!name.endsWith(QLatin1String(".md")))
            files.push_back(shared.filePath(name));
    double maxI = 0, maxTp = 0;
    int compared = 0;
    for (auto _ : state) {
        std::fprintf(stderr, "%-48s %9s %9s %9s %9s\n", "file", "I ours", "I ffmpeg", "TP ours", "TP ffmpeg");
        for (const QString &f : files) {
            const auto ref = qv::test::ffmpegLoudness(f);
            const auto ours = measure(f);
            // Silence, and samples too short or damaged to give a loudness, are not compared.
            if (!ref || !ours || ours->silent() || ref->integratedLufs <= -70.0)
                continue;
            ++compared;
            const double dI = std::fabs(ours->integratedLufs - ref->integratedLufs);
            const double dTp = std::fabs(ours->truePeakDbtp - ref->truePeakDbtp);
            maxI = std::max(maxI, dI);
            maxTp = std::max(maxTp, dTp);
            std::fprintf(stderr, "%-48s %9.2f %9.2f %9.2f %9.2f\n", qPrintable(QFileInfo(f).fileName()),
                         ours->integratedLufs, ref->integratedLufs, ours->truePeakDbtp, ref->truePeakDbtp);
        }
    }
    state.counters["files"] = compared;
    state.counters["max_dI_LU"] = maxI;
    state.counters["max_dTP_dB"] = maxTp;
}
BENCHMARK(BM_AccuracyVsFfmpeg)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PassMp3(benchmark::State &state)
{
    const QString path = song(240);
    const int sinks = int(state.range(0)); // 0 decode only, 1 + waveform, 2 + loudness
    double seconds = 0;
    for (auto _ : state) {
        qv::EnvelopeSink envelope;
        qv::LoudnessSink loudness;
        std::vector<qv::BlockSink *> chosen;
        if (sinks >= 1)
            chosen.push_back(&envelope);
        if (sinks >= 2)
            chosen.push_back(&loudness);
        const qv::PassOutcome out = qv::runPass(path.toStdString(), chosen, {});
        seconds = double(out.decodedFrames) / out.rate;
        benchmark::DoNotOptimize(loudness.result());
    }
    state.counters["audio_s"] = seconds;
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PassMp3)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_QUIET); // the shared samples include damaged files on purpose
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
