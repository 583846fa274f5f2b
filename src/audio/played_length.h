#pragma once
// How many frames a file will play, from what its header says, without decoding it.
#include <cstdint>
#include <string>

struct AVFormatContext;

namespace qv {

// Frames (at the stream's own rate) that FFmpeg's decoder delivers for the stream,
// encoder delay and padding removed as it removes them; -1 when the header does not tell
// that exactly (no header count, a file shorter or longer than its header says, or a
// format whose header only estimates). data_bytes: the bytes from where the demuxer stood
// after reading the header to the end of the file.
std::int64_t played_frames_from_header(const std::string& path, const AVFormatContext* fmt, int stream_index,
                                       std::int64_t file_size, std::int64_t data_bytes);

}  // namespace qv
