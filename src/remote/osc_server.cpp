#include "remote/osc_server.h"

#include <QTimer>
#include <QUdpSocket>

#include <lo/lo.h>

#include <memory>

namespace qv {

namespace {

constexpr int kMaxSubscribers = 16;
constexpr int kPushIntervalMs = 100;
constexpr qint64 kMaxDatagram = 8192; // far above any command; a bigger one is dropped unread

struct MessageFree {
    void operator()(lo_message m) const { lo_message_free(m); }
};
using Message = std::unique_ptr<std::remove_pointer_t<lo_message>, MessageFree>;

} // namespace

OscServer::OscServer(QObject *parent) : QObject(parent)
{
    push_ = new QTimer(this);
    push_->setSingleShot(true);
    push_->setInterval(kPushIntervalMs);
    connect(push_, &QTimer::timeout, this, &OscServer::pushState);
}

OscServer::~OscServer() = default;

bool OscServer::listen(const QHostAddress &address, quint16 port, const QString &token, QString *error)
{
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
    Message m(lo_message_new());
    for (const QByteArray &s : strings)
        lo_message_add_string(m.get(), s.constData());
    size_t size = 0;
    void *data = lo_message_serialise(m.get(), address.constData(), nullptr, &size);
    QByteArray out(static_cast<const char *>(data), qsizetype(size));
    std::free(data);
    return out;
}

void OscServer::readDatagrams()
{
    while (socket_ && socket_->hasPendingDatagrams()) {
        const qint64 size = socket_->pendingDatagramSize();
        QHostAddress from;
        quint16 fromPort = 0;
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
    if (datagram.startsWith("#bundle")) {
        reply(from, fromPort, false, "#bundle", QStringLiteral("Bundles are not taken; send one message at a time"));
        return;
    }
    QByteArray copy = datagram; // liblo reads from a writable buffer
    int result = 0;
    Message m(copy.isEmpty() ? nullptr : lo_message_deserialise(copy.data(), size_t(copy.size()), &result));
    if (!m) {
        reply(from, fromPort, false, QByteArray(), QStringLiteral("Not an OSC message"));
        return;
    }
    const QByteArray address(lo_get_path(copy.data(), copy.size()));
    const char *types = lo_message_get_types(m.get());
    lo_arg **argv = lo_message_get_argv(m.get());
    const int argc = lo_message_get_argc(m.get());

    int first = 0;
    if (!token_.isEmpty()) {
        const bool given = argc > 0 && types[0] == LO_STRING && sameSecret(QByteArray(&argv[0]->s), token_);
        if (!given) {
            refusals_.report = report;
            refusals_.refused(from.toString(), QStringLiteral("OSC: a message from %1 without the access token was refused")
                                                   .arg(from.toString()));
            reply(from, fromPort, false, address, QStringLiteral("Unauthorised: the access token is missing or wrong"));
            return;
        }
        first = 1;
    }

    if (address == "/quelvora/state") {
        reply(from, fromPort, true, address, QString::fromUtf8(stateJson ? stateJson() : QByteArray("{}")));
        return;
    }
    if (address == "/quelvora/subscribe" || address == "/quelvora/unsubscribe") {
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

    QList<int> numbers;
    for (int i = first; i < argc; ++i) {
        switch (types[i]) {
        case LO_INT32: numbers << argv[i]->i; break;
        case LO_INT64:
            numbers << int(std::clamp<int64_t>(argv[i]->h, -1, 1 << 20));
            break;
        case LO_FLOAT:
            // Faders and pads of many surfaces send floats: 1.0 is 1.
            numbers << (argv[i]->f >= -1.0f && argv[i]->f <= float(1 << 20) ? int(argv[i]->f) : -1);
            break;
        case LO_TRUE: numbers << 1; break;
        case LO_FALSE: numbers << 0; break;
        default:
            reply(from, fromPort, false, address, QStringLiteral("Arguments must be numbers"));
            return;
        }
    }
    const ParsedCommand parsed = parseOscCommand(QString::fromUtf8(address), numbers);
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
    socket_->writeDatagram(encode("/quelvora/reply", {ok ? QByteArray("ok") : QByteArray("error"), address, text.toUtf8()}),
                           to, port);
}

void OscServer::stateChanged()
{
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
