// The HTTP API, the WebSocket and the web wall over real TCP on the loopback.
#include "remote/http_remote.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QSignalSpy>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace qv {
namespace {

struct Reply {
    int status = 0;
    QByteArray body;
};

class Http : public ::testing::Test {
protected:
    // Wires the three callbacks the server calls. execute records every command and refuses only
    // CueCart, with a message, which the cue case later expects to become 409. stateJson builds
    // the state from the fixture's page field, so changing page changes what the next read or push
    // carries. report collects what the server tells the operator.
    void SetUp() override
    {
        server.execute = [this](const RemoteCommand &c) {
            done << c;
            return c.action == RemoteAction::CueCart ? QStringLiteral("Cart %1 is empty").arg(c.n) : QString();
        };
        server.stateJson = [this] { return QByteArray(R"({"page":)") + QByteArray::number(page) + "}"; };
        server.report = [this](const QString &text) { reports << text; };
    }
    // Binds to the loopback on port 0, so the system picks a free port and server.port() then
    // gives url() the real one. An empty token asks for none, which the loopback accepts, as the
    // first test shows.
    void start(const QString &token = {})
    {
        QString error;
        ASSERT_TRUE(server.start(QHostAddress::LocalHost, 0, token, &error)) << error.toStdString();
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path));
    }
    // Sends any verb, including DELETE and made-up ones, through sendCustomRequest. qWaitFor
    // processes events for up to 5 s until the reply is finished. A status that never arrived
    // reads as 0, since an empty attribute converts to 0.
    Reply send(const QByteArray &verb, const QString &path, const QByteArray &body = {}, const QByteArray &token = {})
    {
        QNetworkRequest request(url(path));
        // An empty token sends no header at all, which is how the token test makes its first
        // refused request.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply *r = net.sendCustomRequest(request, verb, body);
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->isFinished(); }, 5000)) << path.toStdString();
        Reply out{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
        // The status and body are already copied into out, so the reply is only released, on the
        // next event loop turn.
        r->deleteLater();
        return out;
    }

    HttpRemote server;
    QNetworkAccessManager net;
    QList<RemoteCommand> done;
    QStringList reports;
    // Read by stateJson on every state request and push; the WebSocket test changes it to see a
    // new push.
    int page = 1;
};

TEST_F(Http, ActionsAreDoneTheStateIsReadAndTheWallIsServed)
{
    start();
    const struct {
        QString path;
        RemoteCommand expected;
    } cases[] = {
        {"/api/carts/5/fire", {RemoteAction::FireCart, 5, 0, false}},
        {"/api/carts/24/fire?page=3", {RemoteAction::FireCart, 24, 3, false}},
        {"/api/jingles/18/fire", {RemoteAction::FireJingle, 18, 0, false}},
        {"/api/players/2/stop", {RemoteAction::StopPlayer, 2, 0, false}},
        {"/api/players/1/fade", {RemoteAction::FadePlayer, 1, 0, false}},
        {"/api/auto/off", {RemoteAction::SetAuto, 0, 0, false}},
        {"/api/mic/on", {RemoteAction::SetMic, 0, 0, true}},
        {"/api/pages/4/show", {RemoteAction::ShowPage, 4, 0, false}},
        {"/api/stopall", {RemoteAction::StopAll, 0, 0, false}},
    };
    // Each route must reach execute exactly once with the listed command; a path without page
    // gives page 0.
    for (const auto &c : cases) {
        done.clear();
        const Reply r = send("POST", c.path);
        EXPECT_EQ(r.status, 200) << c.path.toStdString() << " " << r.body.toStdString();
        ASSERT_EQ(done.size(), 1) << c.path.toStdString();
        EXPECT_EQ(done[0], c.expected) << c.path.toStdString();
    }
    // The cue does reach execute, which refuses it with text; that refusal must come back as 409.
    // done is cleared next, so only the JSON commands below are counted.
    EXPECT_EQ(send("POST", "/api/carts/3/cue").status, 409) << "refused by the program: said, not done";
    done.clear();
    EXPECT_EQ(send("POST", "/api/command", R"({"action":"cart/fire","n":7,"page":2})").status, 200);
    EXPECT_EQ(send("POST", "/api/command", R"({"action":"cart/fire","n":77})").status, 400);
    EXPECT_EQ(send("POST", "/api/command", "not json").status, 400);
    // Of the three /api/command bodies only the first is obeyed. n 77 is out of range and the
    // non-JSON body is unreadable; both get 400 and never reach execute.
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0], (RemoteCommand{RemoteAction::FireCart, 7, 2, false}));

    const Reply state = send("GET", "/api/state");
    EXPECT_EQ(state.status, 200);
    // The page comes from the fixture's default of 1, through stateJson.
    EXPECT_EQ(QJsonDocument::fromJson(state.body).object()["page"].toInt(), 1);
    const Reply page = send("GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("/api/events")) << "the web wall";
}

