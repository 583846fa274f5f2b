#include "single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace qv {

namespace {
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

void SingleInstance::takeLines(QByteArray &pending)
{
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        if (line == kRaise) {
            emit raiseRequested();
        } else if (line.startsWith(kOpen)) {
            const QString path = QUrl::fromPercentEncoding(line.mid(kOpen.size()));
            if (!path.isEmpty())
                emit openRequested(path);
        }
    }
}

bool SingleInstance::claim(const QString &scriptFile)
{
    {
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (probe.waitForConnected(1000)) {
            const QByteArray r = request(scriptFile);
            const bool sent = probe.write(r) == r.size() && probe.waitForBytesWritten(1000);
            if (!sent && !scriptFile.isEmpty())
                std::fprintf(stderr, "quelvora: the running Quelvora could not be given %s\n",
                             scriptFile.toLocal8Bit().constData());
            probe.disconnectFromServer();
            return false;
        }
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
                takeLines(*pending);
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
