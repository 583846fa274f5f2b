// Remote control through the main window: an OSC fire does what a click on the cart does,
// guard included, and the state it answers is the window's.
#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"
#include "remote/osc_server.h"
#include "support/main_form_fixture.h"
#include "support/osc_message.h"
#include "support/tone_files.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUdpSocket>


namespace {

class RemoteControl : public qv::test::MainFormFixture {};

TEST_F(RemoteControl, AnOscFireStartsTheCartAsAClickDoesAndTheStateSaysSo)
{
    qv::test::makeTone(dir.path(), "a.wav", 5.0, 0.5, 0.25, 8000);
    qv::PageTable page = qv::createCartPage();
    qv::writeCartRow(page, 3, qv::CartRow::media(3, dir.path() + "/", "a.wav", "00:05", 5000, "Station ID", {},
                                                 qv::kDesignedCartColour));
    ASSERT_TRUE(qv::writeScriptFile(dir.path() + "/show.rot", page).ok);
    // A port free a moment ago.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    probe.close();
    start("[Config]\npri_vez=0\npage1=" + (dir.path() + "/show.rot").toUtf8() + "\n[Remote]\nosc=1\nosc_port=" +
          QByteArray::number(port) + "\n");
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
    qv::test::makeTone(dir.path(), "a.wav", 5.0, 0.5, 0.25, 8000);
    qv::PageTable page = qv::createCartPage();
    qv::writeCartRow(page, 2, qv::CartRow::media(2, dir.path() + "/", "a.wav", "00:05", 5000, "Spot", {},
                                                 qv::kDesignedCartColour));
    ASSERT_TRUE(qv::writeScriptFile(dir.path() + "/show.rot", page).ok);
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    start("[Config]\npri_vez=0\npage1=" + (dir.path() + "/show.rot").toUtf8() + "\n[Remote]\nhttp=1\nhttp_port=" +
          QByteArray::number(port) + "\n");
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

} // namespace
