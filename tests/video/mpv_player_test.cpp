// The libmpv player with the real library, on a real display: a generated clip opens,
// reports its size and length, is drawn, and ends. Skipped where no OpenGL display exists.
#include "video/mpv_video_player.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// A 2-second test picture with a tone, 320 x 240.
QString makeClip(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=2:size=320x240:rate=25", "-f",
                                        "lavfi", "-i", "sine=f=440:d=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                        "-shortest", path});
    ff.waitForFinished(60000);
    return ff.exitCode() == 0 ? path : QString();
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

// A 320 x 240 window showing the player's surface, as the video screen hosts it.
struct ShownScreen {
    explicit ShownScreen(qv::MpvVideoPlayer &player)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        surface = static_cast<QOpenGLWidget *>(player.surface(&window));
        layout->addWidget(surface);
        window.resize(320, 240);
        window.show();
    }
    QWidget window;
    QOpenGLWidget *surface = nullptr;
};

// The real player on a display that can draw it, its screen shown; skipped elsewhere.
class MpvVideoPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() == QStringLiteral("offscreen") || !QOpenGLContext().create())
            GTEST_SKIP() << "no OpenGL display";
        if (!player.available())
            GTEST_SKIP() << player.lastError().toStdString();
        screen = std::make_unique<ShownScreen>(player);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen->window));
    }

    qv::MpvVideoPlayer player;
    std::unique_ptr<ShownScreen> screen;
    QTemporaryDir dir;
};

TEST_F(MpvVideoPlayer, PlaysAGeneratedClipToItsEnd)
{
    const QString clip = makeClip(dir);
    ASSERT_FALSE(clip.isEmpty());


    int w = 0, h = 0, opened = 0, ended = 0;
    qint64 duration = -1, lastPosition = -1;
    player.events.opened = [&](int fw, int fh, qint64 us) {
        w = fw;
        h = fh;
        duration = us;
        ++opened;
    };
    player.events.position = [&](qint64 us) { lastPosition = us; };
    player.events.ended = [&] { ++ended; };
    player.setVideoFilters(QStringLiteral("hue=b=0:s=1:h=0"));
    player.open(clip, false);

    ASSERT_TRUE(waitFor([&] { return opened > 0; }, 10000)) << player.lastError().toStdString();
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_NEAR(double(duration), 2e6, 0.1e6);

    // Half-way the picture is on the surface: testsrc is colourful, never one flat colour.
    ASSERT_TRUE(waitFor([&] { return lastPosition > 500000; }, 10000));
    const QImage frame = screen->surface->grabFramebuffer();
    QSet<QRgb> colours;
    for (int y = 0; y < frame.height(); y += 8)
        for (int x = 0; x < frame.width(); x += 8)
            colours.insert(frame.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << "the surface shows no picture";

    ASSERT_TRUE(waitFor([&] { return ended > 0; }, 10000));
    EXPECT_EQ(ended, 1);
    EXPECT_GT(lastPosition, 1800000);
}

// A studio has an on-air card and a desktop card: the video's sound goes to the card it is
// given, not to the desktop's default. Heard on a private sound server with two virtual cards.
TEST_F(MpvVideoPlayer, TheSoundGoesToTheCardItIsGiven)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
        GTEST_SKIP() << "pulseaudio and parec are not installed (scripts/install-deps installs them)";
    const QString socket = dir.filePath(QStringLiteral("native"));
    QFile conf(dir.filePath(QStringLiteral("server.pa")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("load-module module-native-protocol-unix socket=" + socket.toUtf8() + " auth-anonymous=1\n"
               "load-module module-null-sink sink_name=desk sink_properties=device.description=Desk\n"
               "load-module module-null-sink sink_name=studio sink_properties=device.description=Studio\n"
               "set-default-sink desk\n");
    conf.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    QProcess server;
    server.setProcessEnvironment(env);
    server.start(QStringLiteral("pulseaudio"), {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                                "--disallow-exit", "-F", conf.fileName(), "--log-level=error"});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(socket); }, 5000));
    qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());

    // What each card plays, as 8 kHz mono.
    auto record = [&](const char *card) {
        auto *rec = new QProcess;
        rec->setProcessEnvironment(env);
        rec->start(QStringLiteral("parec"), {"-d", QString::fromLatin1(card) + ".monitor", "--raw", "--format=s16le",
                                             "--channels=1", "--rate=8000"});
        return std::unique_ptr<QProcess>(rec);
    };
    auto peak = [](QProcess &rec) {
        rec.terminate();
        rec.waitForFinished(3000);
        const QByteArray pcm = rec.readAllStandardOutput();
        int top = 0;
        for (int i = 0; i + 1 < pcm.size(); i += 2)
            top = std::max(top, std::abs(int(qint16(quint8(pcm[i]) | (quint8(pcm[i + 1]) << 8)))));
        return top / 32768.0;
    };
    auto studio = record("studio");
    auto desk = record("desk");
    QTest::qWait(1500);  // both recordings run before anything plays

    const QString clip = makeClip(dir);
    ASSERT_FALSE(clip.isEmpty());
    int ended = 0;
    player.events.ended = [&] { ++ended; };
    player.setAudioDevice(QStringLiteral("pulse/studio"));
    player.open(clip, false);
    const bool done = waitFor([&] { return ended > 0; }, 15000);
    QTest::qWait(300);
    const double onStudio = peak(*studio), onDesk = peak(*desk);
    qunsetenv("PULSE_SERVER");
    server.kill();
    server.waitForFinished(3000);
    ASSERT_TRUE(done);
    EXPECT_GT(onStudio, 0.1) << "the tone did not reach the card it was given";
    EXPECT_LT(onDesk, 0.01) << "the tone went to the desktop's default card";
}

// A file the library cannot play must still end, or the channel that showed it would wait for
// ever: a damaged file, and names that are no regular file (a FIFO nobody writes to would
// hold the library's open for good, a folder it would play as a list).
TEST_F(MpvVideoPlayer, AFileThatCannotBePlayedEnds)
{
    const QString bad = dir.filePath(QStringLiteral("broken.mp4"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const QString fifo = dir.filePath(QStringLiteral("fifo.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.mp4"));
    ASSERT_TRUE(QDir().mkpath(folder));

    for (const QString &path : {bad, fifo, folder}) {
        int ended = 0;
        player.events.ended = [&] { ++ended; };
        player.open(path, false);
        EXPECT_TRUE(waitFor([&] { return ended > 0; }, 10000)) << path.toStdString();
        player.events = {};
    }
}

} // namespace
