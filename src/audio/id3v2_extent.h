#pragma once
// Where the ID3v2 tags at the start of a file end. Tags normally hold a few texts and a
// cover picture; some taggers leave tens of megabytes (private frames, whole images,
// padding), or several tags one after the other. Reading such tags on the way to air
// delays the fire, so openers step over tags past kLargeId3v2Bytes and readers keep only
// the small frames of the first.
#include <cstdint>
#include <string>

namespace qv {

constexpr std::int64_t kLargeId3v2Bytes = std::int64_t(1) << 20;

struct Id3v2Extent {
    std::int64_t bytes = 0;    // the first tag: header, body and footer; 0 when there is none
    std::int64_t allBytes = 0; // every tag one after the other from the start, as FFmpeg reads them
};

// The size of the tag whose 10-byte header this is (as FFmpeg tells a header), or 0.
std::int64_t id3v2TagBytes(const unsigned char *header, std::size_t length);
Id3v2Extent leadingId3v2(const std::string &localPath);

} // namespace qv
