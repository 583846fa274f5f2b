#include "audio/file_decoder.h"

#include "audio/id3v2_extent.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "audio/file_scan.h"
#include "audio/frame_ring.h"
#include "audio/played_length.h"
#include "audio/resampler.h"

namespace qv {
namespace {

// Paths come from script files and drag and drop: force the plain file protocol so
// a name such as "http:x.mp3" or "concat:a|b" is never taken as a URL, and allow only
// demuxers that read one self-contained file (no playlists that open other files).
constexpr const char* kFormatWhitelist =
    "mp3,asf,wav,w64,ogg,aac,loas,mov,flac,ac3,eac3,aiff,wv,ape,mpc,mpc8,tta,caf,au,amr,"
    "dts,dtshd,truehd,xwma,matroska,avi,flv,mpeg,mpegts,rm";

// A damaged file must end its stream, not spin: give up after this many packets in a
// row that yield no audio, or this many decode errors in a row.
constexpr int kMaxStepsWithoutOutput = 20000;
constexpr int kMaxConsecutiveErrors = 500;
// Frames dropped on the way to a seek target are progress, not damage, and do not count
// as steps without output. Their own bound: a demuxer cannot land before the start, so
// dropping more than the target plus this much audio means the timestamps never reach it.
constexpr std::int64_t kSkipSlackSeconds = 600;

// Decoders of damaged data can emit NaN, infinities or huge values; the mixer must never see them.
constexpr float kSampleLimit = 2.0f;

// Rates outside this range only come from damaged headers; at 8 Hz a few bytes would
// become hours of noise.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

AudioError open_container(const std::string& path, std::int64_t file_size, FormatPtr& out)
{
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt)
        return AudioError::Decoder;
    fmt->format_whitelist = av_strdup(kFormatWhitelist);
    // A WAV is checked for a hidden AC-3/DTS bitstream before its first packet; 32 KB are
    // enough to see those sync words, the default (2500 packets) costs several ms per open.
    fmt->max_probe_packets = 8;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    // FFmpeg reads a leading ID3v2 tag whole into memory; a large one held the fire for
    // seconds. Titles come from our own tag reader, so such a tag is stepped over unread.
    if (const Id3v2Extent tag = leadingId3v2(path); tag.allBytes > kLargeId3v2Bytes && tag.allBytes < file_size)
        av_dict_set_int(&opts, "skip_initial_bytes", tag.allBytes, 0);
    const std::string url = "file:" + path;
    const int r = avformat_open_input(&fmt, url.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (r < 0) {
        // avformat_open_input frees the context on failure.
        return r == AVERROR(EACCES) || r == AVERROR(EIO) ? AudioError::FileRead : AudioError::NotAudio;
    }
    out.reset(fmt);
    return AudioError::Ok;
}

bool header_is_complete(const AVFormatContext* fmt)
{
    const std::string name = fmt->iformat ? fmt->iformat->name : "";
    if (name != "wav" && name != "w64" && name != "aiff" && name != "au" && name != "caf")
        return false;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* par = fmt->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->codec_id != AV_CODEC_ID_NONE && par->sample_rate > 0 &&
            par->ch_layout.nb_channels > 0)
            return true;
    }
    return false;
}

// A seek starts decoding this far before its target and drops what comes before it, so the
// target sounds as in a decode from the start. MP3 frames take bits from up to 511 bytes
// of earlier frames and overlap the granule before; AAC and Vorbis overlap the frame
// before; Opus carries energy and predictor state that settles to the bit after about
// 0.6 s (eight times the 80 ms pre-roll it asks for). Lossless codecs whose frames stand
// alone need nothing.
std::int64_t seek_runup(const AVCodecParameters* par)
{
    if (av_get_bits_per_sample(par->codec_id) > 0)
        return 0;
    switch (par->codec_id) {
    case AV_CODEC_ID_FLAC:
    case AV_CODEC_ID_WAVPACK:
    case AV_CODEC_ID_TTA:
        return 0;
    default:
        break;
    }
    const std::int64_t rate = par->sample_rate;
    return std::max<std::int64_t>({rate * 3 / 10, std::int64_t(par->frame_size) * 10, std::int64_t(par->seek_preroll) * 8});
}

// A seek this far past the demuxer's last indexed packet reads the packets in between
// first; 60 s of MP3 take about 2 ms.
constexpr std::int64_t kQuickSeekReachSeconds = 60;

