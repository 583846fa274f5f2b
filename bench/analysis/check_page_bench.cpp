// A page of 24 four-minute MP3s loaded on the wall with nothing checked yet, the checks
// running as in the program (idle priority, its share of one core) while carts are fired
// on the engine every few seconds. One iteration; the figures are its counters:
//   check_cpu_pct     CPU of the check thread over the run, in % of one core
//   process_cpu_pct   CPU of the whole process (engine, timers, interface) over the run
//   ui_load_ms        the page load on the interface thread (painting included), and
//   ui_load_lookups_ms  the part of it spent asking the checker (stat + look-up + queueing)
//   ui_lookup_max_ms  longest single look-up
//   ui_result_max_ms  longest a result took on the interface thread (the wall updated and,
//                     for a damaged file, its view repainted)
//   ui_gap_max_ms     longest gap between 1 ms timer ticks of the interface thread (adds
//                     what the machine's other load does); ui_gap_idle_max_ms the same over
//                     20 s before the checks, with the same fires; ui_gap_max_cpu_ms what
//                     the interface thread itself ran during the longest gap (a gap with
//                     little of it was the machine's scheduling, not work of ours)
//   process_idle_cpu_pct  the process over those 20 s, for comparison
//   fire_*_ms         create_stream + play on the interface thread, and from there to the
//                     first mix on the output, without (idle_) and with (busy_) the checks
// QV_CHECK_FILES and QV_CHECK_SECONDS make the page smaller for a quick look; with
// QV_CHECK_DAMAGED=n the last n files are cut in half (each result then repaints the wall).
#include "analysis/file_checker.h"
#include "audio/engine.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/cart_wall.h"
#include "carts/cart_wall_view.h"
#include "carts/script_file.h"
#include "core/clock.h"
#include "support/fake_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

using steady = std::chrono::steady_clock;

int envInt(const char *name, int fallback)
{
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

QString makeMp3(const QString &folder, int i, int seconds)
{
    const QString path = QDir(folder).filePath(QStringLiteral("song%1_%2s.mp3").arg(i, 2, 10, QLatin1Char('0')).arg(seconds));
    if (QFile::exists(path))
        return path;
    // Music-like enough for the decoder: two tones, a beat and noise, different per file.
    const QString expr = QStringLiteral("aevalsrc=0.3*sin(2*PI*%1*t)+0.2*sin(2*PI*%2*t)*(0.5+0.5*sin(2*PI*2*t))+0.05*(random(0)-0.5)|"
                                        "0.3*sin(2*PI*%2*t)+0.2*sin(2*PI*%1*t)*(0.5-0.5*sin(2*PI*2*t))+0.05*(random(1)-0.5):s=44100:d=%3")
                             .arg(220 + 20 * i)
                             .arg(330 + 15 * i)
                             .arg(seconds);
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", expr, "-c:a", "libmp3lame", "-b:a",
                                        "192k", path + ".part.mp3"});
    ff.waitForFinished(-1);
    QFile::rename(path + ".part.mp3", path);
    return path;
}

double processCpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

// CPU time of the thread named `name`, from /proc (ms).
double threadCpuMs(const char *name)
{
    const long ticks = sysconf(_SC_CLK_TCK);
    double total = 0;
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        total += (f.value(11).toDouble() + f.value(12).toDouble()) * 1000.0 / ticks;
    }
    return total;
}

// CPU time of the calling thread (ms).
double threadCpuNowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct Fire {
    double callMs = 0;
    double firstMixMs = 0;
};

