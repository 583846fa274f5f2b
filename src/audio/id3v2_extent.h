#pragma once
// Where the ID3v2 tag at the start of a file ends. Tags normally hold a few texts and a
// cover picture; some taggers leave tens of megabytes (private frames, whole images,
// padding). Reading such a tag on the way to air delays the fire, so openers skip a tag
// past kLargeId3v2Bytes and readers keep only its small frames.
#include <cstdint>
#include <string>

namespace qv {

constexpr std::int64_t kLargeId3v2Bytes = std::int64_t(1) << 20;

struct Id3v2Extent {
    std::int64_t bytes = 0;   // header, body and footer; 0 when the file has no tag at its start
    int major = 0;            // 2, 3 or 4
    std::uint8_t flags = 0;
};

// Reads the 10-byte header only. A header with invalid size bytes counts as no tag.
Id3v2Extent id3v2ExtentOf(const unsigned char *header, std::size_t length);
Id3v2Extent leadingId3v2(const std::string &localPath);

} // namespace qv
