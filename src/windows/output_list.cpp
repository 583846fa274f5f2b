#include "output_list.h"

#include "audio/engine.h"

namespace qv {

std::vector<OutputEntry> listOutputs(Engine &engine)
{
    std::vector<OutputEntry> out;
    DeviceInfo info;
    for (int d = 0; engine.device_info(d, info); ++d)
        out.push_back({QString::fromStdString(info.name), info.enabled});
    return out;
}

QStringList outputStatusLines(Engine &engine)
{
    QStringList lines;
    DeviceInfo info;
    for (int d = 0; engine.device_info(d, info); ++d) {
        OutputStatus st;
        if (!info.initialised || !engine.output_status(d, st) || !st.real)
            continue;
        const QString latency = st.resting ? QStringLiteral("at rest") : QStringLiteral("latency %1 ms").arg(st.latency_ms);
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
