#pragma once
// Tells an Icecast server the title its listeners see for a mount, through the server's own
// admin metadata request. Blocking, with a deadline: it runs on the now-playing thread,
// never on the window's.
#include <QString>

namespace qv {

struct IcecastTarget {
    QString host;
    int port = 8000;
    QString mount;    // "/live"; a missing leading slash is added
    QString user = QStringLiteral("source");
    QString password; // never part of a message

    bool configured() const { return !host.trimmed().isEmpty() && !mount.trimmed().isEmpty(); }
};

enum class IcecastFailure {
    None,
    Unreachable, // no such host, nothing listening, connection lost
    TimedOut,    // connected, but no whole answer in time
    Credentials, // the server refused the user or password
    Rejected,    // any other refusal (no source on the mount, not an Icecast server)
};

struct IcecastOutcome {
    IcecastFailure failure = IcecastFailure::None;
    QString detail; // for the operator: the server and what it said, never the password
};

IcecastOutcome sendIcecastTitle(const IcecastTarget &target, const QString &title, int timeoutMs = 3000);

} // namespace qv
