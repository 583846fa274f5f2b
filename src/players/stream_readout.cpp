/*
 * Free helpers that turn engine stream values into what a player shows and seeks to: volume,
 * meters and elapsed time, the bar's percent, the remaining text, and byte positions for bar
 * clicks and five-second steps.
 */
#include "stream_readout.h"

#include "core/time_texts.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {
constexpr double kStepSeconds = 5.0;
constexpr double kSmallestPixelSeconds = 0.02;
} // namespace

// Returns a*b/c rounded half away from zero, or -1 when c is 0. E.g. 100*16384/32768 gives 50, and
// 100*1/32768 gives (100+16384)/32768, which is 0.
int mulDiv(qint64 a, qint64 b, qint64 c)
{
    if (c == 0)
        return -1;
    const qint64 p = a * b;
    const qint64 half = c / 2;
    return static_cast<int>((p >= 0) == (c > 0) ? (p + (c > 0 ? half : -half)) / c : (p - (c > 0 ? half : -half)) / c);
}

StreamReadout readStream(Engine &engine, AudioChannels &channels, AudioHandle stream, int device)
{
    StreamReadout r;
    r.volume = channels.AudioGetVol(stream, static_cast<std::uint32_t>(device));
    const std::uint32_t level = engine.level(stream);
    // The low 16 bits are the left level and the high 16 the right, each as a percent of 32768.
    r.meterLeft = mulDiv(100, level & 0xFFFF, 32768);
    r.meterRight = mulDiv(100, level >> 16, 32768);
    r.positionBytes = engine.position_bytes(stream);
    r.elapsedMs = std::max<qint64>(0, engine.bytes_to_ms(stream, r.positionBytes));
    return r;
}

int positionPercent(qint64 elapsedMs, qint64 lengthMs)
{
    if (lengthMs <= 0)
        return 0;
    const double ratio = static_cast<double>(elapsedMs) * 100.0 / static_cast<double>(lengthMs);
    // E.g. 30000 of 180000 ms gives 16.67, which rounds to 17; the result stays within 0 to 100.
    return static_cast<int>(std::clamp(std::nearbyint(ratio), 0.0, 100.0));
}

std::optional<QString> remainingText(qint64 elapsedMs, qint64 lengthMs)
{
    // No text once the elapsed time reaches the length.
    if (elapsedMs >= lengthMs)
        return std::nullopt;
    return DurtoStr(static_cast<std::int32_t>(lengthMs - elapsedMs));
}

qint64 clickedPosition(Engine &engine, AudioHandle stream, int x, int barWidth)
{
    const qint64 length = engine.length_bytes(stream);
    // Bytes per pixel, never less than 0.02 s worth; a width of 0 uses the whole length. A
    // negative x gives position 0.
    const qint64 perPixel = barWidth > 0 ? length / barWidth : length;
    const qint64 minimum = engine.seconds_to_bytes(stream, kSmallestPixelSeconds);
    // 64-bit: long items would overflow a 32-bit product.
    return static_cast<qint64>(std::max(0, x)) * std::max(perPixel, minimum);
}

qint64 positionBack(Engine &engine, AudioHandle stream)
{
    const qint64 step = engine.seconds_to_bytes(stream, kStepSeconds);
    const qint64 pos = engine.position_bytes(stream);
    // Stepping back stops at 0; stepping forward below is not limited to the length.
    return pos <= step ? 0 : pos - step;
}

qint64 positionForward(Engine &engine, AudioHandle stream)
{
    return engine.position_bytes(stream) + engine.seconds_to_bytes(stream, kStepSeconds);
}

} // namespace qv