// Every case must be refused before execute runs. Bad cart numbers give 400, unknown routes 404, a
// known route with the wrong verb 405, and a body one byte past kMaxBody 413.
TEST_F(Http, BadRequestsAreAnsweredAndNeverObeyed)
{
    start();
    const struct {
        QByteArray verb;
        QString path;
        QByteArray body;
        int status;
    } cases[] = {
        {"POST", "/api/carts/99/fire", {}, 400},
        {"POST", "/api/carts/x/fire", {}, 400},
        {"POST", "/api/carts/5/explode", {}, 404},
        {"POST", "/api/nothing", {}, 404},
        {"GET", "/api/carts/5/fire", {}, 405},
        {"DELETE", "/api/state", {}, 405},
        {"GET", "/etc/passwd", {}, 404},
        {"POST", "/api/stopall", QByteArray(HttpRemote::kMaxBody + 1, 'x'), 413},
    };
    for (const auto &c : cases)
        EXPECT_EQ(send(c.verb, c.path, c.body).status, c.status) << c.verb.constData() << " " << c.path.toStdString();
    EXPECT_TRUE(done.isEmpty());

    // Garbage on the socket gets no action, and the server still answers afterwards.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(raw.waitForConnected(2000));
    // 4000 bytes that form no request line, ended as if a header block were complete. The server
    // must neither act on them nor stop serving others.
    raw.write(QByteArray(4000, '\x01') + "\r\n\r\n");
    raw.waitForBytesWritten(1000);
    // Gives the server time to read and drop the garbage before the normal request below.
    QTest::qWait(100);
    EXPECT_EQ(send("POST", "/api/pages/2/show").status, 200);
    EXPECT_EQ(done.size(), 1);
}

// Listening on every address without a token must fail, and the error must name the access token.
TEST_F(Http, OffTheLoopbackATokenIsRequiredAndChecked)
{
    QString error;
    EXPECT_FALSE(server.start(QHostAddress("0.0.0.0"), 0, {}, &error));
    EXPECT_TRUE(error.contains("access token")) << error.toStdString();

    start("s3cret");
    EXPECT_EQ(send("POST", "/api/stopall").status, 401);
    // A token one character short is refused exactly like a missing one.
    EXPECT_EQ(send("POST", "/api/stopall", {}, "s3cre").status, 401);
    EXPECT_EQ(send("GET", "/api/state").status, 401);
    EXPECT_TRUE(done.isEmpty());
    // Three refused requests produce a single report, and its text must not contain the token that
    // was sent.
    ASSERT_EQ(reports.size(), 1) << "said once a minute per sender";
    EXPECT_FALSE(reports[0].contains("s3cre"));
    EXPECT_EQ(send("POST", "/api/stopall", {}, "s3cret").status, 200);
    EXPECT_EQ(send("GET", "/").status, 200) << "the page asks for the token itself";
    EXPECT_EQ(done.size(), 1);

    QWebSocket without;
    QSignalSpy closed(&without, &QWebSocket::disconnected);
    // Same port, ws scheme, no Authorization header: the connection must end within 3 s.
    without.open(url("/api/events").toString().replace("http:", "ws:"));
    EXPECT_TRUE(closed.wait(3000));
}

TEST_F(Http, TheWebSocketGetsTheStateAtOnceAndThenOncePerBurstOfChanges)
{
    start();
    QWebSocket ws;
    QStringList got;
    QObject::connect(&ws, &QWebSocket::textMessageReceived, [&got](const QString &m) { got << m; });
    ws.open(url("/api/events").toString().replace("http:", "ws:"));
    // The first state arrives on connecting, before any stateChanged call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 1; }, 3000));
    EXPECT_EQ(got[0], R"({"page":1})");
    page = 2;
    // Twenty calls in a row must coalesce into one push. The 300 ms wait afterwards checks that no
    // second push follows.
    for (int i = 0; i < 20; ++i)
        server.stateChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 3000));
    EXPECT_EQ(got[1], R"({"page":2})");
    QTest::qWait(300);
    EXPECT_EQ(got.size(), 2) << "twenty changes in a burst are one message";

    // Commands on the socket are answered there, told apart from the state by "reply".
    got.clear();
    // n 3 is obeyed and answered with ok true and reply true. n 30 is refused with ok false and
    // never reaches execute.
    ws.sendTextMessage(R"({"action":"jingle/fire","n":3})");
    ws.sendTextMessage(R"({"action":"jingle/fire","n":30})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 3000));
    EXPECT_EQ(QJsonDocument::fromJson(got[0].toUtf8()).object(), (QJsonObject{{"ok", true}, {"reply", true}}));
    EXPECT_FALSE(QJsonDocument::fromJson(got[1].toUtf8()).object()["ok"].toBool());
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0], (RemoteCommand{RemoteAction::FireJingle, 3, 0, false}));

    // A flood gets at most its budget obeyed and one refusal a second; oversized messages are
    // dropped by the socket; the program goes on answering.
    QTest::qWait(1100);
    // The 1.1 s wait before this lets the earlier commands age out of the budget, so the flood
    // starts with a full one.
    got.clear();
    done.clear();
    for (int i = 0; i < 2000; ++i)
        ws.sendTextMessage(R"({"action":"stopall"})");
    ws.sendTextMessage(QString(10000, 'x'));
    QTest::qWait(500);
    // Within the 500 ms, one or two budget windows may be used. Replies are at most one per obeyed
    // command plus one refusal per window.
    EXPECT_LE(done.size(), 2 * HttpRemote::kMaxCommandsPerSecond);
    EXPECT_GE(done.size(), HttpRemote::kMaxCommandsPerSecond);
    EXPECT_LE(got.size(), 2 * (HttpRemote::kMaxCommandsPerSecond + 1));
    // Right after the flood, a plain HTTP command is still obeyed with 200.
    EXPECT_EQ(send("POST", "/api/stopall").status, 200);
}

} // namespace
} // namespace qv
