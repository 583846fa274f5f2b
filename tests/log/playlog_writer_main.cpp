// A studio that writes play-log lines and is then killed: the test runs it, waits for
// "written", and sends it SIGKILL while its lines are spooled or on their way.
//   playlog_writer <spool folder> <logs folder> <conninfo> <studio> <lines> <lines per batch>
#include "log/play_log.h"
#include "log/play_log_database.h"
#include "support/fake_dialogs.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 7)
        return 2;
    qv::SystemClock clock;
    qv::test::FakeDialogs dialogs;
    qv::PlayLog log(clock, dialogs, [&] { return a[2]; });
    qv::PlayLogDatabaseConfig cfg{a[3], a[4], a[1], {}};
    cfg.timing.batchLines = a[6].toInt();
    cfg.timing.firstRetryMs = 50;
    cfg.timing.maxRetryMs = 200;
    qv::PlayLogDatabase db(cfg);
    QString error;
    if (!db.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    log.alsoTo = [&db](const QString &line, const QDateTime &when) { db.add(line, when); };
    log.writeStartLines();
    for (int i = 0; i < a[5].toInt(); ++i) {
        const QString t = clock.now().toString(QStringLiteral("hh:mm:ss"));
        QString line = t + QStringLiteral(" [CH1] - ") + t + QStringLiteral(" - ") + t +
                       QStringLiteral(" - [03:10] Killed show song %1").arg(i);
        line += QString(110 - line.size(), u' ') + QStringLiteral(" (/srv/music/)");
        log.grava_log(line);
    }
    std::printf("written\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