// Index the demuxer may keep: every packet of an hour of 48 kHz MP3. With all packets in
// it, playing never inserts entries (moving the table); longer files keep every n-th.
constexpr unsigned kMaxIndexBytes = 4u << 20;

// Cheap check first (vectorisable, NaN fails the comparison); repair only when needed.
void sanitize(float* samples, std::size_t count)
{
    bool bad = false;
    for (std::size_t i = 0; i < count; ++i)
        bad |= !(std::fabs(samples[i]) <= kSampleLimit);
    if (!bad)
        return;
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = std::isfinite(samples[i]) ? std::clamp(samples[i], -kSampleLimit, kSampleLimit) : 0.0f;
}

}  // namespace

AudioError FileDecoder::open(const std::string& path, int out_rate, bool prescan,
                             std::unique_ptr<FileDecoder>& out)
{
    out.reset();
    struct stat sb {};
    if (::stat(path.c_str(), &sb) != 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? AudioError::FileNotFound
                                                                            : AudioError::FileRead;
    if (!S_ISREG(sb.st_mode))
        return AudioError::NotAFile;
    if (::access(path.c_str(), R_OK) != 0)
        return AudioError::FileRead;
    if (sb.st_size == 0)
        return AudioError::NotAudio;

    std::unique_ptr<FileDecoder> d(new FileDecoder());
    d->out_rate_ = out_rate;

    FormatPtr fmt;
    if (auto e = open_container(path, sb.st_size, fmt); e != AudioError::Ok)
        return e;
    const std::int64_t data_bytes = sb.st_size - avio_tell(fmt->pb);
    // Opening is on the UI thread. PCM containers describe their stream completely in the
    // header, and analysing them would read megabytes before the first sound.
    if (!header_is_complete(fmt.get()) && avformat_find_stream_info(fmt.get(), nullptr) < 0)
        return AudioError::NotAudio;
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index == AVERROR_DECODER_NOT_FOUND)
        return AudioError::UnsupportedCodec;
    if (index < 0 || !codec)
        return AudioError::NotAudio;
    AVStream* st = fmt->streams[index];
    const AVCodecParameters* par = st->codecpar;
    if (par->sample_rate < kMinRate || par->sample_rate > kMaxRate || par->ch_layout.nb_channels <= 0 ||
        par->ch_layout.nb_channels > 64)
        return AudioError::NotAudio;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (int(i) != index)
            fmt->streams[i]->discard = AVDISCARD_ALL;

    d->dec_ = avcodec_alloc_context3(codec);
    if (!d->dec_ || avcodec_parameters_to_context(d->dec_, par) < 0)
        return AudioError::Decoder;
    d->dec_->pkt_timebase = st->time_base;
    if (avcodec_open2(d->dec_, codec, nullptr) < 0)
        return AudioError::Decoder;

    d->stream_index_ = index;
    d->src_rate_ = par->sample_rate;
    d->src_channels_ = par->ch_layout.nb_channels;
    d->codec_name_ = codec->name;
    d->start_pts_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        d->length_ = av_rescale_q(st->duration, st->time_base, AVRational{1, d->src_rate_});
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        d->length_ = av_rescale(fmt->duration, d->src_rate_, AV_TIME_BASE);
    // A damaged header may claim any duration; past a week it is no estimate at all, and
    // the byte arithmetic on it would overflow.
    const std::int64_t week = std::int64_t(d->src_rate_) * 7 * 24 * 3600;
    if (d->length_ < 0 || d->length_ > week)
        d->length_ = 0;
    if (const std::int64_t played = played_frames_from_header(path, fmt.get(), index, sb.st_size, data_bytes);
        played >= 0 && played <= week) {
        d->length_ = played;
        d->length_exact_ = true;
    }
    d->runup_ = seek_runup(par);
    // Such demuxers build their index while reading; without one a seek reads forward.
    d->needs_index_ = (fmt->iformat->flags & AVFMT_GENERIC_INDEX) && !fmt->iformat->read_timestamp;
    if (d->needs_index_)
        fmt->max_index_size = kMaxIndexBytes;

    d->frame_ = av_frame_alloc();
    d->pkt_ = av_packet_alloc();
    if (!d->frame_ || !d->pkt_)
        return AudioError::Decoder;
    d->fmt_ = fmt.release();

    if (prescan && !d->length_exact_) {
        // Without a header that says it, only the decoder knows how many frames it will
        // deliver (estimates miss encoder delay, padding, junk that parses as a frame).
        FileScan count(path, true, false);
        run_scan(count);
        if (count.counted_frames() >= 0) {
            d->length_ = count.counted_frames();
            d->length_exact_ = true;
        }
    } else if (!d->length_exact_ || d->needs_index_) {
        d->scan_ = std::make_shared<FileScan>(path, !d->length_exact_, d->needs_index_);
    }
    out = std::move(d);
    return AudioError::Ok;
}

