// The browser against its peers on the same files in the same run:
//  1. scanning a tree of 100,000 files in 1,000 folders with "Sub", against
//     `find DIR -type f -printf '%f\n'`;
//  2. the longest stretch the window thread is busy in one go during that scan, with the
//     list shown in a tree view;
//  3. reading the durations of 1,000 real files (the shared samples repeated) as a
//     Duration sort does, against a loop of `ffprobe` over the same files.
// Usage: bench_browser [work folder] [--scan-only] (default /tmp/qv-browser-bench); other arguments are ignored.
#include "browser/file_browser.h"
#include "browser/file_list_view.h"
#include "browser/file_sort.h"
#include "browser/folder_scan.h"
#include "browser/media_probe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace qv;

namespace {

// Every dialog returns at once with no, empty or 0, so the browser never waits on an operator
// during the timed runs, and any question it asks is declined.
class NoDialogs final : public IOperatorDialogs {
public:
    void message(const QString &) override {}
    void error(const QString &) override {}
    bool question(const QString &, QWidget *) override { return false; }
    int runModal(QDialog &, QWidget *) override { return 0; }
    bool chooseColour(qint32, qint32 *, QWidget *) override { return false; }
    QString openFileName(const QString &, const QString &, const QString &, QWidget *) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &, QWidget *) override
    {
        return {};
    }
    QString folderName(const QString &, const QString &, QWidget *) override { return {}; }
};

// 10 top folders x 99 sub-folders (+ the 10 tops) = 1,000 folders, 100 files each.
void makeTree(const QString &root)
{
    // The marker is written only after every folder is filled, so an interrupted build is redone
    // on the next run, while a finished tree is reused as it stands.
    if (QFile::exists(root + "/.complete"))
        return;
    static const char *const exts[] = {".mp3", ".wav", ".txt", ".jpg", ".doc", ".rot", ".mp4", ".log", ".flac", ".pdf"};
    int folders = 0;
    auto fill = [&](const QString &dir) {
        QDir().mkpath(dir);
        ++folders;
        const QByteArray d = QFile::encodeName(dir);
        for (int i = 0; i < 100; ++i) {
            // The extension cycles with i % 10, so each folder holds ten files of each of the ten
            // extensions, e.g. i = 37 gives "file37 track.rot".
            const QByteArray path = d + "/file" + QByteArray::number(i) + " track" + exts[i % 10];
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                // The size cycles with i % 11, independently of the extension, giving 0 to 10
                // bytes, e.g. i = 21 gives a ".wav" of 10 bytes.
                if (::write(fd, "0123456789", size_t(i % 11)) < 0)
                    std::perror("write");
                ::close(fd);
            }
        }
    };
    // Each of the 10 tops is filled, then its 99 sub-folders, so the folder count reaches 1,000
    // and the file count 100,000.
    for (int t = 0; t < 10; ++t) {
        const QString top = root + QStringLiteral("/top%1").arg(t);
        fill(top);
        for (int s = 0; s < 99; ++s)
            fill(top + QStringLiteral("/sub%1").arg(s));
    }
    QFile marker(root + "/.complete");
    marker.open(QIODevice::WriteOnly);
    std::printf("made %d folders of 100 files under %s\n", folders, qPrintable(root));
}

// Wall time from start() to exit, including process start-up; output goes to the null device, so
// reading a pipe costs nothing, and waitForFinished(-1) waits with no time limit.
double runMs(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e6;
}

