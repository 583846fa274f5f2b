/*
 * Reads one UDP datagram into an OscMessageIn with liblo, and writes outgoing datagrams of string
 * arguments. Decoding refuses bundles, deserialises a copy, checks the token against the first
 * argument when one is set, then turns the rest into ints and stops at the first argument that is
 * not a number. Message frees each liblo message on every return.
 */
#include "remote/osc_codec.h"

#include "remote/access_token.h"

#include <lo/lo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qv {

namespace {

struct MessageFree {
    void operator()(lo_message m) const { lo_message_free(m); }
};
using Message = std::unique_ptr<std::remove_pointer_t<lo_message>, MessageFree>;

} // namespace

OscMessageIn decodeOscMessage(const QByteArray &datagram, const QByteArray &token)
{
    OscMessageIn in;
    if (datagram.startsWith("#bundle")) {
        in.address = "#bundle";
        in.error = QStringLiteral("Bundles are not taken; send one message at a time");
        return in;
    }
    QByteArray copy = datagram; // liblo reads from a writable buffer
    int result = 0;
    // An empty datagram is refused without calling liblo.
    Message m(copy.isEmpty() ? nullptr : lo_message_deserialise(copy.data(), size_t(copy.size()), &result));
    if (!m) {
        in.error = QStringLiteral("Not an OSC message");
        return in;
    }
    // The path is read from the raw bytes, where it is the first null-terminated string.
    in.address = QByteArray(lo_get_path(copy.data(), copy.size()));
    const char *types = lo_message_get_types(m.get());
    lo_arg **argv = lo_message_get_argv(m.get());
    const int argc = lo_message_get_argc(m.get());

    // liblo's argument pointers are only as aligned as OSC's 4-byte fields: read them by copy.
    const auto value = [argv]<class T>(int i, T) {
        T v;
        std::memcpy(&v, argv[i], sizeof v);
        return v;
    };
    int first = 0;
    if (!token.isEmpty()) {
        // With a token set, the first argument must be a string that sameSecret finds equal to it;
        // otherwise authorised is false and numbers stays empty.
        in.authorised = argc > 0 && types[0] == LO_STRING && sameSecret(QByteArray(reinterpret_cast<const char *>(argv[0])), token);
        if (!in.authorised)
            return in;
        first = 1;
    }
    for (int i = first; i < argc; ++i) {
        switch (types[i]) {
        case LO_INT32: in.numbers << value(i, std::int32_t{}); break;
        // Clamped so it fits an int: 5000000000 becomes 1048576 (1 << 20), which no route accepts.
        case LO_INT64: in.numbers << int(std::clamp<std::int64_t>(value(i, std::int64_t{}), -1, 1 << 20)); break;
        case LO_FLOAT: {
            // Faders and pads of many surfaces send floats: 1.0 is 1.
            const float f = value(i, float{});
            // In range, a float truncates toward zero, so 5.7 gives 5; out of range it becomes -1.
            in.numbers << (f >= -1.0f && f <= float(1 << 20) ? int(f) : -1);
            break;
        }
        case LO_TRUE: in.numbers << 1; break;
        case LO_FALSE: in.numbers << 0; break;
        default: in.numbersError = QStringLiteral("Arguments must be numbers"); return in;
        }
    }
    return in;
}

QByteArray encodeOscMessage(const QByteArray &address, const QList<QByteArray> &strings)
{
    Message m(lo_message_new());
    for (const QByteArray &s : strings)
        lo_message_add_string(m.get(), s.constData());
    size_t size = 0;
    void *data = lo_message_serialise(m.get(), address.constData(), nullptr, &size);
    QByteArray out(static_cast<const char *>(data), qsizetype(size));
    std::free(data);
    return out;
}

} // namespace qv
