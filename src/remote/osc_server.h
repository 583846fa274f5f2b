#pragma once
// Remote control over OSC (UDP): a control surface or the station's automation sends
// "/quelvora/cart/fire ,i 5" and gets "/quelvora/reply ,sss ok|error address text" back; a
// sender that sends "/quelvora/subscribe" is sent "/quelvora/state ,s json" on every change
// (at most ten a second). Datagrams are read on the window thread without ever waiting, so
// nothing on the network can hold it. Off the loopback address every message must carry the
// access token as its first argument.
#include "remote/access_token.h"
#include "remote/remote_command.h"

#include <QHostAddress>
#include <QObject>
#include <QSet>

#include <functional>

class QTimer;
class QUdpSocket;

namespace qv {

class OscServer : public QObject {
    Q_OBJECT
public:
    explicit OscServer(QObject *parent = nullptr);
    ~OscServer() override;

    // Does the action; empty when done, else why not.
    std::function<QString(const RemoteCommand &)> execute;
    // The state as JSON text.
    std::function<QByteArray()> stateJson;
    // A refusal worth the operator's log (an unauthorised sender), never with the token.
    std::function<void(const QString &)> report;

    // Listens on `address`:`port`; a token is required when the address is not loopback.
    // False (with `error`) when the socket cannot be bound or a token is missing.
    bool listen(const QHostAddress &address, quint16 port, const QString &token, QString *error = nullptr);
    void close();
    quint16 port() const;

    // Something a subscriber sees changed: pushed within 100 ms, at most ten times a second.
    void stateChanged();

    // One OSC message, encoded: the address and string arguments.
    static QByteArray encode(const QByteArray &address, const QList<QByteArray> &strings);

private:
    void readDatagrams();
    void handle(const QByteArray &datagram, const QHostAddress &from, quint16 fromPort);
    void reply(const QHostAddress &to, quint16 port, bool ok, const QByteArray &address, const QString &text);
    void pushState();

    QUdpSocket *socket_ = nullptr;
    QTimer *push_ = nullptr;
    QByteArray token_;
    QSet<QPair<QString, quint16>> subscribers_;
    RefusalLog refusals_;
};

} // namespace qv
