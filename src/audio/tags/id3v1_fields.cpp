/*
 * Splits a 128-byte ID3v1 trailer into fixed-width fields read at set offsets; input that is not
 * exactly 128 bytes starting with TAG gives absent fields.
 */
#include "audio/tags/id3v1_fields.h"

#include "core/text_decode.h"

namespace qv {

namespace {

// Cuts at the first NUL before trimming trailing blanks, so bytes after a NUL never show.
QString field(const QByteArray &tag, int offset, int length)
{
    QByteArray bytes = tag.mid(offset, length);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    while (!bytes.isEmpty() && bytes.back() == ' ')
        bytes.chop(1);
    return decodeText(bytes);
}

} // namespace

Id3v1Fields parseId3v1(const QByteArray &last128)
{
    Id3v1Fields f;
    if (last128.size() != 128 || !last128.startsWith("TAG"))
        return f;
    f.present = true;
    f.title = field(last128, 3, 30);
    f.artist = field(last128, 33, 30);
    f.album = field(last128, 63, 30);
    f.year = field(last128, 93, 4);
    f.comment = field(last128, 97, 30); // a v1.1 track byte sits behind a NUL, so the cut drops it
    // A zero at 125 with a nonzero 126 marks v1.1: bytes 0, 7 give track 7.
    if (last128.at(125) == '\0' && last128.at(126) != '\0')
        f.track = static_cast<unsigned char>(last128.at(126));
    f.genre = static_cast<unsigned char>(last128.at(127));
    return f;
}

} // namespace qv
