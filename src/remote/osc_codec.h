#pragma once
// OSC messages in and out. One datagram is read into what the server acts on: its address, the access token check
// and its arguments as numbers. Pure, so anything a network can send is tried on it alone.
#include <QByteArray>
#include <QList>
#include <QString>

namespace qv {

struct OscMessageIn {
    QByteArray address;     // empty when the datagram is not a message we take
    QString error;          // why not (bundles, not OSC at all)
    bool authorised = true; // false: a token is required and the first argument is not it
    QList<int> numbers;     // the arguments after the token
    QString numbersError;   // set when an argument is not a number
};

OscMessageIn decodeOscMessage(const QByteArray &datagram, const QByteArray &token);

// One message with string arguments, as a datagram.
QByteArray encodeOscMessage(const QByteArray &address, const QList<QByteArray> &strings);

} // namespace qv
