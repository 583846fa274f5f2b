#pragma once
// Remote control over HTTP and a WebSocket: a JSON API (POST an action, GET /api/state), the
// state pushed on /api/events (at most ten times a second), and the web cart wall at "/" for
// a tablet or phone. Served on the window thread by Qt's HTTP server, which never waits on
// the network. Off the loopback address every request needs the access token ("Authorization:
// Bearer" or "?token=" for the WebSocket); a refusal is 401.
#include "remote/access_token.h"
#include "remote/remote_command.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>

#include <functional>
#include <memory>

class QTimer;
class QWebSocket;

namespace qv {

class HttpRemote : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit HttpRemote(QObject *parent = nullptr);
    ~HttpRemote() override;

    std::function<QString(const RemoteCommand &)> execute; // empty when done, else why not
    std::function<QByteArray()> stateJson;
    std::function<void(const QString &)> report;           // refusals worth the operator's log

    // False (with `error`) when it cannot listen or an address off the loopback has no token.
    bool start(const QHostAddress &address, quint16 port, const QString &token, QString *error = nullptr);
    quint16 port() const { return port_; }

    void stateChanged();

    // Requests larger than this are refused unread.
    static constexpr qint64 kMaxBody = 16 * 1024;
    // Commands a WebSocket client may send in a second.
    static constexpr int kMaxCommandsPerSecond = 20;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    bool authorised(const QHttpServerRequest &request) const;
    void acceptWebSockets();
    void pushState();
    void command(QWebSocket *socket, const QByteArray &json);

    QByteArray token_;
    quint16 port_ = 0;
    RefusalLog refusals_;
    QTimer *push_ = nullptr;
    QList<QWebSocket *> sockets_;
    struct Budget {
        qint64 since = 0;
        int used = 0;
    };
    QHash<QWebSocket *, Budget> budgets_;
};

} // namespace qv
