/*
 * Listens for OSC on one UDP socket, decodes each datagram with decodeOscMessage and answers every
 * message with a /quelvora/reply datagram to the sender's address and port. State queries and
 * subscriptions are handled here; anything else is parsed by parseOscCommand and handed to
 * execute, whose empty string means success. stateChanged starts a single-shot timer, and when it
 * fires pushState sends one state datagram to every subscriber, so changes close together go out
 * as one push.
 */
#include "remote/osc_server.h"

#include "remote/osc_codec.h"

#include <QTimer>
#include <QUdpSocket>


#include <memory>

namespace qv {

namespace {

// At most 16 distinct host and port pairs; a new sender beyond that is refused, but a known one
// may subscribe again.
constexpr int kMaxSubscribers = 16;
constexpr int kPushIntervalMs = 100;
constexpr qint64 kMaxDatagram = 8192; // far above any command; a bigger one is dropped unread

} // namespace

OscServer::OscServer(QObject *parent) : QObject(parent)
{
    // Single-shot, so a burst of stateChanged calls yields one push, 100 ms after the first of
    // them.
    push_ = new QTimer(this);
    push_->setSingleShot(true);
    push_->setInterval(kPushIntervalMs);
    connect(push_, &QTimer::timeout, this, &OscServer::pushState);
}

OscServer::~OscServer() = default;

bool OscServer::listen(const QHostAddress &address, quint16 port, const QString &token, QString *error)
{
    // Closing first drops the old socket and all subscribers, so a failed listen leaves the server
    // closed rather than on its old port.
    close();
    if (!address.isLoopback() && token.isEmpty()) {
        if (error)
            *error = QStringLiteral("OSC on %1 needs an access token; it listens on 127.0.0.1 without one")
                         .arg(address.toString());
        return false;
    }
    socket_ = new QUdpSocket(this);
    if (!socket_->bind(address, port)) {
        if (error)
            *error = QStringLiteral("OSC cannot listen on %1 port %2: %3").arg(address.toString()).arg(port).arg(socket_->errorString());
        delete socket_;
        socket_ = nullptr;
        return false;
    }
    token_ = token.toUtf8();
    connect(socket_, &QUdpSocket::readyRead, this, &OscServer::readDatagrams);
    return true;
}

void OscServer::close()
{
    delete socket_;
    socket_ = nullptr;
    subscribers_.clear();
}

quint16 OscServer::port() const
{
    return socket_ ? socket_->localPort() : 0;
}

QByteArray OscServer::encode(const QByteArray &address, const QList<QByteArray> &strings)
{
    return encodeOscMessage(address, strings);
}

void OscServer::readDatagrams()
{
    while (socket_ && socket_->hasPendingDatagrams()) {
        const qint64 size = socket_->pendingDatagramSize();
        QHostAddress from;
        quint16 fromPort = 0;
        // The buffer is capped at kMaxDatagram. A larger datagram is still read, which takes it
        // off the queue, and is then skipped because its size exceeds the cap.
        QByteArray datagram(qsizetype(std::clamp<qint64>(size, 0, kMaxDatagram)), Qt::Uninitialized);
        const qint64 got = socket_->readDatagram(datagram.data(), datagram.size(), &from, &fromPort);
        if (got < 0 || size > kMaxDatagram)
            continue;
        datagram.truncate(qsizetype(got));
        handle(datagram, from, fromPort);
    }
}

void OscServer::handle(const QByteArray &datagram, const QHostAddress &from, quint16 fromPort)
{
    const OscMessageIn in = decodeOscMessage(datagram, token_);
    const QByteArray &address = in.address;
    if (!in.error.isEmpty()) {
        reply(from, fromPort, false, address, in.error);
        return;
    }
    if (!in.authorised) {
        refusals_.report = report;
        refusals_.refused(from.toString(),
                          QStringLiteral("OSC: a message from %1 without the access token was refused").arg(from.toString()));
        reply(from, fromPort, false, address, QStringLiteral("Unauthorised: the access token is missing or wrong"));
        return;
    }

    // State and subscription addresses are answered before numbersError is looked at, so they take
    // any arguments.
    if (address == "/quelvora/state") {
        reply(from, fromPort, true, address, QString::fromUtf8(stateJson ? stateJson() : QByteArray("{}")));
        return;
    }
    if (address == "/quelvora/subscribe" || address == "/quelvora/unsubscribe") {
        // A subscriber is the sender's address text plus its port, so two programs on one host
        // count as two subscribers.
        const QPair<QString, quint16> who{from.toString(), fromPort};
        if (address == "/quelvora/unsubscribe")
            subscribers_.remove(who);
        else if (subscribers_.size() >= kMaxSubscribers && !subscribers_.contains(who)) {
            reply(from, fromPort, false, address, QStringLiteral("Too many subscribers"));
            return;
        } else
            subscribers_.insert(who);
        reply(from, fromPort, true, address, QString());
        return;
    }
    if (!in.numbersError.isEmpty()) {
        reply(from, fromPort, false, address, in.numbersError);
        return;
    }
    const ParsedCommand parsed = parseOscCommand(QString::fromUtf8(address), in.numbers);
    if (!parsed.command) {
        reply(from, fromPort, false, address, parsed.error);
        return;
    }
    const QString failure = execute ? execute(*parsed.command) : QStringLiteral("Remote control is not wired");
    reply(from, fromPort, failure.isEmpty(), address, failure);
}

void OscServer::reply(const QHostAddress &to, quint16 port, bool ok, const QByteArray &address, const QString &text)
{
    if (!socket_ || port == 0)
        return;
    // Three strings: "ok" or "error", the address received (empty when the datagram was not a
    // message) and the reason text.
    socket_->writeDatagram(encode("/quelvora/reply", {ok ? QByteArray("ok") : QByteArray("error"), address, text.toUtf8()}),
                           to, port);
}

void OscServer::stateChanged()
{
    // A running timer is left alone, so the push comes 100 ms after the first change, not after
    // the last.
    if (!subscribers_.isEmpty() && !push_->isActive())
        push_->start();
}

void OscServer::pushState()
{
    if (!socket_ || subscribers_.isEmpty() || !stateJson)
        return;
    const QByteArray message = encode("/quelvora/state", {stateJson()});
    for (const auto &[host, port] : std::as_const(subscribers_))
        socket_->writeDatagram(message, QHostAddress(host), port);
}

} // namespace qv