FileDecoder::~FileDecoder()
{
    if (scan_)
        scan_->cancel();
    swr_free(&swr_);
    av_packet_free(&pkt_);
    av_frame_free(&frame_);
    avcodec_free_context(&dec_);
    if (fmt_)
        avformat_close_input(&fmt_);
}

void FileDecoder::run_scan(FileScan& scan)
{
    std::unique_ptr<FileDecoder> d;
    std::vector<IndexPoint> points;
    if (scan.cancelled() || open(scan.path(), 48000, false, d) != AudioError::Ok) {
        scan.finish(-1, {});
        return;
    }
    d->scan_.reset();  // this copy's own scan is the one running
    d->fmt_->max_index_size = 1024;  // this copy never seeks: FFmpeg need not index for it
    d->record_ = scan.wants_index() ? &points : nullptr;
    if (scan.wants_count()) {
        d->counting_ = true;
        while (!d->finished_ && !scan.cancelled())
            d->decode_more();
    } else {
        // Packets only: their time stamps come from the demuxer, nothing is decoded.
        while (!scan.cancelled() && av_read_frame(d->fmt_, d->pkt_) >= 0) {
            if (d->pkt_->stream_index == d->stream_index_)
                d->record_packet();
            av_packet_unref(d->pkt_);
        }
    }
    const bool counted = scan.wants_count() && d->finished_ && !scan.cancelled();
    scan.finish(counted ? d->source_position() : -1, std::move(points));
}

void FileDecoder::adopt_scan()
{
    if (!scan_ || scan_adopted_ || !scan_->done())
        return;
    scan_adopted_ = true;
    if (scan_->counted_frames() >= 0 && !length_exact_) {
        length_ = scan_->counted_frames();
        length_exact_ = true;
    }
    // Appended after what the demuxer has indexed itself, so the table stays in order.
    AVStream* st = fmt_->streams[stream_index_];
    const int n = avformat_index_get_entries_count(st);
    const std::int64_t last = n > 0 ? avformat_index_get_entry(st, n - 1)->timestamp : INT64_MIN;
    const auto& points = scan_->index();
    const std::size_t capacity = kMaxIndexBytes / sizeof(AVIndexEntry);
    const std::size_t room = capacity > std::size_t(n) + 1 ? capacity - std::size_t(n) - 1 : 1;
    const std::size_t step = points.size() / room + 1;
    for (std::size_t i = 0; i < points.size(); i += step)
        if (points[i].timestamp > last)
            av_add_index_entry(st, points[i].pos, points[i].timestamp, 0, 0, AVINDEX_KEYFRAME);
    scan_.reset();
}

void FileDecoder::record_packet()
{
    // What FFmpeg's own index would hold: packets a decode may start from.
    if (record_ && (pkt_->flags & AV_PKT_FLAG_KEY) && pkt_->pos >= 0 && pkt_->dts != AV_NOPTS_VALUE)
        record_->push_back({pkt_->pos, pkt_->dts});
}

std::int64_t FileDecoder::to_stream_ts(std::int64_t src_frame) const
{
    return av_rescale_q(src_frame, AVRational{1, src_rate_}, fmt_->streams[stream_index_]->time_base) + start_pts_;
}

bool FileDecoder::seek_is_quick(std::int64_t src_frame) const
{
    if (!needs_index_ || scan_adopted_ || (scan_ && scan_->done()))
        return true;
    AVStream* st = fmt_->streams[stream_index_];
    const int n = avformat_index_get_entries_count(st);
    const std::int64_t indexed = n > 0 ? avformat_index_get_entry(st, n - 1)->timestamp : start_pts_;
    return to_stream_ts(src_frame) - indexed <= to_stream_ts(std::int64_t(src_rate_) * kQuickSeekReachSeconds) - start_pts_;
}

