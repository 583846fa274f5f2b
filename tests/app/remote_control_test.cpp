// Remote control through the main window: an OSC fire does what a click on the cart does,
// guard included, and the state it answers is the window's.
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "remote/osc_server.h"
#include "support/main_form_fixture.h"
#include "support/osc_message.h"
#include "support/tone_files.h"

#include <QHash>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QWebSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUdpSocket>


namespace {

class RemoteControl : public qv::test::MainFormFixture {
protected:
    // Starts the window with a page whose cart `n` holds a tone, and the `[Remote]` lines
    // given with PORT standing for a port that was free a moment ago; returns the port.
    quint16 startWithCart(int n, QByteArray remote)
    {
        qv::test::makeTone(dir.path(), "a.wav", 5.0, 0.5, 0.25, 8000);
        qv::PageTable page = qv::createCartPage();
        qv::writeCartRow(page, n, qv::CartRow::media(n, dir.path() + "/", "a.wav", "00:05", 5000, "Spot", {},
                                                     qv::kDesignedCartColour));
        EXPECT_TRUE(qv::writeScriptFile(dir.path() + "/show.rot", page).ok);
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        start("[Config]\npri_vez=0\npage1=" + (dir.path() + "/show.rot").toUtf8() + "\n[Remote]\n" +
              remote.replace("PORT", QByteArray::number(port)));
        return port;
    }
};

TEST_F(RemoteControl, AnOscFireStartsTheCartAsAClickDoesAndTheStateSaysSo)
{
    const quint16 port = startWithCart(3, "osc=1\nosc_port=PORT\n");
    ASSERT_TRUE(form->oscServer());
    ASSERT_EQ(form->oscServer()->port(), port);

    QUdpSocket client;
    ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
    client.writeDatagram(qv::test::oscMessage("/quelvora/cart/fire", {3}), QHostAddress::LocalHost, port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->wall().canal[1].cart == 3; }, 3000));
    // A second fire within the 200 ms guard is the double click the guard stops.
    client.writeDatagram(qv::test::oscMessage("/quelvora/cart/fire", {3}), QHostAddress::LocalHost, port);
    QTest::qWait(50);
    EXPECT_EQ(form->wall().canal[1].cart, 3) << "not stopped by a second fire inside the guard";

    const QJsonObject state = QJsonDocument::fromJson(form->remoteState()).object();
    EXPECT_EQ(state["page"].toInt(), 1);
    const QJsonObject cart3 = state["carts"].toArray()[2].toObject();
    EXPECT_EQ(cart3["n"].toInt(), 3);
    EXPECT_EQ(cart3["state"].toString(), "onair");
    EXPECT_EQ(state["players"].toArray()[0].toObject()["state"].toString(), "playing");
    dialogs.answers = {true};
}

TEST_F(RemoteControl, AnHttpFireAndTheWebWallsStateComeFromTheWindow)
{
    const quint16 port = startWithCart(2, "http=1\nhttp_port=PORT\n");
    ASSERT_TRUE(form->httpRemote());

    QNetworkAccessManager net;
    const auto send = [&](const QByteArray &verb, const QString &path) {
        QNetworkReply *r = net.sendCustomRequest(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path))), verb);
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->isFinished(); }, 5000));
        const QByteArray body = r->readAll();
        r->deleteLater();
        return body;
    };
    EXPECT_TRUE(send("POST", "/api/carts/2/fire").contains("true"));
    EXPECT_EQ(form->wall().canal[1].cart, 2);
    const QJsonObject state = QJsonDocument::fromJson(send("GET", "/api/state")).object();
    EXPECT_EQ(state["carts"].toArray()[1].toObject()["state"].toString(), "onair");
    EXPECT_EQ(state["jingles"].toArray().size(), 18);
    dialogs.answers = {true};
}

