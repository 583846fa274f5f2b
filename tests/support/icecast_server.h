/*
 * Brings the server up in order and tears it down in reverse. start() picks a free port, writes a
 * configuration into the temporary folder, launches icecast2 and polls until it accepts
 * connections, then launches ffmpeg as the source and polls the status page until a source shows
 * up. title() and waitForTitle() read that same status page over a raw HTTP request, so they only
 * mean something after start() returned true. The destructor stops the source before the server.
 */
#pragma once
// A real Icecast 2 server of the test's own on the loopback, with a source streaming a tone
// to one mount (a title is only taken for a mount that has a source), read back through the
// server's status page.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <pwd.h>
#include <unistd.h>

namespace qv::test {

class IcecastServer {
public:
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("icecast2")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    }

    QString sourcePassword = QStringLiteral("source-secret");
    QString mount = QStringLiteral("/live");
    int port = 0;

    // False with `why` when the server or its source does not come up.
    bool start(QString *why)
    {
        // Binding port 0 lets the kernel pick a free port; the listener is closed again so
        // icecast2 can bind that port itself.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
        probe.close();
        const QString dir = dir_.path();
        // Icecast will not run as root; it takes another user, who must write its logs.
        const bool root = ::geteuid() == 0;
        // As root the config also gets a changeowner block, so the folder is handed to that user
        // for its logs; the chown result is ignored.
        if (root) {
            if (const passwd *pw = ::getpwnam("nobody"))
                [[maybe_unused]] const int r = ::chown(QFile::encodeName(dir).constData(), pw->pw_uid, pw->pw_gid);
        }
        QFile xml(dir + QStringLiteral("/icecast.xml"));
        xml.open(QIODevice::WriteOnly);
        // The four placeholders are the source password, the port, the log folder and the
        // changeowner block, which is empty when not root.
        xml.write(QStringLiteral(R"(<icecast>
  <limits><clients>20</clients><sources>2</sources></limits>
  <authentication><source-password>%1</source-password>
    <admin-user>admin</admin-user><admin-password>admin-secret</admin-password></authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>%2</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <paths><basedir>/usr/share/icecast2</basedir><logdir>%3</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>
  <logging><errorlog>error.log</errorlog><accesslog>access.log</accesslog><loglevel>2</loglevel></logging>
  <security><chroot>0</chroot>%4</security>
</icecast>
)")
                      .arg(sourcePassword)
                      .arg(port)
                      .arg(dir, root ? QStringLiteral("<changeowner><user>nobody</user><group>nogroup</group></changeowner>")
                                     : QString())
                      .toUtf8());
        xml.close();
        // Merged channels let a failed start report the server's own messages through `why`.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(QStringLiteral("icecast2"), {QStringLiteral("-c"), xml.fileName()});
        // A started process is not yet listening, so the TCP connect is polled for up to ten
        // seconds.
        if (!server_.waitForStarted(5000) || !waitFor([this] { return accepts(); })) {
            *why = QStringLiteral("icecast2 did not start: ") + QString::fromLocal8Bit(server_.readAll());
            return false;
        }
        // With -re the sine is encoded at real-time pace, as a live source would send it, and
        // pushed to the mount with the source password.
        source_.start(QStringLiteral("ffmpeg"),
                      {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                       "-c:a", "libmp3lame", "-b:a", "64k", "-content_type", "audio/mpeg", "-f", "mp3",
                       QStringLiteral("icecast://source:%1@127.0.0.1:%2%3").arg(sourcePassword).arg(port).arg(mount)});
        // The status JSON has a "source" key only once some mount has a connected source.
        if (!source_.waitForStarted(5000) || !waitFor([this] { return !status().value(QStringLiteral("source")).isUndefined(); })) {
            *why = QStringLiteral("the source did not reach icecast2");
            return false;
        }
        return true;
    }

    ~IcecastServer()
    {
        // The source goes first, then the server; each gets three seconds after terminate before
        // it is killed.
        for (QProcess *p : {&source_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(3000);
                }
            }
        }
    }

    // The title the server shows for the mount, or empty.
    QString title()
    {
        // An unreachable server gives an empty object, so the title comes back empty.
        const QJsonValue source = status().value(QStringLiteral("source"));
        return source.toObject().value(QStringLiteral("title")).toString();
    }

    // Waits until the server shows `expected` as the title (its statistics lag the update).
    QString waitForTitle(const QString &expected)
    {
        QString seen;
        // `seen` keeps the last title read even on timeout, so the caller can show what the server
        // had.
        waitFor([&] { return (seen = title()) == expected; });
        return seen;
    }

private:
    template <class F>
    static bool waitFor(F done)
    {
        // Every wait is capped at ten seconds and polls every 50 ms; false means the deadline
        // passed.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (done())
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    bool accepts() const
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        return s.waitForConnected(200);
    }
    QJsonObject status() const
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (!s.waitForConnected(1000))
            return {};
        // HTTP/1.0 makes the server close after its reply, so reading until a second passes with
        // no data collects the whole answer.
        s.write("GET /status-json.xsl HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray all;
        while (s.waitForReadyRead(1000))
            all += s.readAll();
        all += s.readAll();
        // The headers are cut off at the first blank line; the statistics sit under "icestats".
        const QByteArray body = all.mid(all.indexOf("\r\n\r\n") + 4);
        return QJsonDocument::fromJson(body).object().value(QStringLiteral("icestats")).toObject();
    }

    // Holds the configuration and the logs and is removed with the object.
    QTemporaryDir dir_;
    QProcess server_, source_;
};

} // namespace qv::test