std::size_t FileDecoder::fill(FrameRing& ring, std::size_t max_frames)
{
    adopt_scan();
    std::size_t moved = 0;
    while (moved < max_frames) {
        if (stage_pos_ < stage_len_) {
            const std::size_t want = std::min(stage_len_ - stage_pos_, max_frames - moved);
            const std::size_t n = ring.write(stage_.data() + stage_pos_ * 2, want);
            stage_pos_ += n;
            moved += n;
            if (n < want)
                break;  // ring full
            continue;
        }
        if (finished_ || !decode_more())
            break;
    }
    return moved;
}

std::size_t FileDecoder::next_block(const float*& frames)
{
    if (stage_pos_ >= stage_len_ && (finished_ || !decode_more()))
        return 0;
    frames = stage_.data() + stage_pos_ * 2;
    const std::size_t n = stage_len_ - stage_pos_;
    stage_pos_ = stage_len_;
    return n;
}

void FileDecoder::finish()
{
    finished_ = true;
}

bool FileDecoder::decode_more()
{
    stage_pos_ = stage_len_ = 0;
    for (int step = 0; step < kMaxStepsWithoutOutput; ++step) {
        int r = avcodec_receive_frame(dec_, frame_);
        if (r == 0) {
            skipped_ = false;
            const bool produced = convert_frame();
            av_frame_unref(frame_);
            if (produced)
                return true;
            if (skipped_) {
                if (skipped_frames_ > skip_limit_)
                    break;
                step = -1;  // the loop's ++ makes it 0
            }
            continue;
        }
        if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && draining_)) {
            flush_resampler();
            finish();
            return stage_len_ > 0;
        }
        if (r != AVERROR(EAGAIN)) {
            ++decode_errors_;
            if (++consecutive_errors_ > kMaxConsecutiveErrors)
                break;
            continue;
        }
        r = av_read_frame(fmt_, pkt_);
        if (r < 0) {
            // End of file, or the file became unreadable: play out what the decoder holds.
            avcodec_send_packet(dec_, nullptr);
            draining_ = true;
            continue;
        }
        if (pkt_->stream_index != stream_index_) {
            av_packet_unref(pkt_);
            continue;
        }
        record_packet();
        r = avcodec_send_packet(dec_, pkt_);
        av_packet_unref(pkt_);
        if (r < 0 && r != AVERROR(EAGAIN)) {
            ++decode_errors_;
            if (++consecutive_errors_ > kMaxConsecutiveErrors)
                break;
        }
    }
    gave_up_ = true;
    finish();
    return false;
}

