// The OSC listener over real UDP on the loopback: liblo's own oscsend fires a cart, a client
// socket gets the replies and the pushed state, and bad input is answered, never obeyed.
#include "remote/osc_server.h"
#include "support/osc_message.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUdpSocket>

#include <lo/lo.h>

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::oscMessage;

// The strings of a reply or state message, with its address first.
QStringList decoded(QByteArray datagram)
{
    // lo_message_deserialise writes an error code into result and returns null on failure; an
    // unparseable reply then gives an empty list, which the tests treat the same as no reply at
    // all.
    int result = 0;
    lo_message m = lo_message_deserialise(datagram.data(), size_t(datagram.size()), &result);
    if (!m)
        return {};
    // The address is read straight from the raw bytes with lo_get_path, while the deserialised
    // message supplies only the types and arguments.
    QStringList out{QString::fromUtf8(lo_get_path(datagram.data(), datagram.size()))};
    const char *types = lo_message_get_types(m);
    lo_arg **argv = lo_message_get_argv(m);
    for (int i = 0; i < lo_message_get_argc(m); ++i)
        out << (types[i] == LO_STRING ? QString::fromUtf8(&argv[i]->s) : QStringLiteral("?"));
    lo_message_free(m);
    return out;
}

class Osc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every command the server hands on is recorded, so an empty done proves nothing was
        // obeyed; cueing a cart returns an error text, which gives an error reply to a well-formed
        // request, and every other action returns an empty string for success.
        server.execute = [this](const RemoteCommand &c) {
            done << c;
            return c.action == RemoteAction::CueCart ? QStringLiteral("Cart %1 is empty").arg(c.n) : QString();
        };
        server.stateJson = [] { return QByteArray(R"({"page":1})"); };
        server.report = [this](const QString &text) { reports << text; };
        // Port 0 lets the system pick a free port, so the client's own address is fixed before
        // anything is sent.
        ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
    }

    void listen(const QString &token = {})
    {
        QString error;
        // The server also listens on port 0; server.port() gives the port it was actually given.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0, token, &error)) << error.toStdString();
    }

    // Sends and returns the reply's strings (empty when none came).
    QStringList ask(const QByteArray &datagram)
    {
        client.writeDatagram(datagram, QHostAddress::LocalHost, server.port());
        return next();
    }
    QStringList next(int ms = 2000)
    {
        // qWaitFor runs the event loop while it waits, and the server needs that loop to read and
        // answer on this same thread.
        if (!QTest::qWaitFor([&] { return client.hasPendingDatagrams(); }, ms))
            return {};
        // The buffer is sized from pendingDatagramSize, so one read takes exactly one whole
        // datagram.
        QByteArray d(qsizetype(client.pendingDatagramSize()), Qt::Uninitialized);
        client.readDatagram(d.data(), d.size());
        return decoded(d);
    }

    OscServer server;
    QUdpSocket client;
    QList<RemoteCommand> done;
    QStringList reports;
};

TEST_F(Osc, LiblosOwnSenderFiresACartAndAClientGetsItsReply)
{
    const QString oscsend = QStandardPaths::findExecutable("oscsend");
    if (oscsend.isEmpty())
        GTEST_SKIP() << "liblo's oscsend is needed";
    listen();
    QProcess p;
    // "ii" declares two int32 arguments, cart 5 and page 2, which reappear as the 5 and 2 in the
    // expected command below.
    p.start(oscsend, {"127.0.0.1", QString::number(server.port()), "/quelvora/cart/fire", "ii", "5", "2"});
    ASSERT_TRUE(p.waitForFinished(5000));
    // oscsend's reply goes to its own socket and not to the client, so success is seen through the
    // execute callback filling done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty(); }, 2000));
    EXPECT_EQ(done[0], (RemoteCommand{RemoteAction::FireCart, 5, 2, false}));

    // A reply holds a status, the address it answers and a text; a successful stop has an empty
    // text.
    EXPECT_EQ(ask(oscMessage("/quelvora/player/stop", {1})), (QStringList{"/quelvora/reply", "ok", "/quelvora/player/stop", ""}));
    EXPECT_EQ(ask(oscMessage("/quelvora/cart/cue", {4})),
              (QStringList{"/quelvora/reply", "error", "/quelvora/cart/cue", "Cart 4 is empty"}));
    // The state request answers with whatever the stateJson callback returns as its text.
    EXPECT_EQ(ask(oscMessage("/quelvora/state", {})), (QStringList{"/quelvora/reply", "ok", "/quelvora/state", R"({"page":1})"}));
}

