/*
 * Checks remote commands against a fixed table of twelve OSC routes and turns them into
 * RemoteCommand values. parseOscCommand does the checking. parseHttpCommand rewrites an API path
 * into an OSC address and an integer list, and parseJsonCommand rewrites an action and its named
 * fields the same way, so all three ways in refuse the same input with the same messages. A
 * refusal is a ParsedCommand with no command and a reason for the sender; unknown text is cut to
 * 200 characters before it is echoed.
 */
#include "remote/remote_command.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <array>
#include <cmath>

namespace qv {

namespace {

// The counts a studio has: numbers outside them name nothing.
constexpr int kCarts = 24, kJingles = 18, kPages = 6, kPlayers = 2;

// How a route's integers are checked: None takes none, Switch takes exactly one 0 or 1, Number
// takes one from 1 to highest, and NumberAndPage adds an optional page from 0 to kPages.
enum class Args { None, Number, NumberAndPage, Switch };

struct Route {
    const char *address;
    RemoteAction action;
    Args args;
    int highest; // the largest number the action takes
};

// Matched by exact address in this order, and listed in the same order by oscAddresses; highest is
// 1 for switches and unused for stopall.
constexpr std::array<Route, 12> kRoutes{{
    {"/quelvora/cart/fire", RemoteAction::FireCart, Args::NumberAndPage, kCarts},
    {"/quelvora/cart/cue", RemoteAction::CueCart, Args::Number, kCarts},
    {"/quelvora/jingle/fire", RemoteAction::FireJingle, Args::Number, kJingles},
    {"/quelvora/player/stop", RemoteAction::StopPlayer, Args::Number, kPlayers},
    {"/quelvora/player/pause", RemoteAction::PausePlayer, Args::Number, kPlayers},
    {"/quelvora/player/fade", RemoteAction::FadePlayer, Args::Number, kPlayers},
    {"/quelvora/fade", RemoteAction::SetFade, Args::Switch, 1},
    {"/quelvora/mix", RemoteAction::SetMix, Args::Switch, 1},
    {"/quelvora/auto", RemoteAction::SetAuto, Args::Switch, 1},
    {"/quelvora/mic", RemoteAction::SetMic, Args::Switch, 1},
    {"/quelvora/page", RemoteAction::ShowPage, Args::Number, kPages},
    {"/quelvora/stopall", RemoteAction::StopAll, Args::None, 0},
}};

ParsedCommand refused(const QString &why)
{
    return {std::nullopt, why};
}

} // namespace

QStringList oscAddresses()
{
    QStringList out;
    for (const Route &r : kRoutes)
        out << QString::fromLatin1(r.address);
    return out;
}

ParsedCommand parseOscCommand(const QString &address, const QList<int> &args)
{
    // The address must match byte for byte, so a different case or a trailing slash makes it
    // unknown.
    for (const Route &r : kRoutes) {
        if (address != QLatin1String(r.address))
            continue;
        RemoteCommand c;
        c.action = r.action;
        switch (r.args) {
        case Args::None:
            if (!args.isEmpty())
                return refused(QStringLiteral("%1 takes no arguments").arg(address));
            return {c, {}};
        case Args::Switch:
            // For example, "/quelvora/auto" with 1 gives on true; with 2, or with both 0 and 1, it
            // is refused.
            if (args.size() != 1 || (args[0] != 0 && args[0] != 1))
                return refused(QStringLiteral("%1 takes one integer, 1 for on or 0 for off").arg(address));
            c.on = args[0] == 1;
            return {c, {}};
        case Args::Number:
        case Args::NumberAndPage:
            // Number takes exactly one argument and NumberAndPage one or two: cart/fire with 5 and
            // 2 passes, cart/cue with 5 and 2 is refused.
            if (args.isEmpty() || args.size() > (r.args == Args::NumberAndPage ? 2 : 1))
                return refused(QStringLiteral("%1 takes %2").arg(address, r.args == Args::NumberAndPage
                                                                              ? QStringLiteral("a number and an optional page")
                                                                              : QStringLiteral("one number")));
            if (args[0] < 1 || args[0] > r.highest)
                return refused(QStringLiteral("%1: %2 is not a number from 1 to %3").arg(address).arg(args[0]).arg(r.highest));
            c.n = args[0];
            if (args.size() == 2) {
                // Unlike n, the page may be 0, meaning the page shown; c.page stays 0 when no page
                // is given.
                if (args[1] < 0 || args[1] > kPages)
                    return refused(QStringLiteral("%1: page %2 is not 1 to %3 (0: the page shown)")
                                       .arg(address)
                                       .arg(args[1])
                                       .arg(kPages));
                c.page = args[1];
            }
            return {c, {}};
        }
    }
    return refused(QStringLiteral("Unknown address %1").arg(address.left(200)));
}

ParsedCommand parseHttpCommand(const QString &path, int page)
{
    // A leading slash gives an empty first part: "/api/carts/5/fire" splits into five parts: "",
    // "api", "carts", "5", "fire".
    const QStringList parts = path.split(u'/');
    // "", "api", ...
    if (parts.size() < 3 || !parts[0].isEmpty() || parts[1] != QLatin1String("api"))
        return refused(QStringLiteral("Unknown path %1").arg(path.left(200)));
    // Only "/api/stopall" has three parts; a trailing slash adds an empty part and makes the path
    // unknown.
    if (parts.size() == 3 && parts[2] == QLatin1String("stopall"))
        return parseOscCommand(QStringLiteral("/quelvora/stopall"), {});
    // "/api/auto/on" becomes /quelvora/auto with 1; a four-part path naming anything else falls
    // through to the final refusal.
    if (parts.size() == 4 && (parts[3] == QLatin1String("on") || parts[3] == QLatin1String("off"))) {
        static const QStringList switches{QStringLiteral("fade"), QStringLiteral("mix"), QStringLiteral("auto"), QStringLiteral("mic")};
        if (switches.contains(parts[2]))
            return parseOscCommand(QStringLiteral("/quelvora/") + parts[2], {parts[3] == QLatin1String("on") ? 1 : 0});
    }
    if (parts.size() == 5) {
        static const QHash<QString, QString> nouns{{QStringLiteral("carts"), QStringLiteral("cart")},
                                                    {QStringLiteral("jingles"), QStringLiteral("jingle")},
                                                    {QStringLiteral("players"), QStringLiteral("player")}};
        bool number = false;
        const int n = parts[3].toInt(&number);
        if (!number)
            return refused(QStringLiteral("%1 is not a number").arg(parts[3].left(20)));
        if (parts[2] == QLatin1String("pages") && parts[4] == QLatin1String("show"))
            return parseOscCommand(QStringLiteral("/quelvora/page"), {n});
        // The plural noun becomes the singular in the OSC address and the last part becomes the
        // verb, so players/1/stop gives /quelvora/player/stop. An unknown verb is refused by
        // parseOscCommand as an unknown address.
        if (nouns.contains(parts[2])) {
            QList<int> args{n};
            // The page is added only when nonzero; for anything but cart/fire that second argument
            // makes parseOscCommand refuse.
            if (page != 0)
                args << page;
            return parseOscCommand(QStringLiteral("/quelvora/%1/%2").arg(nouns[parts[2]], parts[4]), args);
        }
    }
    return refused(QStringLiteral("Unknown path %1").arg(path.left(200)));
}

ParsedCommand parseJsonCommand(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(QStringLiteral("Not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        return refused(QStringLiteral("A command is a JSON object with an \"action\""));
    const QJsonObject o = doc.object();
    const QJsonValue action = o.value(QStringLiteral("action"));
    if (!action.isString() || action.toString().isEmpty() || action.toString().startsWith(u'/'))
        return refused(QStringLiteral("A command needs an \"action\" such as \"cart/fire\""));
    // Whole numbers only: 5.5 or 1e40 name no cart.
    const auto whole = [&o](const char *key, int *out) {
        const QJsonValue v = o.value(QLatin1String(key));
        const double d = v.toDouble();
        // Only JSON numbers from -1e6 to 1e6 with no fraction pass, so 5.0 gives 5, while 5.5, "5"
        // and 1e40 are refused before the cast to int.
        if (!v.isDouble() || d < -1e6 || d > 1e6 || d != std::floor(d))
            return false;
        *out = int(d);
        return true;
    };
    QList<int> args;
    int number = 0;
    // Arguments go in the OSC order n, page, on, and page is read only after n.
    if (o.contains(QLatin1String("n"))) {
        if (!whole("n", &number))
            return refused(QStringLiteral("\"n\" is not a whole number"));
        args << number;
        if (o.contains(QLatin1String("page"))) {
            if (!whole("page", &number))
                return refused(QStringLiteral("\"page\" is not a whole number"));
            args << number;
        }
    } else if (o.contains(QLatin1String("page"))) {
        return refused(QStringLiteral("\"page\" goes with a cart's \"n\""));
    }
    if (o.contains(QLatin1String("on"))) {
        const QJsonValue on = o.value(QStringLiteral("on"));
        if (!on.isBool())
            return refused(QStringLiteral("\"on\" is true or false"));
        // "on" comes after any n, so {"action":"auto","on":true} gives /quelvora/auto with 1,
        // while n and on together are too many arguments for a switch.
        args << (on.toBool() ? 1 : 0);
    }
    return parseOscCommand(QStringLiteral("/quelvora/") + action.toString().left(200), args);
}

} // namespace qv
