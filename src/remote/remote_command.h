#pragma once
// The actions a studio drives the program with from outside (a control surface, a tablet,
// the station's automation), whatever way they come in. Each is checked here and then done
// by the same code a click does, the firing guard included.
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

enum class RemoteAction {
    FireCart,    // n, on `page` (0: the page shown)
    CueCart,     // n of the page shown, to the cue player
    FireJingle,  // n
    StopPlayer,  // n: 1 or 2
    PausePlayer,
    FadePlayer,
    SetFade,     // on
    SetMix,
    SetAuto,
    SetMic,
    ShowPage,    // n
    StopAll,
};

struct RemoteCommand {
    RemoteAction action = RemoteAction::StopAll;
    int n = 0;
    int page = 0;
    bool on = false;
    bool operator==(const RemoteCommand &) const = default;
};

struct ParsedCommand {
    std::optional<RemoteCommand> command;
    QString error; // why there is none, for the sender
};

// An OSC address under /quelvora/ and its integer arguments ("/quelvora/cart/fire" 5).
ParsedCommand parseOscCommand(const QString &address, const QList<int> &args);

// A POST to the HTTP API ("/api/carts/5/fire", "/api/players/1/stop", "/api/auto/on",
// "/api/pages/2/show", "/api/stopall"; `page` from "?page=2" on a cart fire), checked as the
// same OSC command.
ParsedCommand parseHttpCommand(const QString &path, int page = 0);

// A command as JSON, from a WebSocket client or POSTed to /api/command: the OSC address
// without "/quelvora/" as "action", and its arguments by name:
// {"action":"cart/fire","n":5,"page":2}, {"action":"auto","on":true}, {"action":"stopall"}.
ParsedCommand parseJsonCommand(const QByteArray &json);

// The addresses parseOscCommand takes, for the documentation and an error's hint.
QStringList oscAddresses();

} // namespace qv