// CPU time of the calling thread: on a machine shared with other work the wall-clock gap
// between two ticks also counts time the thread waited for a core.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Sorts its own copy and needs at least one value; with the five runs used here it returns index
// 2, the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument is the work folder only when it does not start with '-', so a lone
    // "--scan-only" keeps the default folder.
    const QString work = argc > 1 && argv[1][0] != '-' ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/qv-browser-bench");
    bool scanOnly = false;
    for (int i = 1; i < argc; ++i)
        scanOnly |= QByteArray(argv[i]) == "--scan-only";
    const QString tree = work + "/tree";
    makeTree(tree);

    // --- 1. scan against find (warm cache for both; median of five runs each)
    runMs("find", {tree, "-type", "f", "-printf", "%f\\n"});
    std::vector<double> findRuns, rawRuns, refreshRuns, busyRuns, cpuRuns;
    qsizetype rawRows = 0;
    int listed = 0;
    for (int i = 0; i < 5; ++i)
        findRuns.push_back(runMs("find", {tree, "-type", "f", "-printf", "%f\\n"}));
    for (int i = 0; i < 5; ++i) {
        std::atomic<bool> abort{false};
        QElapsedTimer t;
        t.start();
        // Batches are dropped, so only the scan itself is timed; the row count of the last run is
        // kept for the report.
        rawRows = scan_folder({tree, "*.*", true}, abort, [](RowBatch &&) {});
        rawRuns.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    AppSettings cfg;
    cfg.scripts = work + "/scripts/";
    NoDialogs dialogs;
    SystemClock clock;
    FileBrowser browser(cfg, clock, dialogs);
    FileListView view(browser, cfg);
    view.resize(900, 700);
    // With QV_BENCH_NO_VIEW set the view stays hidden, and the runs are measured without it being
    // shown.
    if (qgetenv("QV_BENCH_NO_VIEW").isEmpty())
        view.show();
    for (int i = 0; i < 5; ++i) {
        // The folder and the Sub option are set afresh before every run, so all five refreshes
        // start from the same state.
        cfg.diretorio = tree + "/";
        browser.ck_subClick(true);
        browser.nova_busca = false;
        // The window thread's longest busy stretch: the largest gap between ticks of a timer
        // that wants to run all the time.
        QElapsedTimer since;
        // The wall-clock gap and the thread's own CPU between ticks are tracked side by side; a
        // large wall gap with little CPU means the thread waited for a core rather than worked.
        double longest = 0, longestCpu = 0, cpuSince = threadCpuMs();
        QTimer probeTimer;
        // An interval of 0 makes the timer fire whenever the event loop is free, so any gap
        // between ticks is a stretch in which the loop was busy.
        probeTimer.setInterval(0);
        QObject::connect(&probeTimer, &QTimer::timeout, [&] {
            longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
            since.restart();
            const double cpu = threadCpuMs();
            longestCpu = std::max(longestCpu, cpu - cpuSince);
            cpuSince = cpu;
        });
        QEventLoop loop;
        // The timed run ends at scanFinished, so refreshRuns covers the scan plus whatever the
        // browser does before emitting it.
        QObject::connect(&browser, &FileBrowser::scanFinished, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        since.start();
        probeTimer.start();
        cpuSince = threadCpuMs();
        browser.refresh_file_list();
        // refresh_file_list() runs before the loop starts, so the timer cannot tick during it; its
        // whole duration is counted here as one stretch, and both baselines are then reset so the
        // first tick measures from after the call.
        longest = std::max(longest, double(since.nsecsElapsed()) / 1e6); // the call itself
        longestCpu = std::max(longestCpu, threadCpuMs() - cpuSince);
        since.restart();
        cpuSince = threadCpuMs();
        loop.exec();
        refreshRuns.push_back(double(t.nsecsElapsed()) / 1e6);
        probeTimer.stop();
        busyRuns.push_back(longest);
        cpuRuns.push_back(longestCpu);
        // Holds the row count of the last run, which is the one reported.
        listed = browser.model().rowCount();
    }
    {
        QElapsedTimer lt;
        lt.start();
        view.doItemsLayout();
        std::printf("one layout of the tree view with %d rows: %.1f ms\n", browser.model().rowCount(), double(lt.nsecsElapsed()) / 1e6);
        // The flag stays false, so the sort always runs to completion.
        const std::atomic<bool> never{false};
        lt.restart();
        const auto order = sortedOrder(browser.model().rows(), kListName, true, never);
        std::printf("sort of %zu rows by name (on the worker): %.1f ms\n", order.size(), double(lt.nsecsElapsed()) / 1e6);
    }
    // Ratios are taken against find's median, e.g. a scan of 120 ms against find at 80 ms prints
    // 1.50x.
    const double find = median(findRuns), raw = median(rawRuns), refresh = median(refreshRuns);
    std::printf("\nscan of %s with Sub (%d rows listed; median of 5)\n", qPrintable(tree), listed);
    std::printf("  find -type f -printf '%%f\\n'      %8.1f ms\n", find);
    std::printf("  folder scan on its thread          %8.1f ms   ratio %.2fx   (%lld rows)\n", raw, raw / find,
                static_cast<long long>(rawRows));
    std::printf("  refresh until listed and sorted    %8.1f ms   ratio %.2fx   (goal <= 1.5x)\n", refresh, refresh / find);
    std::printf("  longest window-thread stretch      %8.1f ms   (worst of 5: %.1f ms; goal <= 50 ms)\n",
                median(busyRuns), *std::max_element(busyRuns.begin(), busyRuns.end()));
    std::printf("    of it on the thread's own CPU    %8.1f ms   (worst of 5: %.1f ms)\n", median(cpuRuns),
                *std::max_element(cpuRuns.begin(), cpuRuns.end()));

    if (scanOnly)
        return 0;

    // --- 3. durations of 1,000 real files
    const QString samples = QStringLiteral(QV_SAMPLES_DIR);
    const QString dfolder = work + "/durations";
    QStringList sources;
    for (const QFileInfo &fi : QDir(samples).entryInfoList(QDir::Files)) {
        if (fi.suffix() != QLatin1String("md"))
            sources << fi.absoluteFilePath();
    }
    if (sources.isEmpty()) {
        std::printf("\nno shared samples in %s: durations not measured\n", qPrintable(samples));
        return 0;
    }
    QDir().mkpath(dfolder);
    QStringList files;
    for (int i = 0; i < 1000; ++i) {
        const QFileInfo src(sources[i % sources.size()]);
        // The copy's name carries a four-digit index, e.g. i = 7 and "a.wav" give "0007-a.wav";
        // copies already present are kept, so later runs reuse them.
        const QString dst = dfolder + QStringLiteral("/%1-%2").arg(i, 4, 10, QChar('0')).arg(src.fileName());
        if (!QFile::exists(dst))
            QFile::copy(src.absoluteFilePath(), dst);
        files << dst;
    }
    // Warm the cache for both.
    for (const QString &f : files) {
        QFile r(f);
        if (r.open(QIODevice::ReadOnly))
            r.readAll();
    }
    QElapsedTimer t;
    t.start();
    qint64 sum = 0;
    for (const QString &f : files)
        sum += probeMedia(f).duration_us;
    const double ours1 = double(t.nsecsElapsed()) / 1e6;

    // As the Duration sort reads them: two threads.
    t.restart();
    std::atomic<int> next{0};
    // Each thread takes the next index from the shared counter, so every file is probed by exactly
    // one thread, e.g. one thread takes 0, the other 1, the first then 2, until the index reaches
    // the list size.
    auto some = [&] {
        for (int i = next++; i < files.size(); i = next++)
            probeMedia(files[i]);
    };
    std::thread helper(some);
    some();
    helper.join();
    const double ours2 = double(t.nsecsElapsed()) / 1e6;

    t.restart();
    // ffprobe is started once per file, so its total includes 1,000 process start-ups.
    for (const QString &f : files)
        runMs("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", f});
    const double ffprobe = double(t.nsecsElapsed()) / 1e6;
    std::printf("\ndurations of 1,000 files (%lld samples repeated)\n", static_cast<long long>(sources.size()));
    std::printf("  ffprobe loop                       %8.1f ms\n", ffprobe);
    std::printf("  in-process, one thread             %8.1f ms   %.0fx faster\n", ours1, ffprobe / ours1);
    std::printf("  in-process, two threads (sort)     %8.1f ms   %.0fx faster   (goal >= 100x)\n", ours2, ffprobe / ours2);
    // The exit code depends on the summed durations, so the results of the single-thread loop are
    // used; it is 1 only when the sum is exactly 42 µs.
    return sum == 42 ? 1 : 0;
}
