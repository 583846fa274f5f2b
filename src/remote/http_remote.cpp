/*
 * Serves the remote-control API. handleRequest takes each plain HTTP request through a fixed order
 * of checks (the page, the body size, the token, the state read, then a parsed action handed to
 * execute) and answers in compact JSON marked no-store. WebSocket upgrades go to acceptWebSockets,
 * which admits up to kMaxSockets clients on /api/events, sends each the state at once and passes
 * their messages to command, which budgets them per second. stateChanged only arms a single-shot
 * timer; pushState then sends the current stateJson to every socket, so changes within one
 * interval go out as one push. Each use of the owner's execute, stateJson and report callbacks
 * checks for an empty one first.
 */
#include "remote/http_remote.h"

#include "remote/web_wall_page.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace qv {

namespace {

constexpr int kMaxSockets = 16;
constexpr int kPushIntervalMs = 100;

using Status = QHttpServerResponder::StatusCode;

void answer(QHttpServerResponder &&r, Status status, const QJsonObject &body)
{
    r.write(QJsonDocument(body).toJson(QJsonDocument::Compact),
            {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}}, status);
}

QJsonObject failure(const QString &why)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
}

} // namespace

HttpRemote::HttpRemote(QObject *parent) : QAbstractHttpServer(parent)
{
    push_ = new QTimer(this);
    // Single-shot: changes at 0, 30 and 80 ms start the timer once, and one push at 100 ms carries
    // the state as it is then.
    push_->setSingleShot(true);
    push_->setInterval(kPushIntervalMs);
    connect(push_, &QTimer::timeout, this, &HttpRemote::pushState);
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &HttpRemote::acceptWebSockets);
}

HttpRemote::~HttpRemote() = default;

bool HttpRemote::start(const QHostAddress &address, quint16 port, const QString &token, QString *error)
{
    // Checked before listening, so an off-loopback address with an empty token never opens a port.
    if (!address.isLoopback() && token.isEmpty()) {
        if (error)
            *error = QStringLiteral("HTTP on %1 needs an access token; it listens on 127.0.0.1 without one")
                         .arg(address.toString());
        return false;
    }
    // listen gives back the port actually bound, kept for port(), or 0 when it fails.
    port_ = listen(address, port);
    if (port_ == 0) {
        if (error)
            *error = QStringLiteral("HTTP cannot listen on %1 port %2").arg(address.toString()).arg(port);
        return false;
    }
    // An empty token_ makes authorised accept every request, which start allows only on the
    // loopback address.
    token_ = token.toUtf8();
    // Goes through report at the time of each refusal, so report may be set or replaced after
    // start.
    refusals_.report = [this](const QString &text) {
        if (report)
            report(text);
    };
    return true;
}

bool HttpRemote::authorised(const QHttpServerRequest &request) const
{
    if (token_.isEmpty())
        return true;
    const QByteArray header = request.value("Authorization");
    // "Bearer " is seven characters; "Bearer abc " yields "abc" after trimming. A wrong header
    // still leaves the ?token= query to try.
    if (header.startsWith("Bearer ") && sameSecret(header.mid(7).trimmed(), token_))
        return true;
    return sameSecret(QUrlQuery(request.url()).queryItemValue(QStringLiteral("token")).toUtf8(), token_);
}

bool HttpRemote::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // An upgrade to a WebSocket is answered by the WebSocket side (acceptWebSockets).
    if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return true;
    QHttpServerResponder responder = makeResponder(request, socket);
    const QString path = request.url().path();
    const auto method = request.method();
    // The page itself holds nothing secret; it asks for the token and keeps it.
    if (path == QLatin1String("/") && method == QHttpServerRequest::Method::Get) {
        responder.write(QByteArray(kWebWallPage), {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}});
        return true;
    }
    // Checked before the token, so an oversized request gets 413 whether or not it is authorised.
    if (request.body().size() > kMaxBody) {
        answer(std::move(responder), Status::PayloadTooLarge, failure(QStringLiteral("The request is too large")));
        return true;
    }
    if (!authorised(request)) {
        // Keyed by remote address, so repeated refusals from one address reach the log once a
        // minute.
        refusals_.refused(request.remoteAddress().toString(),
                          QStringLiteral("HTTP: a request from %1 without the access token was refused")
                              .arg(request.remoteAddress().toString()));
        answer(std::move(responder), Status::Unauthorized, failure(QStringLiteral("The access token is missing or wrong")));
        return true;
    }
    if (path == QLatin1String("/api/state")) {
        // Only GET reads the state; any other method on this path is 405.
        if (method != QHttpServerRequest::Method::Get) {
            answer(std::move(responder), Status::MethodNotAllowed, failure(QStringLiteral("GET the state")));
            return true;
        }
        responder.write(stateJson ? stateJson() : QByteArray("{}"), {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}});
        return true;
    }
    if (method != QHttpServerRequest::Method::Post) {
        // Actions must be POSTed: GET /api/command gets 405, while GET /favicon.ico gets 404.
        answer(std::move(responder), path.startsWith(QLatin1String("/api/")) ? Status::MethodNotAllowed : Status::NotFound,
               failure(QStringLiteral("Actions are POSTed to /api/...")));
        return true;
    }
    // toInt gives 0 when page is missing or not a number.
    const int page = QUrlQuery(request.url()).queryItemValue(QStringLiteral("page")).toInt();
    // /api/command reads the action from the JSON body; every other path names the action in the
    // path itself, with page from the query.
    const ParsedCommand parsed = path == QLatin1String("/api/command") ? parseJsonCommand(request.body())
                                                                       : parseHttpCommand(path, page);
    if (!parsed.command) {
        // Parse errors starting "Unknown" become 404, all others 400.
        answer(std::move(responder), parsed.error.startsWith(QLatin1String("Unknown")) ? Status::NotFound : Status::BadRequest,
               failure(parsed.error));
        return true;
    }
    // An empty string from execute means done (200 with ok true); any text is the reason, sent
    // with 409.
    const QString refusal = execute ? execute(*parsed.command) : QStringLiteral("Remote control is not wired");
    if (!refusal.isEmpty())
        answer(std::move(responder), Status::Conflict, failure(refusal));
    else
        answer(std::move(responder), Status::Ok, QJsonObject{{QStringLiteral("ok"), true}});
    return true;
}

