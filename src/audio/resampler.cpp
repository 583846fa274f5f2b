#include "audio/resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace qv {

SwrContext* make_stereo_resampler(const AVChannelLayout& in_layout, int in_format, int in_rate, int out_rate)
{
    SwrContext* swr = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Only read, though FFmpeg 5.1 does not declare it const.
    auto* in = const_cast<AVChannelLayout*>(&in_layout);
    if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, out_rate, in, AVSampleFormat(in_format), in_rate, 0,
                            nullptr) < 0)
        return nullptr;
    if (in_rate != out_rate) {
        // The built-in filter leaves images of tones near the top of an 8-32 kHz file at -12
        // to -19 dB. soxr at 20 bits keeps them below -130 dB; its passband reaches 95 % of
        // the file's band (flat to 0.01 dB) and its stopband starts at the file's Nyquist
        // frequency.
        av_opt_set(swr, "resampler", "soxr", 0);
        av_opt_set_double(swr, "precision", 20.0, 0);
        av_opt_set_double(swr, "cutoff", 0.95, 0);
    }
    if (in_layout.nb_channels == 1) {
        // A mono file plays at its own level on both sides; the default spreads a centre
        // channel at -3 dB.
        const double unity[2] = {1.0, 1.0};
        swr_set_matrix(swr, unity, 1);
    }
    if (swr_init(swr) < 0)
        swr_free(&swr);
    return swr;
}

}  // namespace qv
