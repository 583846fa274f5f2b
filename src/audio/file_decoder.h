#pragma once
// One audio file decoded by FFmpeg into interleaved stereo float at the device rate.
// Not thread-safe: the owning stream serialises access with its decode mutex.
// Never used on the mixing thread (it reads files and allocates).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/error.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace qv {

class FrameRing;

class FileDecoder {
public:
    // prescan: count the frames now so length_frames() is exact before play.
    static AudioError open(const std::string& utf8_path, int out_rate, bool prescan,
                           std::unique_ptr<FileDecoder>& out);
    ~FileDecoder();
    FileDecoder(const FileDecoder&) = delete;
    FileDecoder& operator=(const FileDecoder&) = delete;

    int src_rate() const { return src_rate_; }
    int src_channels() const { return src_channels_; }
    const std::string& codec_name() const { return codec_name_; }
    // In frames of the file's own rate: counted when pre-scanned, else the container's estimate.
    std::int64_t length_frames() const { return length_; }
    bool length_exact() const { return length_exact_; }

    // Moves up to max_frames decoded frames into the ring; returns how many it moved.
    std::size_t fill(FrameRing& ring, std::size_t max_frames);
    // True once every frame of the file (from the last seek on) is in the ring.
    bool exhausted() const { return finished_ && stage_pos_ == stage_len_; }
    // Source frames decoded so far, counted from the start of the file.
    std::int64_t source_position() const { return pos_; }
    // source_position() equals the real frame count (no seek since the file was opened).
    bool position_exact() const { return position_exact_; }

    // Next fill() starts at this source frame; at or beyond the length the decoder is exhausted.
    AudioError seek(std::int64_t src_frame);

private:
    FileDecoder() = default;
    bool decode_more();
    bool convert_frame();
    void flush_resampler();
    bool ensure_resampler();
    void finish();

    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* dec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    SwrContext* swr_ = nullptr;
    int swr_in_rate_ = 0;
    int swr_in_channels_ = 0;
    int swr_in_format_ = -1;

    int stream_index_ = -1;
    int out_rate_ = 44100;
    int src_rate_ = 0;
    int src_channels_ = 0;
    std::string codec_name_;
    std::int64_t length_ = 0;
    bool length_exact_ = false;
    std::int64_t start_pts_ = 0;

    std::vector<float> stage_;  // converted frames not yet in the ring
    std::size_t stage_pos_ = 0;
    std::size_t stage_len_ = 0;
    bool draining_ = false;
    bool finished_ = false;
    int consecutive_errors_ = 0;
    std::int64_t pos_ = 0;
    std::int64_t skip_until_ = -1;
    bool skipped_ = false;               // the last frame was dropped on the way to skip_until_
    std::int64_t skipped_frames_ = 0;    // source frames dropped since the seek
    std::int64_t skip_limit_ = 0;
    bool position_exact_ = true;
    bool counting_ = false;  // pre-scan copy: count frames, convert nothing
};

}  // namespace qv
