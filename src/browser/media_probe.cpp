#include "browser/media_probe.h"

#include "audio/id3v2_extent.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <memory>

#include <sys/stat.h>

namespace qv {

namespace {

// Containers of one self-contained file: audio, video and single pictures. No image
// sequences, playlists or other demuxers that open further files.
constexpr const char *kFormatWhitelist =
    "mp3,asf,wav,w64,ogg,aac,loas,mov,flac,ac3,eac3,aiff,wv,ape,mpc,mpc8,tta,caf,au,amr,"
    "dts,dtshd,truehd,xwma,matroska,avi,flv,mpeg,mpegts,mpegvideo,rm,nsv,"
    "png_pipe,jpeg_pipe,bmp_pipe,gif,gif_pipe,webp_pipe";

struct FormatCloser {
    void operator()(AVFormatContext *f) const { avformat_close_input(&f); }
};

} // namespace

MediaFacts probeMedia(const QString &path)
{
    MediaFacts facts;
    const QByteArray local = QFile::encodeName(path);
    struct stat sb {};
    if (::stat(local.constData(), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_size == 0)
        return facts;

    AVFormatContext *fmt = avformat_alloc_context();
    if (!fmt)
        return facts;
    fmt->format_whitelist = av_strdup(kFormatWhitelist);
    AVDictionary *opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    // A large leading ID3v2 tag is stepped over unread, as when playing.
    if (const Id3v2Extent tag = leadingId3v2(local.toStdString()); tag.allBytes > kLargeId3v2Bytes && tag.allBytes < sb.st_size)
        av_dict_set_int(&opts, "skip_initial_bytes", tag.allBytes, 0);
    const QByteArray url = "file:" + local;
    const int r = avformat_open_input(&fmt, url.constData(), nullptr, &opts);
    av_dict_free(&opts);
    if (r < 0)
        return facts; // the context is freed on failure
    std::unique_ptr<AVFormatContext, FormatCloser> owner(fmt);
    // Read only as much as needed to know the streams; the duration of most containers
    // is in the header or estimated from the file size.
    fmt->probesize = 256 * 1024;
    fmt->max_analyze_duration = 500000;
    if (avformat_find_stream_info(fmt, nullptr) < 0)
        return facts;
    facts.opened = true;
    // Tags sit on the file (ID3, MP4, FLAC) or on its audio stream (Ogg).
    const auto tag = [fmt](const char *key) {
        const AVDictionaryEntry *e = av_dict_get(fmt->metadata, key, nullptr, 0);
        for (unsigned i = 0; !e && i < fmt->nb_streams; ++i)
            if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                e = av_dict_get(fmt->streams[i]->metadata, key, nullptr, 0);
        return e ? QString::fromUtf8(e->value).trimmed() : QString();
    };
    facts.artist = tag("artist");
    facts.title = tag("title");
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) {
        facts.hasDuration = true;
        facts.duration_us = fmt->duration;
    }
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters *par = fmt->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->width > 0 && par->height > 0) {
            facts.width = par->width;
            facts.height = par->height;
            break;
        }
    }
    return facts;
}

} // namespace qv