bool FileDecoder::ensure_resampler()
{
    const int rate = frame_->sample_rate > 0 ? frame_->sample_rate : dec_->sample_rate;
    const int channels = frame_->ch_layout.nb_channels > 0 ? frame_->ch_layout.nb_channels
                                                           : dec_->ch_layout.nb_channels;
    const int format = frame_->format;
    if (rate < kMinRate || rate > kMaxRate || channels <= 0 || channels > 64 || format < 0)
        return false;
    if (swr_ && rate == swr_in_rate_ && channels == swr_in_channels_ && format == swr_in_format_)
        return true;
    swr_free(&swr_);
    AVChannelLayout in_layout{};
    if (frame_->ch_layout.nb_channels == channels && frame_->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_copy(&in_layout, &frame_->ch_layout);
    else
        av_channel_layout_default(&in_layout, channels);
    swr_ = make_stereo_resampler(in_layout, format, rate, out_rate_);
    av_channel_layout_uninit(&in_layout);
    if (!swr_)
        return false;
    swr_in_rate_ = rate;
    swr_in_channels_ = channels;
    swr_in_format_ = format;
    return true;
}

bool FileDecoder::convert_frame()
{
    int nb = frame_->nb_samples;
    if (counting_) {
        const int rate = frame_->sample_rate > 0 ? frame_->sample_rate : dec_->sample_rate;
        if (nb <= 0 || rate < kMinRate || rate > kMaxRate)
            return false;
        pos_ += rate == src_rate_ ? nb : av_rescale(nb, src_rate_, rate);
        consecutive_errors_ = 0; // errors only count while they come in a row
        return true;
    }
    if (nb <= 0 || !ensure_resampler()) {
        ++consecutive_errors_;
        return false;
    }
    const int rate = swr_in_rate_;
    // Frames of another rate (a damaged stream can switch) still count in file frames.
    auto to_src = [&](std::int64_t n) { return rate == src_rate_ ? n : av_rescale(n, src_rate_, rate); };

    const int bps = av_get_bytes_per_sample(AVSampleFormat(swr_in_format_));
    const bool planar = av_sample_fmt_is_planar(AVSampleFormat(swr_in_format_));
    const int planes = planar ? swr_in_channels_ : 1;
    std::vector<const std::uint8_t*> in(static_cast<std::size_t>(planes));
    for (int p = 0; p < planes; ++p)
        in[std::size_t(p)] = frame_->extended_data[p];

    if (skip_until_ >= 0) {
        // After a seek the demuxer lands on or before the target: drop the frames before it.
        std::int64_t start = pos_;
        const std::int64_t ts = frame_->best_effort_timestamp;
        if (ts != AV_NOPTS_VALUE)
            start = av_rescale_q(ts - start_pts_, fmt_->streams[stream_index_]->time_base, AVRational{1, src_rate_});
        const std::int64_t end = start + to_src(nb);
        if (end <= skip_until_) {
            pos_ = end;
            skipped_ = true;
            skipped_frames_ += to_src(nb);
            return false;
        }
        if (start < skip_until_) {
            const int skip = int(std::min<std::int64_t>(
                nb, rate == src_rate_ ? skip_until_ - start : av_rescale(skip_until_ - start, rate, src_rate_)));
            for (auto& ptr : in)
                ptr += std::size_t(skip) * std::size_t(bps) * std::size_t(planar ? 1 : swr_in_channels_);
            nb -= skip;
        }
        pos_ = skip_until_;
        skip_until_ = -1;
        if (nb <= 0)
            return false;
    }

    const int cap = swr_get_out_samples(swr_, nb);
    if (cap <= 0)
        return false;
    stage_.resize(std::size_t(cap) * 2);
    auto* out = reinterpret_cast<std::uint8_t*>(stage_.data());
    const int n = swr_convert(swr_, &out, cap, in.data(), nb);
    if (n < 0) {
        ++consecutive_errors_;
        return false;
    }
    consecutive_errors_ = 0;
    pos_ += to_src(nb);
    sanitize(stage_.data(), std::size_t(n) * 2);
    stage_len_ = std::size_t(n);
    stage_pos_ = 0;
    return n > 0;
}

void FileDecoder::flush_resampler()
{
    stage_pos_ = stage_len_ = 0;
    if (!swr_)
        return;
    const int cap = swr_get_out_samples(swr_, 0) + 64;
    stage_.resize(std::size_t(cap) * 2);
    auto* out = reinterpret_cast<std::uint8_t*>(stage_.data());
    const int n = swr_convert(swr_, &out, cap, nullptr, 0);
    if (n > 0) {
        sanitize(stage_.data(), std::size_t(n) * 2);
        stage_len_ = std::size_t(n);
    }
}

AudioError FileDecoder::seek(std::int64_t src_frame)
{
    if (src_frame < 0)
        return AudioError::BadParameter;
    position_exact_ = false;
    stage_pos_ = stage_len_ = 0;
    adopt_scan();
    // Only an exact length is the end for sure; an estimate may be short.
    if (src_frame >= length_ && length_ > 0 && length_exact_) {
        pos_ = length_;
        skip_until_ = -1;
        finish();
        return AudioError::Ok;
    }
    std::int64_t ts = to_stream_ts(src_frame - runup_);
    if (src_frame <= runup_) {
        // From the very first packet: the encoder's priming and the decoder's start-up
        // (skipped again by FFmpeg) come before the first frame that is played.
        AVStream* st = fmt_->streams[stream_index_];
        ts = start_pts_;
        if (avformat_index_get_entries_count(st) > 0)
            ts = std::min(ts, avformat_index_get_entry(st, 0)->timestamp);
    }
    int r = avformat_seek_file(fmt_, stream_index_, INT64_MIN, ts, ts, 0);
    if (r < 0)
        r = av_seek_frame(fmt_, stream_index_, ts, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
        // Nothing sensible to play from here: end rather than play from a wrong place.
        finish();
        return AudioError::Seek;
    }
    avcodec_flush_buffers(dec_);
    swr_free(&swr_);
    draining_ = false;
    finished_ = false;
    consecutive_errors_ = 0;
    pos_ = std::max<std::int64_t>(0, src_frame - runup_);  // where frames without time stamps count from
    skip_until_ = src_frame;
    skipped_frames_ = 0;
    skip_limit_ = src_frame + std::int64_t(src_rate_) * kSkipSlackSeconds;
    return AudioError::Ok;
}

}  // namespace qv
