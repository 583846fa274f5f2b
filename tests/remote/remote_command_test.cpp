/*
 * Table-driven checks of two parsers that turn remote input into a RemoteCommand: parseOscCommand
 * from an OSC address and its integer arguments, and parseJsonCommand from the bytes of a JSON
 * body. Each case gives the input and either the command expected or nullopt. A parse must produce
 * exactly one of a command or an error text. Both parsers are called as plain functions, so the
 * cases share no state and need no order.
 */
#include "remote/remote_command.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Every address with good and bad arguments: a bad one names what it takes, never does anything.
TEST(RemoteCommand, OscAddressesTakeTheirNumbersAndRefuseTheRest)
{
    using A = RemoteAction;
    // The cases mark the edges: carts run from 1 to 24, a page from 0 to 6, jingles end at 18, and
    // an address with a trailing slash or capital letters is unknown. Fade and mix take an
    // argument while auto and mic do not.
    const struct Case {
        const char *address;
        QList<int> args;
        std::optional<RemoteCommand> expected;
    } cases[] = {
        {"/quelvora/cart/fire", {5}, RemoteCommand{A::FireCart, 5, 0, false}},
        {"/quelvora/cart/fire", {24, 6}, RemoteCommand{A::FireCart, 24, 6, false}},
        {"/quelvora/cart/fire", {1, 0}, RemoteCommand{A::FireCart, 1, 0, false}},
        {"/quelvora/cart/fire", {25}, std::nullopt},
        {"/quelvora/cart/fire", {0}, std::nullopt},
        {"/quelvora/cart/fire", {3, 7}, std::nullopt},
        {"/quelvora/cart/fire", {}, std::nullopt},
        {"/quelvora/cart/fire", {1, 2, 3}, std::nullopt},
        {"/quelvora/cart/cue", {2}, RemoteCommand{A::CueCart, 2, 0, false}},
        {"/quelvora/cart/cue", {2, 1}, std::nullopt},
        {"/quelvora/jingle/fire", {18}, RemoteCommand{A::FireJingle, 18, 0, false}},
        {"/quelvora/jingle/fire", {19}, std::nullopt},
        {"/quelvora/player/stop", {2}, RemoteCommand{A::StopPlayer, 2, 0, false}},
        {"/quelvora/player/pause", {1}, RemoteCommand{A::PausePlayer, 1, 0, false}},
        {"/quelvora/player/fade", {3}, std::nullopt},
        {"/quelvora/fade", {1}, RemoteCommand{A::SetFade, 0, 0, true}},
        {"/quelvora/mix", {0}, RemoteCommand{A::SetMix, 0, 0, false}},
        {"/quelvora/auto", {2}, std::nullopt},
        {"/quelvora/mic", {}, std::nullopt},
        {"/quelvora/page", {6}, RemoteCommand{A::ShowPage, 6, 0, false}},
        {"/quelvora/page", {-1}, std::nullopt},
        {"/quelvora/stopall", {}, RemoteCommand{A::StopAll, 0, 0, false}},
        {"/quelvora/stopall", {1}, std::nullopt},
        {"/quelvora/cart/fire/", {1}, std::nullopt},
        {"/QUELVORA/cart/fire", {1}, std::nullopt},
        {"", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        // fromLatin1 suffices because every address in the table is ASCII.
        const ParsedCommand p = parseOscCommand(QString::fromLatin1(c.address), c.args);
        // Optional equality makes nullopt equal only to nullopt, so a command parsed where a
        // refusal was expected fails here.
        EXPECT_EQ(p.command, c.expected) << c.address;
        // The error text must be empty exactly when a command is expected, so a refusal always
        // carries a reason.
        EXPECT_EQ(p.error.isEmpty(), c.expected.has_value()) << c.address << ": " << p.error.toStdString();
    }
}

// JSON commands are the OSC commands by name; anything else is refused with a reason.
TEST(RemoteCommand, JsonCommandsNameTheirArgumentsAndRefuseTheRest)
{
    using A = RemoteAction;
    // From the cases: a whole-valued double such as 2.0 is accepted but 5.5 or 1e40 is not;
    // numbers given as strings and a non-boolean "on" are refused; extra keys such as "id" are
    // ignored; the action is the bare name, without the OSC prefix or any path parts.
    const struct Case {
        const char *json;
        std::optional<RemoteCommand> expected;
    } cases[] = {
        {R"({"action":"cart/fire","n":5})", RemoteCommand{A::FireCart, 5, 0, false}},
        {R"({"action":"cart/fire","n":24,"page":6,"id":"abc"})", RemoteCommand{A::FireCart, 24, 6, false}},
        {R"({"action":"auto","on":true})", RemoteCommand{A::SetAuto, 0, 0, true}},
        {R"({"action":"mic","on":false})", RemoteCommand{A::SetMic, 0, 0, false}},
        {R"({"action":"stopall"})", RemoteCommand{A::StopAll, 0, 0, false}},
        {R"({"action":"player/stop","n":2.0})", RemoteCommand{A::StopPlayer, 2, 0, false}},
        {R"({"action":"cart/fire","n":5.5})", std::nullopt},
        {R"({"action":"cart/fire","n":1e40})", std::nullopt},
        {R"({"action":"cart/fire","n":-1e40})", std::nullopt},
        {R"({"action":"cart/fire","n":"5"})", std::nullopt},
        {R"({"action":"cart/fire","page":2})", std::nullopt},
        {R"({"action":"cart/fire","n":25})", std::nullopt},
        {R"({"action":"auto","on":1})", std::nullopt},
        {R"({"action":"/quelvora/stopall"})", std::nullopt},
        {R"({"action":"../stopall"})", std::nullopt},
        {R"({"n":5})", std::nullopt},
        {R"([{"action":"stopall"}])", std::nullopt},
        {R"({"action":"stopall")", std::nullopt},
        {"", std::nullopt},
        {"\xff\xfe{}", std::nullopt},
    };
    for (const Case &c : cases) {
        // QByteArray stops at the first NUL, so the empty case parses an empty body, and the
        // \xff\xfe case is not valid UTF-8 JSON.
        const ParsedCommand p = parseJsonCommand(QByteArray(c.json));
        EXPECT_EQ(p.command, c.expected) << c.json;
        // The same exactly-one rule applies here as for the OSC parser.
        EXPECT_EQ(p.error.isEmpty(), c.expected.has_value()) << c.json << ": " << p.error.toStdString();
    }
}

} // namespace
} // namespace qv