void HttpRemote::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Any request the server routes to no handler gets the same JSON failure as the API's other
    // errors.
    answer(makeResponder(request, socket), Status::NotFound, failure(QStringLiteral("Unknown path")));
}

void HttpRemote::acceptWebSockets()
{
    // Drains every pending connection, since one signal may stand for several.
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> ws = nextPendingWebSocketConnection();
        if (!ws)
            continue;
        const QUrl url = ws->requestUrl();
        const bool tokenOk = token_.isEmpty() ||
                             sameSecret(QUrlQuery(url).queryItemValue(QStringLiteral("token")).toUtf8(), token_);
        // A wrong path, a wrong token or a full list closes the socket with policy violated; only
        // the token failure is logged.
        if (url.path() != QLatin1String("/api/events") || !tokenOk || sockets_.size() >= kMaxSockets) {
            if (!tokenOk)
                refusals_.refused(ws->peerAddress().toString(),
                                  QStringLiteral("WebSocket: a client at %1 without the access token was refused")
                                      .arg(ws->peerAddress().toString()));
            ws->close(QWebSocketProtocol::CloseCodePolicyViolated);
            // Released from the unique_ptr and deleted by the event loop rather than destroyed in
            // the middle of this loop.
            ws.release()->deleteLater();
            continue;
        }
        QWebSocket *s = ws.release();
        // The server owns the socket from here; the disconnected handler drops it from sockets_
        // and budgets_ before deleting it, so pushState never sends to it afterwards.
        s->setParent(this);
        // Commands come in as JSON, small and at a human's pace: anything larger is refused
        // by the socket, and a flood gets refusals at a cost of nothing but parsing.
        s->setMaxAllowedIncomingMessageSize(4096);
        s->setMaxAllowedIncomingFrameSize(4096);
        sockets_ << s;
        connect(s, &QWebSocket::textMessageReceived, this, [this, s](const QString &text) { command(s, text.toUtf8()); });
        connect(s, &QWebSocket::binaryMessageReceived, this, [this, s](const QByteArray &bytes) { command(s, bytes); });
        connect(s, &QWebSocket::disconnected, this, [this, s] {
            sockets_.removeAll(s);
            budgets_.remove(s);
            s->deleteLater();
        });
        // A new client gets the whole state at once instead of waiting for the next change.
        s->sendTextMessage(QString::fromUtf8(stateJson ? stateJson() : QByteArray("{}")));
    }
}

void HttpRemote::command(QWebSocket *s, const QByteArray &json)
{
    // At most kMaxCommandsPerSecond a second per client; the rest are refused unread.
    Budget &b = budgets_[s];
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A fixed window that restarts with the first message at least 1000 ms after the last start;
    // until then every message counts against the same budget.
    if (now - b.since >= 1000) {
        b.since = now;
        b.used = 0;
    }
    QJsonObject reply;
    // With 20 allowed, messages 1 to 20 in a window are parsed and run, the 21st gets a refusal,
    // and the rest get nothing until the window restarts.
    if (++b.used > kMaxCommandsPerSecond) {
        reply = failure(QStringLiteral("Too many commands: at most %1 a second").arg(kMaxCommandsPerSecond));
    } else {
        const ParsedCommand parsed = parseJsonCommand(json);
        const QString refusal = !parsed.command ? parsed.error
                                : execute       ? execute(*parsed.command)
                                                : QStringLiteral("Remote control is not wired");
        reply = refusal.isEmpty() ? QJsonObject{{QStringLiteral("ok"), true}} : failure(refusal);
    }
    reply[QStringLiteral("reply")] = true; // told apart from the state pushed on the same socket
    // used is 21 for the first message over the budget, so only that one is answered.
    if (b.used <= kMaxCommandsPerSecond + 1) // one refusal per burst is enough
        s->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
}

void HttpRemote::stateChanged()
{
    // Nothing is scheduled without listeners, and a running timer already covers this change.
    if (!sockets_.isEmpty() && !push_->isActive())
        push_->start();
}

void HttpRemote::pushState()
{
    // A client can connect before stateJson is set; it then has only the "{}" sent on connecting.
    if (sockets_.isEmpty() || !stateJson)
        return;
    const QString text = QString::fromUtf8(stateJson());
    for (QWebSocket *s : std::as_const(sockets_))
        s->sendTextMessage(text);
}

} // namespace qv
