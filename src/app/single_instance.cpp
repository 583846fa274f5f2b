#include "single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace qv {

namespace {
constexpr QByteArrayView kRaise = "raise\n";
}

SingleInstance::SingleInstance(const QString &settingsFolder, QObject *parent)
    : QObject(parent), name_(serverName(settingsFolder))
{
}

QString SingleInstance::serverName(const QString &settingsFolder)
{
    const QByteArray hash = QCryptographicHash::hash(settingsFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("quelvora-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool SingleInstance::claim()
{
    {
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (probe.waitForConnected(1000)) {
            probe.write(kRaise.data(), kRaise.size());
            probe.waitForBytesWritten(1000);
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
            auto handle = [this, peer] {
                if (peer->bytesAvailable() > 0 && peer->readAll().contains("raise"))
                    emit raiseRequested();
            };
            connect(peer, &QLocalSocket::readyRead, this, handle);
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            handle();
        }
    });
    return true;
}

} // namespace qv
