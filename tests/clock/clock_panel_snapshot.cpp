// Draws the clock panel in its LED and text forms, 12-hour mode, into PNG files for a look
// by eye: clock_panel_snapshot [folder] [hh:mm:ss].
#include "clock/clock_panel.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    // The offscreen platform lets widgets be drawn into images without a display; a platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // The time argument must be in hh:mm:ss form; without it the panel shows 14:05:09.
    const QTime at = argc > 2 ? QTime::fromString(QString::fromLatin1(argv[2]), QStringLiteral("hh:mm:ss")) : QTime(14, 5, 9);
    qv::AppSettings cfg;
    cfg.clock_fmt = QStringLiteral("0");
    cfg.language = QStringLiteral("english.lng");
    qv::ManualClock clock(QDateTime(QDate(2022, 8, 17), at));
    qv::ClockDisplay model(cfg, clock, QLocale(QLocale::English, QLocale::UnitedStates));
    qv::ClockPanel panel(model, clock);
    panel.resize(380, 110);
    panel.start();
    const QString led = QDir(folder).filePath(QStringLiteral("clock_led.png"));
    panel.grab().save(led);
    // Clicking the switch button turns the panel to the text clock before the second grab.
    panel.bt_change_clock()->click();
    const QString text = QDir(folder).filePath(QStringLiteral("clock_text.png"));
    panel.grab().save(text);
    std::printf("%s\n%s\n", qPrintable(led), qPrintable(text));
    return 0;
}
