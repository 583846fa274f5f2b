// What plays, told to the world: the line from the template, the file replaced whole, and
// the stream's title on a real Icecast server; failures said once, air never kept waiting.
#include "nowplaying/now_playing_publisher.h"
#include "support/icecast_server.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

// An empty template gives artist - title, or the title alone, or the caption when untagged. Line
// breaks in a field become spaces and trailing ones are dropped. Field text is never expanded
// again, and a separator with nothing after it is dropped. Unknown placeholders stay as written,
// and channel 3 shows as jingle.
TEST(NowPlayingText, TemplatesFillTheirFieldsAndDropHangingSeparators)
{
    // 185400 ms is 3 min 5.4 s, shown as 3:05 with the fraction dropped. The caption's doubled
    // ampersand comes out as a single one.
    NowPlayingItem full{QStringLiteral("/m/a.mp3"), QStringLiteral("Rock && Roll"), 185'400, 2,
                        QStringLiteral("The Band"), QStringLiteral("Song"), QStringLiteral("Next Spot")};
    NowPlayingItem untagged{QStringLiteral("/m/b.mp3"), QStringLiteral("Station ID"), 9'000, 1, {}, {}, {}};
    NowPlayingItem noArtist = full;
    noArtist.artist.clear();
    NowPlayingItem lines = full;
    lines.title = QStringLiteral("Two\nlines\r\n");
    NowPlayingItem sneaky = full;
    // A title that looks like a placeholder must print as itself, not be filled with the artist a
    // second time.
    sneaky.title = QStringLiteral("{artist}");
    NowPlayingItem jingle = untagged;
    jingle.channel = 3;
    const struct {
        QString templ;
        NowPlayingItem item;
        QString expected;
    } cases[] = {
        {{}, full, QStringLiteral("The Band - Song")},
        {{}, untagged, QStringLiteral("Station ID")},
        {{}, noArtist, QStringLiteral("Song")},
        {{}, lines, QStringLiteral("The Band - Two lines")},
        {{}, sneaky, QStringLiteral("The Band - {artist}")},
        {QStringLiteral("{caption} [{duration}] on {channel}, then {next}"), full,
         QStringLiteral("Rock & Roll [3:05] on 2, then Next Spot")},
        {QStringLiteral("{channel}: {title} {unknown}"), jingle, QStringLiteral("jingle: Station ID {unknown}")},
        {QStringLiteral("Now: {title} | Next: {next}"), untagged, QStringLiteral("Now: Station ID | Next:")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(renderNowPlaying(c.templ, c.item), c.expected) << c.templ.toStdString();
}

// Sets only caption, channel and a one-minute length; 60000 ms shows as 1:00 in the Icecast test.
NowPlayingItem item(const QString &caption, int channel = 1)
{
    NowPlayingItem i;
    i.caption = caption;
    i.channel = channel;
    i.durationMs = 60'000;
    return i;
}

// A file that cannot be opened reads as <missing>, so a comparison fails visibly instead of
// matching empty text.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

TEST(NowPlayingPublisher, TheFileHoldsTheNewestItemAndAFailureIsSaidOncePerKind)
{
    QTemporaryDir dir;
    NowPlayingPublisher publisher;
    QStringList reports;
    publisher.report = [&](const QString &t) { reports << t; };
    // Fills artist and title only for paths ending in tagged.mp3. For every other path they stay
    // empty, so the caption is used.
    publisher.readTags = [](const QString &path, QString &artist, QString &title) {
        if (path.endsWith(QLatin1String("tagged.mp3"))) {
            artist = QStringLiteral("Artist");
            title = QStringLiteral("Title");
        }
    };
    QSignalSpy done(&publisher, &NowPlayingPublisher::published);
    NowPlayingSettings s;
    s.file = dir.filePath(QStringLiteral("now.txt"));
    publisher.configure(s);

    NowPlayingItem tagged = item(QStringLiteral("Caption"));
    tagged.path = QStringLiteral("/m/tagged.mp3");
    publisher.publish(tagged);
    ASSERT_TRUE(done.wait(5000));
    // The tags win over the caption, and the file ends in a newline.
    EXPECT_EQ(readAll(s.file), QStringLiteral("Artist - Title\n"));

    // Jingles go out only when asked for.
    publisher.publish(item(QStringLiteral("Jingle"), 3));
    // With default settings the channel 3 item is not written, so the file must end on Spot and
    // never hold the jingle.
    publisher.publish(item(QStringLiteral("Spot")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(s.file) == QStringLiteral("Spot\n"); }, 5000)) << readAll(s.file).toStdString();
    EXPECT_FALSE(readAll(s.file).contains(QLatin1String("Jingle")));

    // A file that cannot be written is said once, however many items follow; once it works
    // again, a new failure is said again.
    s.file = dir.filePath(QStringLiteral("no/such/folder/now.txt"));
    publisher.configure(s);
    done.clear();
    // Three failing writes, each waited for through the published signal, must give exactly one
    // report.
    for (int i = 0; i < 3; ++i) {
        publisher.publish(item(QStringLiteral("Item %1").arg(i)));
        ASSERT_TRUE(done.wait(5000));
    }
    EXPECT_EQ(reports.size(), 1) << reports.join(u'\n').toStdString();
    // Once the folder exists the next write succeeds, which lets a later failure be said again.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("no/such/folder")));
    publisher.publish(item(QStringLiteral("Back")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(s.file) == QStringLiteral("Back\n"); }, 5000)) << readAll(s.file).toStdString();
    // Removing the folder makes the next write fail anew, and that failure must bring a second
    // report.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("no"))).removeRecursively());
    done.clear();
    publisher.publish(item(QStringLiteral("Gone")));
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(reports.size(), 2);
}

TEST(NowPlayingPublisher, ADeadOrSilentServerNeverHoldsTheCaller)
{
    // Something that takes connections and never answers, as a hung server does.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    NowPlayingPublisher publisher;
    QStringList reports;
    publisher.report = [&](const QString &t) { reports << t; };
    QSignalSpy done(&publisher, &NowPlayingPublisher::published);
    NowPlayingSettings s;
    s.icecast = {QStringLiteral("127.0.0.1"), silent.serverPort(), QStringLiteral("live"), QStringLiteral("source"),
                 QStringLiteral("pw-never-shown")};
    // Bounds how long one send may wait on the silent server.
    s.timeoutMs = 700;
    publisher.configure(s);
    // Twenty publishes in a row; each one must return before the server could have answered.
    for (int i = 0; i < 20; ++i)
        publisher.publish(item(QStringLiteral("Item %1").arg(i)));
    // Every publish returned while the first send still waits on the server.
    EXPECT_EQ(done.count(), 0);
    // A burst collapses to the newest item: at most the first and then the last are sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty() && done.last().at(0).toString() == QStringLiteral("Item 19"); }, 10000));
    QTest::qWait(1000);
    // One second after Item 19, no further send may have been counted.
    EXPECT_LE(done.count(), 2);
    ASSERT_EQ(reports.size(), 1);
    // The timeouts produce a single report, worded as not answering in time.
    EXPECT_TRUE(reports[0].contains(QLatin1String("in time"))) << reports[0].toStdString();

    // With the listener closed, the connection is refused outright. That is a different kind of
    // failure, so it is reported once more.
    silent.close();
    s.timeoutMs = 3000;
    publisher.configure(s);
    done.clear();
    publisher.publish(item(QStringLiteral("Again")));
    ASSERT_TRUE(done.wait(5000));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].contains(QLatin1String("cannot be reached"))) << reports[1].toStdString();
    // No report may carry the configured password.
    for (const QString &r : reports)
        EXPECT_FALSE(r.contains(QLatin1String("pw-never-shown")));
}

