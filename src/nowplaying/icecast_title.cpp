/*
 * Sets a mount's current title on an Icecast server with its admin metadata request, sent as raw
 * HTTP/1.0 over a socket, blocking for about timeoutMs in all. Connecting, sending and reading all
 * draw on one shared clock. The answer is sorted into a single outcome (timed out, unreachable,
 * refused credentials or rejected), and success returns a default-constructed outcome.
 */
#include "nowplaying/icecast_title.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

namespace qv {

namespace {

// Host " radio.local ", port 8000 and mount "/live" give "radio.local:8000/live"; it appears only
// in messages.
QString where(const IcecastTarget &t, const QString &mount)
{
    return QStringLiteral("%1:%2%3").arg(t.host.trimmed()).arg(t.port).arg(mount);
}

} // namespace

IcecastOutcome sendIcecastTitle(const IcecastTarget &target, const QString &title, int timeoutMs)
{
    // A mount given as "live" becomes "/live".
    QString mount = target.mount.trimmed();
    if (!mount.startsWith(u'/'))
        mount.prepend(u'/');
    const QString place = where(target, mount);

    // Every value fully percent-encoded: a '+' left as it is reads as a space to the server.
    const QByteArray query = "mount=" + QUrl::toPercentEncoding(mount) + "&mode=updinfo&charset=UTF-8&song=" +
                             QUrl::toPercentEncoding(title);
    QByteArray request = "GET /admin/metadata?" + query + " HTTP/1.0\r\n";
    // toAce turns an international host name into its ASCII form for the header.
    request += "Host: " + QUrl::toAce(target.host.trimmed()) + ':' + QByteArray::number(target.port) + "\r\n";
    // Basic authentication: user and password joined by a colon, as UTF-8, then base64-encoded.
    request += "Authorization: Basic " + (target.user + u':' + target.password).toUtf8().toBase64() + "\r\n";
    request += "User-Agent: Quelvora\r\nConnection: close\r\n\r\n";

    QElapsedTimer clock;
    clock.start();
    // Time left on the shared budget, never below 1 ms, so a spent budget still gives a short wait
    // and never the -1 that Qt takes as no limit.
    const auto left = [&] { return int(std::max<qint64>(1, timeoutMs - clock.elapsed())); };
    QTcpSocket socket;
    socket.connectToHost(target.host.trimmed(), quint16(target.port));
    if (!socket.waitForConnected(left())) {
        if (socket.error() == QAbstractSocket::SocketTimeoutError)
            return {IcecastFailure::TimedOut, QStringLiteral("Icecast at %1 did not answer in time").arg(place)};
        return {IcecastFailure::Unreachable, QStringLiteral("Icecast at %1 cannot be reached: %2").arg(place, socket.errorString())};
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(left()))
        return {IcecastFailure::TimedOut, QStringLiteral("Icecast at %1 did not take the request in time").arg(place)};
    // The answer is small; the server closes the connection after it (HTTP/1.0).
    QByteArray answer;
    // Reads until the server closes, 64 KiB has arrived or the budget runs out; a closed or failed
    // socket ends the loop with what came, and the readAll() after it picks up bytes still
    // buffered.
    while (answer.size() < 64 * 1024) {
        if (clock.elapsed() >= timeoutMs)
            return {IcecastFailure::TimedOut, QStringLiteral("Icecast at %1 did not answer in time").arg(place)};
        if (!socket.waitForReadyRead(left())) {
            if (socket.state() != QAbstractSocket::ConnectedState || socket.error() == QAbstractSocket::RemoteHostClosedError)
                break;
            if (socket.error() == QAbstractSocket::SocketTimeoutError)
                return {IcecastFailure::TimedOut, QStringLiteral("Icecast at %1 did not answer in time").arg(place)};
            break;
        }
        answer += socket.readAll();
    }
    answer += socket.readAll();

    static const QRegularExpression statusLine(QStringLiteral(R"(^HTTP/\d\.\d (\d{3}))"));
    // Only the first 32 bytes are searched for the status line; "HTTP/1.0 200 OK" gives 200.
    const auto m = statusLine.match(QString::fromLatin1(answer.left(32)));
    if (!m.hasMatch())
        return {IcecastFailure::Rejected, QStringLiteral("%1 did not answer as an Icecast server").arg(place)};
    const int status = m.captured(1).toInt();
    if (status == 401 || status == 403)
        return {IcecastFailure::Credentials, QStringLiteral("Icecast at %1 refused the user \"%2\" or its password").arg(place, target.user)};
    // Icecast says what went wrong in <message>; it may answer 200 with a failure inside.
    const QString body = QString::fromUtf8(answer.mid(answer.indexOf("\r\n\r\n") + 4));
    static const QRegularExpression message(QStringLiteral("<message>([^<]*)</message>"));
    static const QRegularExpression ret(QStringLiteral("<return>\\s*1\\s*</return>"));
    // Success needs both status 200 and a return element holding 1.
    if (status == 200 && ret.match(body).hasMatch())
        return {};
    // Its error pages say it in HTML instead.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // The reason shown is the message element, or else the body with every tag stripped and
    // whitespace collapsed, cut to 200 characters; with neither, only the status appears.
    QString said = message.match(body).captured(1).trimmed();
    if (said.isEmpty())
        said = QString(body).remove(tag).simplified();
    return {IcecastFailure::Rejected, QStringLiteral("Icecast at %1 did not take the title (%2%3)")
                                          .arg(place)
                                          .arg(status)
                                          .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said.left(200))};
}

} // namespace qv
