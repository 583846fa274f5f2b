/*
 * Decodes a file once through FileDecoder and judges it. openOnly only tries to open the file.
 * runPass feeds every block to the given sinks and lets the caller abandon the pass between
 * blocks. When the pass completes, runPass names the first damage it finds: no decoded audio, an
 * early stop, decode errors, or a decoded length that differs from the header's by more than the
 * tolerance. An empty damage text means the file was judged sound.
 */
#include "analysis/analysis_pass.h"

#include "audio/file_decoder.h"
#include "audio/mp3_info_frame.h"
#include "core/time_texts.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace qv {

namespace {

// Text for an open failure; codes without their own wording fall back to the decoder's error name.
QString openFailure(AudioError e)
{
    switch (e) {
    case AudioError::FileRead: return QStringLiteral("it cannot be read");
    case AudioError::NotAudio: return QStringLiteral("no audio found in it");
    case AudioError::UnsupportedCodec: return QStringLiteral("its codec is not supported");
    case AudioError::Decoder: return QStringLiteral("its decoder does not start");
    default: return QStringLiteral("it does not open (%1)").arg(QString::fromLatin1(audio_error_name(e)));
    }
}

QString minutes(qint64 ms)
{
    // Clamped to INT32_MAX before the narrowing cast, so a very long length does not wrap.
    return DurtoStr(static_cast<std::int32_t>(std::min<qint64>(ms, INT32_MAX)));
}

} // namespace

PassOutcome openOnly(const std::string &utf8Path)
{
    PassOutcome out;
    std::unique_ptr<FileDecoder> d;
    const AudioError e = FileDecoder::open(utf8Path, 48000, false, d);
    out.opened = e == AudioError::Ok;
    if (!out.opened) {
        out.finished = true;
        out.damage = openFailure(e);
    }
    return out;
}

PassOutcome runPass(const std::string &utf8Path, const std::vector<BlockSink *> &sinks,
                    const std::function<bool(std::int64_t frames)> &between)
{
    PassOutcome out;
    std::unique_ptr<FileDecoder> d;
    if (const AudioError e = FileDecoder::open(utf8Path, 48000, false, d); e != AudioError::Ok) {
        out.finished = true;
        out.damage = openFailure(e);
        return out;
    }
    out.opened = true;
    d->keep_source_rate();
    out.rate = d->src_rate();
    if (d->length_exact())
        out.headerFrames = d->length_frames();
    // The player's decoder ignores an MP3 header that promises more than the file holds (it
    // plays what is there); here that promise is the very thing to hold the file against.
    if (d->codec_name().rfind("mp3", 0) == 0) {
        // The MP3 info frame's count replaces the header length only when it has frames and its
        // rate equals the decoded rate; otherwise the decoder's exact length, or -1, stands.
        if (const auto info = read_mp3_info_frame(utf8Path); info && info->frames > 0 && info->sample_rate == out.rate)
            out.headerFrames = mp3_played_samples(*info);
    }
    // Every sink learns the rate and a count of two channels before its first block, as BlockSink
    // requires.
    for (BlockSink *s : sinks)
        s->begin(out.rate, 2);

    std::int64_t frames = 0;
    const float *block = nullptr;
    bool abandoned = false;
    while (const std::size_t n = d->next_block(block)) {
        for (BlockSink *s : sinks)
            s->feed(block, n);
        frames += static_cast<std::int64_t>(n);
        // Called with the running frame total after each block; a false return ends the loop at
        // once.
        if (between && !between(frames)) {
            abandoned = true;
            break;
        }
    }
    // Every sink always gets end(); complete is false when the caller abandoned the pass.
    for (BlockSink *s : sinks)
        s->end(!abandoned);
    // An abandoned pass returns with finished false and empty damage, so no verdict comes from it.
    if (abandoned)
        return out;

    out.finished = true;
    // Counted in the file's own frames, whatever the rate of a damaged stretch.
    out.decodedFrames = d->source_position();
    out.decodeErrors = d->decode_errors();
    // Only the first matching case names the damage, so decode errors hide a length mismatch.
    if (out.decodedFrames == 0) {
        out.damage = QStringLiteral("no audio decodes from it");
    } else if (out.decodeErrors == 0 && d->gave_up()) {
        out.damage = QStringLiteral("its decode stops before the end");
    } else if (out.decodeErrors > 0) {
        out.damage = out.decodeErrors == 1 ? QStringLiteral("1 decode error")
                                           : QStringLiteral("%1 decode errors").arg(out.decodeErrors);
    } else if (out.headerFrames >= 0) {
        // For example, a header of 441000 frames at 44100 gives 10000 ms; a decode of 8500 ms
        // differs by 1500 ms, more than the tolerance, and counts as damage.
        const qint64 headerMs = out.headerFrames * 1000 / out.rate;
        if (std::llabs(headerMs - out.decodedMs()) > kLengthToleranceMs)
            out.damage = QStringLiteral("it plays %1 of the %2 its header states")
                             .arg(minutes(out.decodedMs()), minutes(headerMs));
    }
    return out;
}

} // namespace qv
