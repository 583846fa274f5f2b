#pragma once
// An OSC message encoded as a control surface sends it: optional strings first, then integers.
#include <QByteArray>
#include <QList>

#include <lo/lo.h>

#include <cstdlib>

namespace qv::test {

inline QByteArray oscMessage(const char *address, const QList<int> &ints, const QList<QByteArray> &stringsFirst = {})
{
    lo_message m = lo_message_new();
    for (const QByteArray &s : stringsFirst)
        lo_message_add_string(m, s.constData());
    for (int i : ints)
        lo_message_add_int32(m, i);
    size_t size = 0;
    void *data = lo_message_serialise(m, address, nullptr, &size);
    QByteArray out(static_cast<const char *>(data), qsizetype(size));
    std::free(data);
    lo_message_free(m);
    return out;
}

} // namespace qv::test