// The web wall in a real browser: headless Chromium loads the page from the program, a tap on
// a cart (a pointer press and release at its place, sent through Chromium's DevTools protocol)
// goes through the page's script to the API, and the program's player starts.
class Browser {
public:
    explicit Browser(const QString &url, const QString &profile)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStandardPaths::findExecutable("chromium"),
                      {"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--remote-debugging-port=0",
                       "--user-data-dir=" + profile, "--window-size=390,844", url});
    }
    ~Browser()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    // The DevTools connection of the page; false when Chromium does not offer one.
    bool attach()
    {
        QByteArray out;
        if (!QTest::qWaitFor([&] { return (out += process.readAll()).contains("DevTools listening on ws://"); }, 20000))
            return false;
        const int at = out.indexOf("ws://127.0.0.1:") + 15;
        const QByteArray port = out.mid(at, out.indexOf('/', at) - at);
        QNetworkAccessManager net;
        QString pageSocket;
        const bool listed = QTest::qWaitFor([&] {
            QNetworkReply *r = net.get(QNetworkRequest(QUrl("http://127.0.0.1:" + port + "/json/list")));
            const bool finished = QTest::qWaitFor([r] { return r->isFinished(); }, 2000);
            for (const QJsonValue &v : QJsonDocument::fromJson(finished ? r->readAll() : QByteArray()).array())
                if (v["type"].toString() == "page")
                    pageSocket = v["webSocketDebuggerUrl"].toString();
            r->deleteLater(); // after the last use: waiting runs deferred deletions
            return !pageSocket.isEmpty();
        }, 10000);
        if (!listed)
            return false;
        QObject::connect(&devtools, &QWebSocket::textMessageReceived, [this](const QString &m) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.contains("id"))
                answers[o["id"].toInt()] = o["result"].toObject();
        });
        devtools.open(QUrl(pageSocket));
        return QTest::qWaitFor([&] { return devtools.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    QJsonObject call(const QString &method, const QJsonObject &params)
    {
        const int id = ++lastId;
        devtools.sendTextMessage(QJsonDocument(QJsonObject{{"id", id}, {"method", method}, {"params", params}}).toJson());
        return QTest::qWaitFor([&] { return answers.contains(id); }, 5000) ? answers.take(id) : QJsonObject();
    }
    QString evaluate(const QString &expression)
    {
        return call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}})["result"].toObject()["value"].toVariant().toString();
    }

    QProcess process;
    QWebSocket devtools;
    QHash<int, QJsonObject> answers;
    int lastId = 0;
};

TEST_F(RemoteControl, ATapOnTheWebWallInABrowserStartsThePlayer)
{
    if (QStandardPaths::findExecutable("chromium").isEmpty())
        GTEST_SKIP() << "Chromium is needed (the project's set-up installs it)";
    const quint16 port = startWithCart(2, "http=1\nhttp_port=PORT\n");
    ASSERT_TRUE(form->httpRemote());

    Browser browser(QStringLiteral("http://127.0.0.1:%1/").arg(port), dir.path() + "/chromium");
    ASSERT_TRUE(browser.attach()) << browser.process.readAll().toStdString();
    // The page has its state once the cart shows its caption.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.evaluate("document.getElementById('cart2').textContent").startsWith("a.wav"); }, 10000));
    const QJsonObject box = QJsonDocument::fromJson(
        browser.evaluate("JSON.stringify(document.getElementById('cart2').getBoundingClientRect())").toUtf8()).object();
    const double x = box["x"].toDouble() + box["width"].toDouble() / 2, y = box["y"].toDouble() + box["height"].toDouble() / 2;
    for (const char *type : {"mousePressed", "mouseReleased"})
        browser.call("Input.dispatchMouseEvent", {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->wall().canal[1].cart == 2; }, 5000));
    // The page follows over its WebSocket: the cart turns to on air.
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.evaluate("document.getElementById('cart2').className").contains("onair"); }, 5000));
    dialogs.answers = {true};
}

} // namespace

namespace {

TEST_F(RemoteControl, WhatGoesOnAirIsWrittenToTheNowPlayingFile)
{
    const QString file = dir.path() + "/now.txt";
    const quint16 port = startWithCart(4, "osc=1\nosc_port=PORT\n[NowPlaying]\nfile=" + file.toUtf8() +
                                              "\ntemplate={caption} ({duration}) on {channel}\n");
    QUdpSocket client;
    ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
    client.writeDatagram(qv::test::oscMessage("/quelvora/cart/fire", {4}), QHostAddress::LocalHost, port);
    const auto contents = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !contents().isEmpty(); }, 5000));
    // The caption as the cart shows it (an untagged file is named by its caption).
    EXPECT_EQ(contents(), QString(form->wall().cart(4).caption).trimmed() + " (0:05) on 1\n");
    dialogs.answers = {true};
}

} // namespace
