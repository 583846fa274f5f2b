/*
 * Sums the sizes of consecutive ID3v2 tags from offset 0 by reading each 10-byte header with
 * pread, and stops at the first header that is not a tag.
 */
#include "audio/id3v2_extent.h"

#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

// More tags than this in a row is no tagger's doing; the walk stops there.
constexpr int kMaxTagsInARow = 64;

} // namespace

std::int64_t id3v2TagBytes(const unsigned char *h, std::size_t length)
{
    if (length < 10 || h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF)
        return 0;
    std::int64_t size = 0;
    // The size is syncsafe, four bytes of 7 bits each. Bytes 00 00 02 01 give 257.
    for (int i = 6; i < 10; ++i) {
        if (h[i] & 0x80)
            return 0;
        size = (size << 7) | h[i];
    }
    // Flag 0x10 adds a 10-byte footer, so 257 with a footer gives 277.
    return 10 + size + ((h[5] & 0x10) ? 10 : 0);
}

Id3v2Extent leadingId3v2(const std::string &localPath)
{
    Id3v2Extent e;
    const int fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // If the file cannot be opened, both sizes stay 0.
    if (fd < 0)
        return e;
    for (int n = 0; n < kMaxTagsInARow; ++n) {
        unsigned char header[10];
        const ssize_t got = ::pread(fd, header, sizeof header, e.allBytes);
        const std::int64_t bytes = got > 0 ? id3v2TagBytes(header, std::size_t(got)) : 0;
        if (bytes == 0)
            break;
        if (n == 0)
            e.bytes = bytes;
        e.allBytes += bytes;
    }
    ::close(fd);
    return e;
}

} // namespace qv
