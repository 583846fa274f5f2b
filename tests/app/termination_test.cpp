// The real program under a session manager's shutdown: SIGTERM ends it the normal way
// even while a box of the start-up waits for an answer.
#include "support/file_bytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using qv::test::readAll;

TEST(Termination, SigtermWhileAStartUpBoxIsOpenEndsTheRunWithItsEndLine)
{
    QTemporaryDir dir;
    const QString cfg = dir.path() + "/cfg/";
    const QString logs = dir.path() + "/logs/";
    QDir().mkpath(cfg);
    QDir().mkpath(logs);
    {
        // A script with nothing in it: the start says it looks damaged and waits for OK.
        QFile script(dir.path() + "/empty.rot");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("9,26\r\n");
        QFile ini(cfg + "quelvora.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\npri_vez=0\npage1=" + script.fileName().toUtf8() + "\n[Files]\nrec_log=1\nlogs=" +
                  logs.toUtf8() + "\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUELVORA_CONFIG_DIR", cfg);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", dir.path() + "/data");
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QUELVORA_BINARY, {});
    ASSERT_TRUE(program.waitForStarted(5000));

    // The start line is written just before the pages load: wait for it (process start-up,
    // not audio), then give the box a moment to open.
    QString day;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        const QStringList files = QDir(logs).entryList({"*.txt"});
        if (!files.isEmpty() && readAll(logs + files[0]).contains("=== START"))
            break;
        QThread::msleep(50);
    }
    const QStringList files = QDir(logs).entryList({"*.txt"});
    ASSERT_FALSE(files.isEmpty());
    QThread::msleep(500);
    ASSERT_EQ(program.state(), QProcess::Running);

    program.terminate();
    const bool ended = program.waitForFinished(10000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "SIGTERM did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(readAll(logs + files[0]).contains("=== END: "));
    EXPECT_TRUE(readAll(cfg + "quelvora.ini").contains("[Size]")); // settings saved
}

} // namespace
