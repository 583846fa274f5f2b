/*
 * Finds the first MPEG audio frame after the leading ID3v2 tags. From it, it reads the frame and
 * byte counts of a Xing/Info or VBRI header, plus the encoder delay and padding when a LAME-style
 * extension is present. mp3_played_samples turns these into the number of samples the decoder
 * delivers after gapless trimming.
 */
#include "audio/mp3_info_frame.h"

#include "audio/id3v2_extent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qv {
namespace {

constexpr int kDecoderDelay = 529;  // FFmpeg's MP3 decoder (528 + 1)

std::uint32_t be32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

std::optional<Mp3InfoFrame> parse_mp3_info_frame(const unsigned char* data, std::size_t size)
{
    if (size < 4)
        return std::nullopt;
    const std::uint32_t h = be32(data);
    const unsigned version = (h >> 19) & 3;  // 0: MPEG-2.5, 2: MPEG-2, 3: MPEG-1
    const unsigned layer = (h >> 17) & 3;    // 1: layer III
    const unsigned bitrate = (h >> 12) & 15;
    const unsigned rate_index = (h >> 10) & 3;
    // Rejects a frame without the 11 sync bits set, a reserved version, any layer but III, bitrate
    // index 15 and rate index 3.
    if ((h & 0xFFE00000u) != 0xFFE00000u || version == 1 || layer != 1 || bitrate == 15 || rate_index == 3)
        return std::nullopt;
    static constexpr int kRates[3] = {44100, 48000, 32000};
    Mp3InfoFrame info;
    // MPEG-2 halves the rate and 2.5 quarters it: rate index 1 with MPEG-2 gives 24000.
    info.sample_rate = kRates[rate_index] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    info.samples_per_frame = version == 3 ? 1152 : 576;
    const bool mono = ((h >> 6) & 3) == 3;
    // The Xing/Info tag follows the side information, which comes right after the 4-byte header.
    const std::size_t side_info = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);

    bool found = false;
    std::size_t at = 4 + side_info;
    if (at + 8 <= size && (std::memcmp(data + at, "Xing", 4) == 0 || std::memcmp(data + at, "Info", 4) == 0)) {
        found = true;
        const std::uint32_t flags = be32(data + at + 4);
        at += 8;
        // Each flag bit says whether its field is present; the fields that are present follow in
        // this order.
        if (flags & 1) {
            if (at + 4 > size)
                return std::nullopt;
            info.frames = be32(data + at);
            at += 4;
        }
        if (flags & 2) {
            if (at + 4 > size)
                return std::nullopt;
            info.bytes = be32(data + at);
            at += 4;
        }
        if (flags & 4)
            at += 100;  // seek table
        if (flags & 8)
            at += 4;  // quality
        // The LAME extension: 9 bytes of encoder name, then 12 bytes up to the 24 bits
        // that hold 12 bits of delay and 12 of padding.
        if (at + 24 <= size && (std::memcmp(data + at, "LAME", 4) == 0 || std::memcmp(data + at, "Lavf", 4) == 0 ||
                                std::memcmp(data + at, "Lavc", 4) == 0)) {
            const unsigned char* p = data + at + 21;
            // Two 12-bit fields packed in 3 bytes: 24 10 2C gives a delay of 577 and padding of
            // 44.
            info.encoder_delay = (p[0] << 4) | (p[1] >> 4);
            info.encoder_padding = ((p[1] & 15) << 8) | p[2];
            info.gapless = true;
        }
    }
    // A VBRI header sits 32 bytes after the frame header whatever the channel mode.
    if (4 + 32 + 18 <= size && std::memcmp(data + 36, "VBRI", 4) == 0 && data[40] == 0 && data[41] == 1) {
        found = true;
        info.bytes = be32(data + 46);
        info.frames = be32(data + 50);
    }
    // A header that gives neither a frame count nor a byte count is treated as absent.
    if (!found || (info.frames == 0 && info.bytes == 0))
        return std::nullopt;
    return info;
}

std::optional<Mp3InfoFrame> read_mp3_info_frame(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return std::nullopt;
    // As FFmpeg does: ID3v2 tags one after the other, then the first frame straight after them.
    const std::int64_t offset = leadingId3v2(path).allBytes;
    // fread may return fewer bytes; the parser checks every field against n.
    unsigned char frame[512];
    if (std::fseek(f.get(), long(offset), SEEK_SET) != 0)
        return std::nullopt;
    const std::size_t n = std::fread(frame, 1, sizeof frame, f.get());
    auto info = parse_mp3_info_frame(frame, n);
    if (info)
        info->offset = offset;
    return info;
}

std::int64_t mp3_played_samples(const Mp3InfoFrame& info)
{
    // Without a frame count there is nothing exact to report.
    if (info.frames <= 0)
        return -1;
    const std::int64_t total = info.frames * info.samples_per_frame;
    if (!info.gapless)
        return total;
    // Example: 1000 frames of 1152 samples with delay 576 and padding 1200 trims 1105 at the start
    // and 671 at the end, leaving 1150224.
    const std::int64_t start = info.encoder_delay + kDecoderDelay;
    // Padding shorter than the decoder delay trims nothing at the end.
    const std::int64_t end = std::max(0, info.encoder_padding - kDecoderDelay);
    return std::max<std::int64_t>(0, total - start - end);
}

}  // namespace qv
