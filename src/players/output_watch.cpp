/*
 * Drains the engine's device events into texts for the operator. It keeps lost_, keyed by device
 * number, so lostOutputs lists the missing cards in ascending device order.
 */
#include "output_watch.h"

namespace qv {

QStringList OutputWatch::poll()
{
    QStringList texts;
    for (const DeviceEvent &e : engine_.take_device_events()) {
        const QString name = QString::fromStdString(e.name);
        switch (e.kind) {
        case DeviceEventKind::Lost:
            // A repeated loss of the same device only overwrites its name, so it is listed once.
            lost_[e.device] = name;
            texts << QStringLiteral("Sound card lost: %1. Its carts keep their place and go on when it returns.")
                         .arg(name);
            break;
        case DeviceEventKind::Returned:
            lost_.erase(e.device);
            texts << QStringLiteral("Sound card back: %1.").arg(name);
            break;
        case DeviceEventKind::Moved:
            // A move is reported only when the output differs from the device and streams were
            // actually moved.
            if (e.output != e.device && e.streams > 0)
                texts << QStringLiteral("The carts of %1 now play on Default.").arg(name);
            break;
        }
    }
    return texts;
}

QStringList OutputWatch::lostOutputs() const
{
    QStringList names;
    for (const auto &[device, name] : lost_)
        names << name;
    return names;
}

QString OutputWatch::startWarning()
{
    DeviceInfo info;
    // Only device 1 is checked. If its info cannot be read, or it is not initialised or not
    // silent, the result is an empty string.
    if (!engine_.device_info(1, info) || !info.initialised || !info.silent)
        return {};
    return QStringLiteral("No sound output was found: the program plays into silence and nothing is heard. "
                          "Check the sound card and the sound settings of the desktop.");
}

} // namespace qv
