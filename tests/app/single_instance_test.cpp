// Two real processes of the program: the second start only brings the first to the front.
#include "app/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

bool serverUp(const QString &name)
{
    QLocalSocket s;
    s.connectToServer(name);
    const bool up = s.waitForConnected(200);
    s.abort();
    return up;
}

TEST(SingleInstance, SecondStartRaisesTheFirstAndEnds)
{
    QTemporaryDir dir;
    const QString cfg = dir.path() + "/cfg/";
    QDir().mkpath(cfg);
    {
        QFile f(cfg + "quelvora.ini");
        f.open(QIODevice::WriteOnly);
        f.write("[Config]\npri_vez=0\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUELVORA_CONFIG_DIR", cfg);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", dir.path() + "/data");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QUELVORA_BINARY, {});
    ASSERT_TRUE(first.waitForStarted(5000));

    // Waiting for a process to come up, not for audio: poll its socket.
    const QString name = qv::SingleInstance::serverName(cfg);
    QElapsedTimer t;
    t.start();
    while (!serverUp(name) && t.elapsed() < 15000)
        QThread::msleep(50);
    ASSERT_TRUE(serverUp(name));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QUELVORA_BINARY, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The first is still running and was asked to come to the front.
    first.waitForReadyRead(3000);
    EXPECT_EQ(first.state(), QProcess::Running);
    const QByteArray log = first.readAllStandardError();
    EXPECT_TRUE(log.contains("raised by a second start")) << log.constData();

    // A shutdown's SIGTERM ends it the normal way: settings saved, no question asked.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    QFile ini(cfg + "quelvora.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[Size]"));
}

} // namespace