Fire fireOnce(qv::Engine &engine, const std::string &file)
{
    Fire f;
    const std::uint64_t before = engine.device_frames(0);
    const auto t0 = steady::now();
    const qv::AudioHandle h = engine.create_stream(file, false);
    engine.play(h);
    f.callMs = std::chrono::duration<double, std::milli>(steady::now() - t0).count();
    while (engine.device_frames(0) == before &&
           std::chrono::duration<double, std::milli>(steady::now() - t0).count() < 5000)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    f.firstMixMs = std::chrono::duration<double, std::milli>(steady::now() - t0).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine.stop(h);
    engine.free_stream(h);
    return f;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void BM_CheckPage(benchmark::State &state)
{
    const int files = std::min(envInt("QV_CHECK_FILES", 24), qv::kCartsPerPage);
    const int seconds = envInt("QV_CHECK_SECONDS", 240);
    const QString samples = QDir::temp().filePath(QStringLiteral("qv-check-bench"));
    QDir().mkpath(samples);
    std::vector<QString> paths;
    for (int i = 1; i <= files; ++i)
        paths.push_back(makeMp3(samples, i, seconds));
    // QV_CHECK_DAMAGED=n: the last n carts hold the first half of their file only.
    const int damagedWanted = std::min(files, int(qgetenv("QV_CHECK_DAMAGED").toInt()));
    for (int i = files - damagedWanted; i < files; ++i) {
        QFile whole(paths[std::size_t(i)]);
        whole.open(QIODevice::ReadOnly);
        const QString cut = QDir(samples).filePath(QStringLiteral("cut%1.mp3").arg(i + 1));
        QFile out(cut);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(whole.readAll().left(whole.size() / 2));
        paths[std::size_t(i)] = cut;
    }
    const QString fireFile = makeMp3(samples, 99, 5);

    qv::Engine engine;
    engine.init(0, 44100);

    for (auto _ : state) {
        QTemporaryDir settings;
        qv::AppSettings cfg;
        qv::SystemClock clock;
        qv::test::FakeDialogs dialogs;
        qv::PageTable page = qv::createCartPage();
        for (int n = 1; n <= files; ++n) {
            const QFileInfo fi(paths[std::size_t(n - 1)]);
            qv::writeCartRow(page, n,
                             qv::CartRow::media(n, fi.absolutePath() + "/", fi.fileName(), "04:00", seconds * 1000.0, {},
                                                {}, qv::kDesignedCartColour));
        }
        const QString script = settings.path() + "/page.rot";
        qv::writeScriptFile(script, page);

        std::vector<double> idleCall, idleMix, busyCall, busyMix;
        std::vector<double> *calls = &idleCall, *mixes = &idleMix;
        double gapMax = 0, gapCpu = 0, tickCpu = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const double cpuNow = threadCpuNowMs();
            if (sinceTick.isValid() && sinceTick.nsecsElapsed() / 1e6 > gapMax) {
                gapMax = sinceTick.nsecsElapsed() / 1e6;
                gapCpu = cpuNow - tickCpu;
            }
            tickCpu = cpuNow;
            sinceTick.restart();
        });
        QTimer fires;
        fires.setInterval(2000);
        QObject::connect(&fires, &QTimer::timeout, [&] {
            // The fire's own wait for the first mix must not count as a hold of the interface.
            ticker.stop();
            const Fire f = fireOnce(engine, fireFile.toStdString());
            calls->push_back(f.callMs);
            mixes->push_back(f.firstMixMs);
            sinceTick.invalidate();
            ticker.start();
        });

        // Twenty seconds with nothing being checked, for comparison.
        const double idleCpu0 = processCpuMs();
        ticker.start();
        fires.start();
        {
            QEventLoop idle;
            QTimer::singleShot(20000, &idle, &QEventLoop::quit);
            idle.exec();
        }
        fires.stop();
        ticker.stop();
        const double idleCpu = processCpuMs() - idleCpu0;
        const double idleGapMax = gapMax;
        gapMax = gapCpu = 0;
        sinceTick.invalidate();
        calls = &busyCall;
        mixes = &busyMix;

        qv::CheckerOptions options;
        options.cacheFile = settings.path() + "/analysis.cache";
        qv::FileChecker checker(options);
        qv::CartWall wall(cfg, clock, dialogs, settings.path() + "/quelvora.ini");
        qv::CartWallView view(wall);
        view.resize(1000, 600);
        view.show();
        auto msOf = [](auto &&work) {
            QElapsedTimer t;
            t.start();
            work();
            return t.nsecsElapsed() / 1e6;
        };
        double lookMs = 0, lookMax = 0, resultMax = 0;
        wall.checkFile = [&](const QString &p) {
            qv::FileVerdict v;
            const double ms = msOf([&] { v = checker.look(p); });
            lookMs += ms;
            lookMax = std::max(lookMax, ms);
            return v;
        };
        int results = 0;
        QObject::connect(&checker, &qv::FileChecker::checked, &wall, [&](const QString &p) {
            ++results;
            resultMax = std::max(resultMax, msOf([&] { wall.fileChecked(p); }));
        });
        QApplication::processEvents();

        const double cpu0 = processCpuMs();
        const double check0 = threadCpuMs("qv-check");
        QElapsedTimer run;
        run.start();
        // The page load: every cart painted, every file queued.
        const double loadMs = msOf([&] { wall.Carrega_roteiro(script); });
        const double loadLookMs = lookMs;
        ticker.start();
        fires.start();
        QEventLoop untilChecked;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!checker.busy() && results >= files)
                untilChecked.quit();
        });
        poll.start(100);
        untilChecked.exec();
        fires.stop();
        ticker.stop();
        const double wallMs = run.elapsed();
        const double cpu = processCpuMs() - cpu0;
        const double check = threadCpuMs("qv-check") - check0;

        int damaged = 0;
        for (int n = 1; n <= files; ++n)
            damaged += wall.cart(n).damage.isEmpty() ? 0 : 1;
        state.SetIterationTime(wallMs / 1000.0);
        state.counters["files"] = files;
        state.counters["damaged"] = damaged;
        state.counters["run_s"] = wallMs / 1000.0;
        state.counters["check_cpu_pct"] = 100.0 * check / wallMs;
        state.counters["process_cpu_pct"] = 100.0 * cpu / wallMs;
        state.counters["ui_load_ms"] = loadMs;
        state.counters["ui_load_lookups_ms"] = loadLookMs;
        state.counters["ui_lookup_max_ms"] = lookMax;
        state.counters["ui_result_max_ms"] = resultMax;
        state.counters["ui_gap_max_ms"] = gapMax;
        state.counters["ui_gap_max_cpu_ms"] = gapCpu;
        state.counters["ui_gap_idle_max_ms"] = idleGapMax;
        state.counters["process_idle_cpu_pct"] = 100.0 * idleCpu / 20000.0;
        state.counters["fire_idle_call_med_ms"] = median(idleCall);
        state.counters["fire_idle_mix_med_ms"] = median(idleMix);
        state.counters["fire_idle_mix_max_ms"] = maxOf(idleMix);
        state.counters["fire_busy_call_med_ms"] = median(busyCall);
        state.counters["fire_busy_call_max_ms"] = maxOf(busyCall);
        state.counters["fire_busy_mix_med_ms"] = median(busyMix);
        state.counters["fire_busy_mix_max_ms"] = maxOf(busyMix);
        state.counters["fires_busy"] = double(busyMix.size());
    }
}

BENCHMARK(BM_CheckPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
