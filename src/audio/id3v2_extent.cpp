#include "audio/id3v2_extent.h"

#include <fcntl.h>
#include <unistd.h>

namespace qv {

Id3v2Extent id3v2ExtentOf(const unsigned char *h, std::size_t length)
{
    Id3v2Extent e;
    if (length < 10 || h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] < 2 || h[3] > 4 || h[4] == 0xFF)
        return e;
    std::int64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (h[i] & 0x80)
            return e;
        size = (size << 7) | h[i];
    }
    const bool footer = h[3] == 4 && (h[5] & 0x10);
    e.bytes = 10 + size + (footer ? 10 : 0);
    e.major = h[3];
    e.flags = h[5];
    return e;
}

Id3v2Extent leadingId3v2(const std::string &localPath)
{
    const int fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    unsigned char header[10];
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    return n > 0 ? id3v2ExtentOf(header, std::size_t(n)) : Id3v2Extent{};
}

} // namespace qv
