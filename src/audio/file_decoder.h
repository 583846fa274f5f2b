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
class FileScan;
struct IndexPoint;

class FileDecoder {
public:
    // prescan: when the header does not give the exact length, count the frames now (the
    // caller waits for a decode of the whole file); otherwise scan() holds that work.
    static AudioError open(const std::string& utf8_path, int out_rate, bool prescan,
                           std::unique_ptr<FileDecoder>& out);
    ~FileDecoder();
    FileDecoder(const FileDecoder&) = delete;
    FileDecoder& operator=(const FileDecoder&) = delete;

    int src_rate() const { return src_rate_; }
    int src_channels() const { return src_channels_; }
    const std::string& codec_name() const { return codec_name_; }
    // In frames of the file's own rate: what the decoder will deliver when length_exact()
    // (from the header's frame count and gapless information, or counted), else the
    // container's estimate.
    std::int64_t length_frames() const { return length_; }
    bool length_exact() const { return length_exact_; }

    // Reading of the whole file this decoder would like done on a background thread
    // (counting its frames, indexing its packets for seeks), or null. The decoder takes
    // the results over by itself once the scan is done; destroying it cancels the scan.
    const std::shared_ptr<FileScan>& scan() const { return scan_; }
    // Carries a scan out on the calling thread (a private reading of the file).
    static void run_scan(FileScan& scan);
    // Takes a finished scan's results over (also done by fill() and seek()); cheap when
    // there is nothing to take.
    void adopt_scan();
    // False when finding src_frame would first read a long way through the file (an MP3
    // whose packets are not indexed that far yet): such a seek belongs on a worker.
    bool seek_is_quick(std::int64_t src_frame) const;

    // Moves up to max_frames decoded frames into the ring; returns how many it moved.
    std::size_t fill(FrameRing& ring, std::size_t max_frames);
    // True once every frame of the file (from the last seek on) is in the ring.
    bool exhausted() const { return finished_ && stage_pos_ == stage_len_; }
    // Source frames decoded so far, counted from the start of the file.
    std::int64_t source_position() const { return pos_; }
    // source_position() equals the real frame count (no seek since the file was opened).
    bool position_exact() const { return position_exact_; }

    // Next fill() starts at this source frame, with the audio a decode from the start gives
    // there; at or beyond the length the decoder is exhausted.
    AudioError seek(std::int64_t src_frame);

    // For a reader that takes every frame once, in order, without a ring: the next decoded
    // block (interleaved stereo), valid until the next call; 0 at the end.
    std::size_t next_block(const float*& frames);
    // Delivers at the file's own rate (no resampling); only before the first block.
    void keep_source_rate() { out_rate_ = src_rate_; }
    // Packets or frames the codec refused since the file was opened, and whether the
    // decoder gave up before the end of the stream.
    std::int64_t decode_errors() const { return decode_errors_; }
    bool gave_up() const { return gave_up_; }

private:
    FileDecoder() = default;
    bool decode_more();
    bool convert_frame();
    void flush_resampler();
    bool ensure_resampler();
    void finish();
    void record_packet();
    std::int64_t to_stream_ts(std::int64_t src_frame) const;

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
    std::int64_t runup_ = 0;       // frames decoded and dropped before a seek target
    bool needs_index_ = false;     // the demuxer seeks by reading forward from its last index entry
    std::shared_ptr<FileScan> scan_;
    bool scan_adopted_ = false;

    std::vector<float> stage_;  // converted frames not yet in the ring
    std::size_t stage_pos_ = 0;
    std::size_t stage_len_ = 0;
    bool draining_ = false;
    bool finished_ = false;
    int consecutive_errors_ = 0;
    std::int64_t decode_errors_ = 0;
    bool gave_up_ = false;
    std::int64_t pos_ = 0;
    std::int64_t skip_until_ = -1;
    bool skipped_ = false;               // the last frame was dropped on the way to skip_until_
    std::int64_t skipped_frames_ = 0;    // source frames dropped since the seek
    std::int64_t skip_limit_ = 0;
    bool position_exact_ = true;
    bool counting_ = false;  // pre-scan copy: count frames, convert nothing
    std::vector<IndexPoint>* record_ = nullptr;  // scanning: where packets start
};

}  // namespace qv
