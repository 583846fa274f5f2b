// What the clock panel costs: one paint of the LED clock, and the process's CPU while the
// panel stands shown on the system clock (the window thread wakes once a second).
// Usage: bench_clock [seconds] (default 10); arguments starting with "--" are ignored.
#include "clock/clock_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace qv;

namespace {

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int seconds = 10;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            seconds = std::max(1, std::atoi(argv[i]));
    }

    SystemClock clock;
    {
        LedClock led(clock);
        led.resize(260, 60);
        QImage image(led.size(), QImage::Format_RGB32);
        const int paints = 2000;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < paints; ++i) {
            QPainter p(&image);
            led.render(&p);
        }
        std::printf("LED clock paint (260 x 60): %.1f us\n", t.nsecsElapsed() / 1e3 / paints);
    }

    AppSettings cfg;
    ClockDisplay model(cfg, clock);
    ClockPanel panel(model, clock);
    panel.resize(380, 110);
    panel.start();
    panel.show();
    PaintCounter counter;
    panel.VrLedClock1()->installEventFilter(&counter);
    int secondEvents = 0;
    QObject::connect(&panel, &ClockPanel::secondsChanged, [&] { ++secondEvents; });
    // Settle the first show, then measure.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    counter.paints = 0;
    const double cpu0 = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = processCpuMs() - cpu0;
    const double s = wall.elapsed() / 1000.0;
    std::printf("panel shown %.1f s: %.2f ms CPU per second, %d second events, %d LED paints\n", s, cpu / s,
                secondEvents, counter.paints);
    return 0;
}
