/*
 * Builds a reduced copy of a file's leading ID3v2 tag by walking its frame headers and keeping
 * only frames of at most kKeptFrameBytes. It then serves that copy, followed by the file's bytes
 * past the real tag, as one read-only TagLib stream. slimId3v2Tag runs first, and its result goes
 * with the same tagBytes to SlimTagStream. The stream keeps its own position pos_: offsets inside
 * the slim tag are answered from head_, later ones from the file at tailStart_ plus the distance
 * past head_. Writes, inserts, removals and truncation do nothing.
 */
#include "audio/tags/slim_tag_stream.h"

#include <QFile>

#include <algorithm>

namespace qv {

namespace {

// Enough for every text a cart shows; a tag of tens of thousands of tiny frames is not
// walked to its end.
constexpr int kMaxFramesWalked = 4096;

// ID3v2.4 writes sizes synchsafe (7 bits a byte), v2.3 as plain 32-bit numbers.
std::int64_t sizeField(const unsigned char *p, int major)
{
    // Example: size bytes 00 00 02 01 give 2*128+1 = 257 in v2.4 and 0x0201 = 513 in v2.3.
    std::int64_t size = 0;
    for (int i = 0; i < 4; ++i)
        size = major == 4 ? (size << 7) | (p[i] & 0x7F) : (size << 8) | p[i];
    return size;
}

// Byte 3 takes the lowest 7 bits and byte 0 the highest, so 300 becomes 00 00 02 2C; only sizes
// below 2^28 fit in the four bytes.
QByteArray synchsafe(std::int64_t n)
{
    QByteArray b(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 7)
        b[i] = char(n & 0x7F);
    return b;
}

} // namespace

QByteArray slimId3v2Tag(const QByteArray &localPath, std::int64_t tagBytes)
{
    QFile f(QFile::decodeName(localPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = f.read(10);
    if (header.size() != 10)
        return {};
    const int major = static_cast<unsigned char>(header[3]);
    const auto flags = static_cast<unsigned char>(header[5]);
    // v2.2 and older, majors above 4, and a v2.3 tag unsynchronised as a whole give an empty
    // result.
    if (major < 3 || major > 4 || (major == 3 && (flags & 0x80)))
        return {};

    // tagBytes counts the 10-byte header, and a v2.4 footer (flag 0x10) takes the last 10 bytes;
    // e.g. 5000 with a footer ends the frame walk at 4990.
    const std::int64_t bodyEnd = 10 + (tagBytes - 10 - ((major == 4 && (flags & 0x10)) ? 10 : 0));
    std::int64_t at = 10;
    if (flags & 0x40) {
        const QByteArray ext = f.read(4);
        if (ext.size() != 4)
            return {};
        const std::int64_t size = sizeField(reinterpret_cast<const unsigned char *>(ext.constData()), major);
        // v2.4 counts the size bytes themselves, v2.3 does not.
        at += major == 4 ? size : 4 + size;
    }

    QByteArray frames;
    for (int walked = 0; walked < kMaxFramesWalked && at + 10 <= bodyEnd; ++walked) {
        // The seek is needed each round because the body of a skipped large frame is never read,
        // so the file position lags behind `at`.
        if (!f.seek(at))
            break;
        const QByteArray h = f.read(10);
        if (h.size() != 10 || h[0] == '\0')
            break; // padding
        const std::int64_t size = sizeField(reinterpret_cast<const unsigned char *>(h.constData()) + 4, major);
        // A zero or overrunning size ends the walk; the frames kept so far are still used.
        if (size <= 0 || at + 10 + size > bodyEnd)
            break;
        if (size <= kKeptFrameBytes) {
            const QByteArray body = f.read(size);
            if (body.size() != size)
                break;
            frames += h + body;
        }
        at += 10 + size;
    }
    if (frames.isEmpty())
        return {};
    QByteArray tag("ID3", 3);
    tag += char(major);
    tag += '\0';
    // The extended header and the footer are not copied; a v2.4 tag's unsynchronisation
    // flag stays, as its frames carry their own.
    tag += char(major == 4 ? (flags & 0x80) : 0);
    // The header size is written synchsafe for both versions.
    tag += synchsafe(frames.size());
    return tag + frames;
}

SlimTagStream::SlimTagStream(const QByteArray &localPath, const QByteArray &slimTag, std::int64_t tagBytes)
    : file_(localPath.constData(), /*openReadOnly=*/true),
      head_(slimTag.constData(), static_cast<unsigned int>(slimTag.size())),
      tailStart_(static_cast<long>(tagBytes))
{
}

long SlimTagStream::realOffset(long virtualOffset) const
{
    const long head = static_cast<long>(head_.size());
    // Offsets inside the slim tag give -1; e.g. with a 200-byte head and tagBytes 300000, virtual
    // offset 250 maps to 300050.
    return virtualOffset < head ? -1 : tailStart_ + (virtualOffset - head);
}

TagLib::FileName SlimTagStream::name() const
{
    return file_.name();
}

bool SlimTagStream::isOpen() const
{
    return file_.isOpen();
}

// A read that spans the end of head_ is served from both parts in one call; pos_ moves by the
// bytes really read, so it stops short at the file's end.
TagLib::ByteVector SlimTagStream::readBlock(unsigned long length)
{
    TagLib::ByteVector out;
    const long head = static_cast<long>(head_.size());
    if (pos_ < head && length > 0) {
        const auto n = static_cast<unsigned int>(std::min<long>(head - pos_, static_cast<long>(length)));
        out.append(head_.mid(static_cast<unsigned int>(pos_), n));
        pos_ += n;
        length -= n;
    }
    if (length > 0 && pos_ >= head) {
        file_.seek(realOffset(pos_));
        const TagLib::ByteVector tail = file_.readBlock(length);
        out.append(tail);
        pos_ += static_cast<long>(tail.size());
    }
    return out;
}

void SlimTagStream::seek(long offset, Position p)
{
    long base = 0;
    if (p == Current)
        base = pos_;
    else if (p == End)
        base = length();
    // Negative targets clamp to 0; positions past length() are kept as they are.
    pos_ = std::max(0L, base + offset);
}

long SlimTagStream::length()
{
    // A file shorter than tagBytes adds nothing rather than a negative count.
    return static_cast<long>(head_.size()) + std::max(0L, file_.length() - tailStart_);
}

} // namespace qv