TEST_F(Osc, BadInputIsAnsweredAndNeverObeyed)
{
    listen();
    const struct {
        const char *what;
        QByteArray datagram;
        const char *errorStart; // null: no reply at all
    } cases[] = {
        {"garbage", QByteArray("\x01\x02garbage\xff", 11), "Not an OSC message"},
        {"empty", QByteArray(), "Not an OSC message"},
        {"bundle", QByteArray("#bundle\0\0\0\0\0\0\0\0\1", 16), "Bundles are not taken"},
        {"unknown address", oscMessage("/quelvora/launch/missiles", {1}), "Unknown address"},
        {"cart out of range", oscMessage("/quelvora/cart/fire", {99}), "/quelvora/cart/fire: 99 is not"},
        {"text argument", oscMessage("/quelvora/cart/fire", {}, {"five"}), "Arguments must be numbers"},
        {"oversized", QByteArray(9000, 'x'), nullptr},
    };
    for (const auto &c : cases) {
        // Each case is sent on its own and waits up to two seconds, so a missing reply costs the
        // full wait.
        const QStringList reply = ask(c.datagram);
        if (!c.errorStart) {
            EXPECT_TRUE(reply.isEmpty()) << c.what;
            continue;
        }
        // Four strings means the reply address, "error", the address or reason, and the message
        // text.
        ASSERT_EQ(reply.size(), 4) << c.what;
        EXPECT_EQ(reply[1], "error") << c.what;
        EXPECT_TRUE(reply[3].startsWith(c.errorStart)) << c.what << ": " << reply[3].toStdString();
    }
    // No bad case reached execute, including the cart numbered out of range.
    EXPECT_TRUE(done.isEmpty());

    // A flood is read and answered without losing the listener.
    for (int i = 0; i < 2000; ++i)
        client.writeDatagram(oscMessage("/quelvora/nothing", {i}), QHostAddress::LocalHost, server.port());
    // Many replies to the flood may still be in flight or dropped by the socket buffer, so they
    // are drained without being counted.
    QTest::qWait(300);
    while (client.hasPendingDatagrams())
        next(10);
    // The address "/quelvora/nothing" is unknown and never executes, so after the flood done holds
    // only this page command.
    EXPECT_EQ(ask(oscMessage("/quelvora/page", {3}))[1], "ok");
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0], (RemoteCommand{RemoteAction::ShowPage, 3, 0, false}));
}

TEST_F(Osc, WithATokenEveryMessageCarriesItAndAnyOtherAddressNeedsOne)
{
    QString error;
    // With no token, listening on every interface is refused, and the error names the access
    // token.
    EXPECT_FALSE(server.listen(QHostAddress("0.0.0.0"), 0, {}, &error));
    EXPECT_TRUE(error.contains("access token")) << error.toStdString();

    listen("s3cret");
    for (int i = 0; i < 3; ++i) {
        // Two empty tokens and one that is a letter short, all refused.
        const QStringList refused = ask(oscMessage("/quelvora/stopall", {}, {i == 2 ? "s3cre" : ""}));
        ASSERT_EQ(refused.size(), 4);
        EXPECT_TRUE(refused[3].startsWith("Unauthorised"));
    }
    EXPECT_TRUE(done.isEmpty());
    // Three refusals from one sender give a single report, and that report must not echo the wrong
    // token.
    ASSERT_EQ(reports.size(), 1) << "said once a minute per sender";
    EXPECT_FALSE(reports[0].contains("s3cre"));
    EXPECT_EQ(ask(oscMessage("/quelvora/stopall", {}, {"s3cret"}))[1], "ok");
    EXPECT_EQ(done.size(), 1);
}

TEST_F(Osc, ASubscriberIsSentTheStateOncePerBurstOfChanges)
{
    listen();
    // Subscribing registers the client's address for pushed state.
    EXPECT_EQ(ask(oscMessage("/quelvora/subscribe", {}))[1], "ok");
    for (int i = 0; i < 20; ++i)
        server.stateChanged();
    // A pushed state message holds only the state address and the JSON, without the status fields
    // of a reply.
    EXPECT_EQ(next(), (QStringList{"/quelvora/state", R"({"page":1})"}));
    // If no second message arrives within 300 ms, the burst was sent once.
    EXPECT_TRUE(next(300).isEmpty()) << "twenty changes in a burst are one message";
    EXPECT_EQ(ask(oscMessage("/quelvora/unsubscribe", {}))[1], "ok");
    server.stateChanged();
    // After unsubscribing, a change pushes nothing to this client.
    EXPECT_TRUE(next(300).isEmpty());
}

} // namespace
} // namespace qv
