#include "single_instance.h"

#include "core/operator_dialogs.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace qv {

namespace {
constexpr QByteArrayView kPing = "ping";
constexpr QByteArrayView kRaise = "raise";
constexpr QByteArrayView kOpen = "open ";
// Far above one request with the longest path; a peer that sends more without a line end is cut off.
constexpr qsizetype kMaxPending = 64 * 1024;
} // namespace

SingleInstance::SingleInstance(const QString &settingsFolder, QObject *parent)
    : QObject(parent), name_(serverName(settingsFolder))
{
}

QString SingleInstance::serverName(const QString &settingsFolder)
{
    const QByteArray hash = QCryptographicHash::hash(settingsFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("quelvora-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

QByteArray SingleInstance::request(const QString &scriptFile)
{
    QByteArray r = kRaise.toByteArray() + '\n';
    if (!scriptFile.isEmpty())
        r += kOpen.toByteArray() + QUrl::toPercentEncoding(scriptFile, "/") + '\n';
    return r;
}

bool SingleInstance::takeLines(QByteArray &pending)
{
    bool acted = false;
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        if (line == kPing) {
            acted = true; // answered, nothing done
        } else if (line == kRaise) {
            acted = true;
            emit raiseRequested();
        } else if (line.startsWith(kOpen)) {
            const QString path = QUrl::fromPercentEncoding(line.mid(kOpen.size()));
            if (!path.isEmpty())
                emit openRequested(path);
        }
    }
    return acted;
}

void SingleInstance::askThrough(IOperatorDialogs &dialogs)
{
    keepWaiting = [this, &dialogs] {
        const QString text =
            QStringLiteral("Quelvora is already running, but it did not answer within %1 seconds: it may be busy "
                           "or frozen.\n\nWait for it to answer, or quit this start?")
                .arg(answerTimeoutMs / 1000.0);
        return dialogs.choose(text, {QStringLiteral("Wait"), QStringLiteral("Quit")}) == 0;
    };
}

bool SingleInstance::waitForAnswer(QLocalSocket &probe) const
{
    QElapsedTimer waited;
    waited.start();
    QByteArray reply;
    while (!reply.contains('\n')) {
        const qint64 left = answerTimeoutMs - waited.elapsed();
        if (left <= 0 || !probe.waitForReadyRead(int(left)))
            return false;
        reply += probe.readAll();
    }
    return reply.startsWith(kAnswer);
}

SingleInstance::Heard SingleInstance::hear(QLocalSocket &probe, const QByteArray &lines) const
{
    if (probe.write(lines) != lines.size() || !probe.waitForBytesWritten(1000))
        return Heard::HungUp;
    while (!waitForAnswer(probe)) {
        if (probe.state() != QLocalSocket::ConnectedState)
            return Heard::HungUp;
        if (!keepWaiting || !keepWaiting()) {
            std::fprintf(stderr, "quelvora: the running Quelvora did not answer\n");
            probe.abort();
            return Heard::GaveUp;
        }
    }
    return Heard::Answered;
}

bool SingleInstance::claim(const QString &scriptFile)
{
    // A frozen instance still takes the connection and the request (the system queues
    // both), so only its answer shows that it heard. One that went away while we waited
    // leaves the place free: look again.
    for (int attempt = 1;; ++attempt) {
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (!probe.waitForConnected(1000))
            break;
        // Something that keeps taking the request and hanging up is no instance to wait for,
        // and no reason to take its place either.
        if (attempt > 3) {
            std::fprintf(stderr, "quelvora: the running Quelvora keeps hanging up\n");
            return false;
        }
        // A ping first: the request goes only to an instance that answers, so one the operator
        // gave up on never acts on it when it comes back.
        const Heard pinged = hear(probe, kPing.toByteArray() + '\n');
        if (pinged == Heard::GaveUp)
            return false;
        if (pinged == Heard::HungUp)
            continue;
        const QByteArray r = request(scriptFile);
        const Heard heard = hear(probe, r);
        if (heard == Heard::GaveUp)
            return false;
        if (heard == Heard::Answered) {
            probe.disconnectFromServer();
            return false;
        }
        if (!scriptFile.isEmpty())
            std::fprintf(stderr, "quelvora: the running Quelvora could not be given %s\n",
                         scriptFile.toLocal8Bit().constData());
    }
    // Nobody answered: a socket file left by a crashed run is stale and goes.
    QLocalServer::removeServer(name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_))
        return true; // cannot guard, but the program must still start
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = server_->nextPendingConnection()) {
            // A request may come in pieces; only whole lines count, so a cut path never loads.
            auto pending = std::make_shared<QByteArray>();
            auto handle = [this, peer, pending] {
                *pending += peer->readAll();
                if (takeLines(*pending) && peer->state() == QLocalSocket::ConnectedState)
                    peer->write(kAnswer.data(), kAnswer.size());
                if (pending->size() > kMaxPending) {
                    pending->clear();
                    peer->abort();
                }
            };
            connect(peer, &QLocalSocket::readyRead, this, handle);
            connect(peer, &QLocalSocket::disconnected, this, handle);
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            handle();
        }
    });
    return true;
}

} // namespace qv
