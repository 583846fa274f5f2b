#pragma once
// The Xing/Info or VBRI frame at the start of an MP3 file: how many frames the encoder
// wrote and, in the LAME extension, how many samples of encoder delay and padding it added.
// Read where and as FFmpeg's MP3 demuxer reads it, so the count matches what FFmpeg
// delivers. (Whether a file is VBR, which decides on a pre-scan, is the tag services'
// own reading of the same frame.)
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qv {

struct Mp3InfoFrame {
    std::int64_t frames = 0;       // audio frames after this one; 0 when not given
    std::int64_t bytes = 0;        // bytes of audio including this frame; 0 when not given
    int samples_per_frame = 0;     // 1152 (MPEG-1) or 576 (MPEG-2 and 2.5)
    int sample_rate = 0;
    bool gapless = false;          // the LAME extension's delay and padding are valid
    int encoder_delay = 0;
    int encoder_padding = 0;
    std::int64_t offset = 0;       // where the frame starts in the file
};

// Parses the frame that starts at `data` (the first bytes after any ID3v2 tags).
std::optional<Mp3InfoFrame> parse_mp3_info_frame(const unsigned char* data, std::size_t size);

// Reads the file's ID3v2 tags and the frame after them; nullopt when there is none.
std::optional<Mp3InfoFrame> read_mp3_info_frame(const std::string& path);

// Samples FFmpeg's decoder delivers for a file with this frame: the frames the header
// counts, minus the encoder's delay and padding where the LAME extension gives them
// (FFmpeg's MP3 decoder adds 529 samples of its own delay, which the delay removal
// covers). -1 when the header does not count frames.
std::int64_t mp3_played_samples(const Mp3InfoFrame& info);

}  // namespace qv