TEST(NowPlayingIcecast, TheStreamTitleIsSetOnARealServer)
{
    if (!test::IcecastServer::available())
        GTEST_SKIP() << "icecast2 or ffmpeg is not installed";
    test::IcecastServer ice;
    QString why;
    ASSERT_TRUE(ice.start(&why)) << why.toStdString();
    IcecastTarget target{QStringLiteral("127.0.0.1"), ice.port, QStringLiteral("live"), QStringLiteral("source"),
                         ice.sourcePassword};

    // Accents, quotes, ampersand, plus and percent must all come back from the server exactly as
    // sent.
    const QString title = QStringLiteral("Café Müller & Co - Tom's \"Song\" + 100%");
    IcecastOutcome out = sendIcecastTitle(target, title);
    EXPECT_EQ(out.failure, IcecastFailure::None) << out.detail.toStdString();
    EXPECT_EQ(ice.waitForTitle(title), title);

    // A wrong password fails as Credentials, and the detail must not repeat it.
    target.password = QStringLiteral("wrong-secret");
    out = sendIcecastTitle(target, QStringLiteral("Never"));
    EXPECT_EQ(out.failure, IcecastFailure::Credentials);
    EXPECT_FALSE(out.detail.contains(QLatin1String("wrong-secret")));

    target.password = ice.sourcePassword;
    // A mount the server lacks is Rejected with the server's own message, and the title set before
    // stays in place.
    target.mount = QStringLiteral("/nothing-here");
    out = sendIcecastTitle(target, QStringLiteral("Never"));
    EXPECT_EQ(out.failure, IcecastFailure::Rejected);
    EXPECT_TRUE(out.detail.contains(QLatin1String("Source does not exist"))) << out.detail.toStdString();
    EXPECT_EQ(ice.title(), title);

    // Through the publisher, as the players use it.
    NowPlayingPublisher publisher;
    QStringList reports;
    publisher.report = [&](const QString &t) { reports << t; };
    NowPlayingSettings s;
    // Here the mount is given with a leading slash, unlike the direct send above; the title must
    // still reach the same server.
    s.icecast = {QStringLiteral("127.0.0.1"), ice.port, QStringLiteral("/live"), QStringLiteral("source"), ice.sourcePassword};
    s.templ = QStringLiteral("{artist} - {title} ({duration})");
    publisher.configure(s);
    NowPlayingItem i = item(QStringLiteral("Cart"));
    i.artist = QStringLiteral("Artist");
    i.title = QStringLiteral("On Air");
    publisher.publish(i);
    // The template fills from the item's fields: 60000 ms becomes 1:00.
    EXPECT_EQ(ice.waitForTitle(QStringLiteral("Artist - On Air (1:00)")), QStringLiteral("Artist - On Air (1:00)"));
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

} // namespace
} // namespace qv
