// Two real processes of the program: the second start brings the first to the front and
// hands it the page script it was given. And the channel between them, in one process.
#include "app/single_instance.h"
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "core/ini_file.h"
#include "support/fake_dialogs.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// A settings folder in `dir` for a program past its first start.
QString startedConfig(const QTemporaryDir &dir)
{
    const QString cfg = dir.path() + "/cfg/";
    QDir().mkpath(cfg);
    QFile f(cfg + "quelvora.ini");
    f.open(QIODevice::WriteOnly);
    f.write("[Config]\npri_vez=0\n");
    return cfg;
}

// The program run headless on those settings, with its data in `dir` too.
QProcessEnvironment programEnvironment(const QTemporaryDir &dir, const QString &cfg)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUELVORA_CONFIG_DIR", cfg);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", dir.path() + "/data");
    return env;
}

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
    const QString cfg = startedConfig(dir);
    const QProcessEnvironment env = programEnvironment(dir, cfg);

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

// The socket's work, done here until `done` or the time is up. No nested event loop: an
// earlier test in this program may have ended the application's loop, and a new one would
// then return at once.
bool processUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

TEST(SingleInstance, TheChannelCarriesAPathWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString cfg = dir.path() + "/cfg/";
    qv::SingleInstance first(cfg);
    ASSERT_TRUE(first.claim());
    QSignalSpy raised(&first, &qv::SingleInstance::raiseRequested);
    QSignalSpy opened(&first, &qv::SingleInstance::openRequested);

    // Bytes a line-based channel could trip on: a line end, a space, a percent sign, non-ASCII.
    const QString path = QString::fromUtf8("/studio/pages/late\nshow 100%25 \u00e7\u00e3o.rot");
    // Sent as a later start sends it once the first has answered its ping (the first shares
    // this thread, so a claim here could not hear it).
    QLocalSocket later;
    later.connectToServer(qv::SingleInstance::serverName(cfg));
    ASSERT_TRUE(later.waitForConnected(1000));
    later.write(qv::SingleInstance::request(path));
    later.waitForBytesWritten(1000);
    later.disconnectFromServer();
    ASSERT_TRUE(processUntil([&opened] { return opened.size() == 1; }, 5000));
    EXPECT_EQ(opened[0][0].toString(), path);
    EXPECT_EQ(raised.size(), 1);

    // A later start killed in the middle of its request, just before the line end: the cut
    // path must not load, even though it names a real file.
    const QString cut = dir.path() + "/a";
    QFile(cut).open(QIODevice::WriteOnly);
    QLocalSocket peer;
    peer.connectToServer(qv::SingleInstance::serverName(cfg));
    ASSERT_TRUE(peer.waitForConnected(1000));
    const QByteArray whole = qv::SingleInstance::request(cut);
    ASSERT_TRUE(whole.endsWith('\n'));
    peer.write(whole.left(whole.size() - 1));
    peer.waitForBytesWritten(1000);
    peer.disconnectFromServer();
    ASSERT_TRUE(processUntil([&raised] { return raised.size() == 2; }, 5000));
    // Let the server see the end of the connection, then look.
    processUntil([] { return false; }, 300);
    EXPECT_EQ(opened.size(), 1);
}

// A running instance whose window thread is stuck: the system still takes the connection
// and the request, but nothing reads them until `thaw` is set. Runs on a thread of its own.
class FrozenInstance {
public:
    explicit FrozenInstance(const QString &name)
    {
        thread_.reset(QThread::create([this, name] {
            QLocalServer server;
            server.setSocketOptions(QLocalServer::UserAccessOption);
            listening = server.listen(name);
            started.release();
            if (!listening || !server.waitForNewConnection(10000))
                return;
            QLocalSocket *peer = server.nextPendingConnection();
            while (!thaw && !stop)
                QThread::msleep(10);
            if (stop)
                return;
            // Every line is answered as a live instance answers, until the start hangs up;
            // what it was asked is kept.
            QByteArray pending;
            while (peer->state() == QLocalSocket::ConnectedState || peer->bytesAvailable() > 0) {
                pending += peer->readAll();
                for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
                    heard += pending.left(end + 1);
                    if (pending.startsWith("ping") || pending.startsWith("raise")) {
                        peer->write(qv::SingleInstance::kAnswer.data(), qv::SingleInstance::kAnswer.size());
                        peer->waitForBytesWritten(1000);
                    }
                }
                peer->waitForReadyRead(200);
            }
            done = true;
        }));
        thread_->start();
        started.acquire();
    }
    ~FrozenInstance()
    {
        stop = true;
        thread_->wait();
    }
    std::atomic_bool thaw = false, stop = false, done = false;
    bool listening = false;
    QByteArray heard; // read once `done`

