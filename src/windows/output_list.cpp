/*
 * Turns the engine's numbered devices into lists for the windows. Each function asks device_info
 * for device 0, 1, 2 and so on, stops at the first number it refuses, and refills one reused
 * DeviceInfo on each call.
 */
#include "output_list.h"

#include "audio/engine.h"
#include "audio/output_backend.h"

namespace qv {

std::vector<OutputEntry> listOutputs(Engine &engine)
{
    std::vector<OutputEntry> out;
    DeviceInfo info;
    for (int d = 0; engine.device_info(d, info); ++d)
        out.push_back({QString::fromStdString(info.name), info.enabled});
    return out;
}

QString videoAudioDevice(Engine &engine, int device)
{
    DeviceInfo info;
    // Device numbers below 2 give "auto" without asking the engine, and so does a number the
    // engine does not know.
    if (device < 2 || !engine.device_info(device, info))
        return QStringLiteral("auto");
    const std::string sink = sound_server_sink_name(info.name);
    return sink.empty() ? QStringLiteral("auto") : QStringLiteral("pulse/") + QString::fromStdString(sink);
}

QStringList outputStatusLines(Engine &engine)
{
    QStringList lines;
    DeviceInfo info;
    for (int d = 0; engine.device_info(d, info); ++d) {
        OutputStatus st;
        // An output is left out if it is not initialised, if the engine gives no status for it, or
        // if that status is not real.
        if (!info.initialised || !engine.output_status(d, st) || !st.real)
            continue;
        const QString latency = st.resting ? QStringLiteral("at rest") : QStringLiteral("latency %1 ms").arg(st.latency_ms);
        // A direct output reads, for example, "Speakers: buffer 40 ms, latency 12 ms, 0 underruns,
        // 3 late buffers, real-time"; any other output has "one period" in place of the buffer and
        // latency.
        const QString held = st.direct ? QStringLiteral("buffer %1 ms, %2").arg(st.buffer_ms).arg(latency)
                                       : QStringLiteral("one period");
        lines << QStringLiteral("%1: %2, %3 underruns, %4 late buffers%5")
                     .arg(QString::fromStdString(info.name), held)
                     .arg(st.underruns)
                     .arg(st.late_buffers)
                     .arg(st.real_time ? QStringLiteral(", real-time") : QString());
    }
    return lines;
}

} // namespace qv
