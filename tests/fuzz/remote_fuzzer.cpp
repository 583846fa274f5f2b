// libFuzzer harness for what the network hands the remote control: the input is one OSC
// datagram, one JSON command and one HTTP path at once. Whatever it is, each parser either
// gives a command within the studio's counts or a reason, never both and never neither.
#include "remote/osc_codec.h"
#include "remote/remote_command.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const qv::ParsedCommand &p)
{
    if (p.command.has_value() == !p.error.isEmpty())
        std::abort();
    if (!p.command)
        return;
    const qv::RemoteCommand &c = *p.command;
    if (c.n < 0 || c.n > 24 || c.page < 0 || c.page > 6)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &token : {QByteArray(), QByteArray("s3cret")}) {
        const qv::OscMessageIn in = qv::decodeOscMessage(bytes, token);
        if (!in.error.isEmpty() && in.authorised && !in.numbers.isEmpty())
            std::abort();
        if (in.error.isEmpty() && in.authorised && in.numbersError.isEmpty())
            check(qv::parseOscCommand(QString::fromUtf8(in.address), in.numbers));
    }
    check(qv::parseJsonCommand(bytes));
    check(qv::parseHttpCommand(QString::fromUtf8(bytes), data && size ? int(data[0] % 9) - 1 : 0));
    // What the server sends back must read as what was sent.
    const QByteArray reply = qv::encodeOscMessage("/quelvora/reply", {"ok", bytes.left(64).replace('\0', ' ')});
    if (qv::decodeOscMessage(reply, {}).address != "/quelvora/reply")
        std::abort();
    return 0;
}