private:
    QSemaphore started;
    std::unique_ptr<QThread> thread_;
};

// A second start while the first is frozen says so and lets the operator wait or quit; when
// the first comes back during the wait, its answer ends the start as usual.
TEST(SingleInstance, ASilentRunningInstanceIsNamedAndTheOperatorChoosesToWaitOrQuit)
{
    QTemporaryDir dir;
    const QString cfg = dir.path() + "/cfg/";
    struct Case {
        const char *what;
        std::deque<int> choices; // 0: Wait, 1: Quit
        bool thawWhileAsked;
        int questions;
    } cases[] = {
        {"quit at once", {1}, false, 1},
        {"wait, then quit", {0, 1}, false, 2},
        {"wait, and it answers", {0}, true, 1},
    };
    for (const Case &c : cases) {
        FrozenInstance first(qv::SingleInstance::serverName(cfg));
        ASSERT_TRUE(first.listening);
        qv::test::FakeDialogs dialogs;
        dialogs.choices = c.choices;
        qv::SingleInstance second(cfg);
        second.answerTimeoutMs = 300;
        second.askThrough(dialogs);
        const auto ask = second.keepWaiting;
        second.keepWaiting = [&] {
            const bool wait = ask();
            if (c.thawWhileAsked)
                first.thaw = true;
            return wait;
        };
        EXPECT_FALSE(second.claim("/shows/asked.rot")) << c.what << ": a second instance must not start beside a frozen one";
        // The first comes back: a start the operator quit asked it nothing.
        first.thaw = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(first.done); }, 5000)) << c.what;
        EXPECT_EQ(first.heard.contains("raise\n"), c.thawWhileAsked) << c.what << ": " << first.heard.toStdString();
        EXPECT_EQ(first.heard.contains("open "), c.thawWhileAsked) << c.what;
        ASSERT_EQ(dialogs.questions.size(), c.questions) << c.what;
        EXPECT_TRUE(dialogs.questions[0].contains("did not answer")) << dialogs.questions[0].toStdString();
        EXPECT_EQ(dialogs.choiceButtons[0], (QStringList{"Wait", "Quit"})) << c.what;
    }
}

// A page script on the first start's command line becomes the shown page; a later start's
// script reaches the running program and becomes the shown page there.
TEST(SingleInstance, AScriptOnTheCommandLineLoadsInTheRunningProgram)
{
    QTemporaryDir dir;
    const QString cfg = startedConfig(dir);
    auto makePage = [&dir](const QString &name) {
        qv::PageTable t(9, 26);
        qv::writeCartRow(t, 1, qv::CartRow::media(1, dir.path() + "/", "a.mp3", "00:01", 1000, {}, {}, qv::kDesignedCartColour));
        const QString path = dir.path() + "/" + name;
        EXPECT_TRUE(qv::writeScriptFile(path, t).ok);
        return path;
    };
    const QString morning = makePage("morning.rot");
    const QString late = makePage("late show.rot");

    const QProcessEnvironment env = programEnvironment(dir, cfg);

    // Opening a page makes it the one the settings bring back at start: written at once.
    auto waitForPage1 = [&cfg](const QString &want) {
        QElapsedTimer t;
        t.start();
        while (qv::IniFile(cfg + "quelvora.ini").readString("Config", "page1", {}) != want && t.elapsed() < 20000)
            QThread::msleep(50);
        return qv::IniFile(cfg + "quelvora.ini").readString("Config", "page1", {});
    };

    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(dir.path());
    first.start(QUELVORA_BINARY, {"morning.rot"}); // relative to where it starts
    ASSERT_TRUE(first.waitForStarted(5000));
    EXPECT_EQ(waitForPage1(morning), morning);

    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(dir.path());
    second.start(QUELVORA_BINARY, {"late show.rot"});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(waitForPage1(late), late);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
    const QByteArray log = first.readAllStandardError();
    EXPECT_TRUE(log.contains("raised by a second start")) << log.constData();
}

} // namespace
