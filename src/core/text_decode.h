#pragma once
// Decoding of text files written by older Windows builds or by us.
// Rule: a byte-order mark wins; otherwise valid UTF-8; otherwise Windows-1252.
#include <QByteArray>
#include <QString>

namespace qv {

QString decodeText(const QByteArray &bytes);
QString decodeWindows1252(const QByteArray &bytes);
// The reverse; a character the code page lacks becomes '?'.
QByteArray encodeWindows1252(const QString &text);

// True when the bytes form valid UTF-8 (no BOM handling).
bool isValidUtf8(const QByteArray &bytes);

} // namespace qv
