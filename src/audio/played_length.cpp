#include "audio/played_length.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "audio/mp3_info_frame.h"

namespace qv {
namespace {

bool is(const AVFormatContext* fmt, const char* name)
{
    return fmt->iformat && fmt->iformat->name && std::strcmp(fmt->iformat->name, name) == 0;
}

std::int64_t to_frames(std::int64_t ts, const AVStream* st)
{
    return av_rescale_q(ts, st->time_base, AVRational{1, st->codecpar->sample_rate});
}

std::int64_t mp3_frames(const std::string& path, const AVStream* st, std::int64_t file_size)
{
    const auto info = read_mp3_info_frame(path);
    if (!info || info->sample_rate != st->codecpar->sample_rate)
        return -1;
    if (info->bytes > 0) {
        const std::int64_t present = file_size - info->offset;
        // Cut short: the count promises frames that are not there. Much longer (FFmpeg's
        // limit, a sixteenth): files joined together, whose first header counts only the first.
        if (info->bytes > present || present - info->bytes > info->bytes / 16)
            return -1;
    }
    return mp3_played_samples(*info);
}

}  // namespace

std::int64_t played_frames_from_header(const std::string& path, const AVFormatContext* fmt, int stream_index,
                                       std::int64_t file_size, std::int64_t data_bytes)
{
    const AVStream* st = fmt->streams[stream_index];
    const AVCodecParameters* par = st->codecpar;
    const std::int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;

    if (is(fmt, "mp3") && par->codec_id == AV_CODEC_ID_MP3)
        return mp3_frames(path, st, file_size);

    if (st->duration == AV_NOPTS_VALUE || st->duration <= 0)
        return -1;

    // Ogg Opus: the last page's granule position counts the pre-skip, which FFmpeg drops.
    if (is(fmt, "ogg") && par->codec_id == AV_CODEC_ID_OPUS && start == 0)
        return to_frames(st->duration, st) - par->initial_padding;

    // FLAC: the stream info block's sample count (0 there means unknown and is estimated).
    if (is(fmt, "flac") && fmt->duration_estimation_method == AVFMT_DURATION_FROM_STREAM)
        return to_frames(st->duration, st);

    // Uncompressed audio in WAV: the data chunk's size, when the file really holds that much.
    // (AIFF gives a frame count of its own, which damaged files contradict.)
    if (const int bits = av_get_bits_per_sample(par->codec_id);
        (is(fmt, "wav") || is(fmt, "w64")) && bits > 0 && par->ch_layout.nb_channels > 0) {
        const std::int64_t frames = to_frames(st->duration, st);
        const std::int64_t frame_bytes = std::int64_t(bits) * par->ch_layout.nb_channels / 8;
        return frame_bytes > 0 && frames * frame_bytes <= data_bytes ? frames : -1;
    }

    // AAC in MP4: the decoder delivers a whole frame for every packet in the sample table
    // (the index), from the first one past the edit list's priming on.
    if (is(fmt, "mov,mp4,m4a,3gp,3g2,mj2") && par->codec_id == AV_CODEC_ID_AAC && par->frame_size > 0) {
        const int n = avformat_index_get_entries_count(const_cast<AVStream*>(st));
        if (n <= 0)
            return -1;
        const AVIndexEntry* last = avformat_index_get_entry(const_cast<AVStream*>(st), n - 1);
        return to_frames(last->timestamp - start, st) + par->frame_size;
    }
    return -1;
}

}  // namespace qv
