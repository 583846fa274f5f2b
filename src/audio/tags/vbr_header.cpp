#include "audio/tags/vbr_header.h"

namespace qv {

namespace {

bool idAt(const QByteArray &frame, qsizetype offset, const char *id)
{
    return frame.size() >= offset + 4 && frame.mid(offset, 4) == QByteArray(id, 4);
}

} // namespace

VbrHeaderKind detectVbrHeader(const QByteArray &frame)
{
    if (frame.size() < 4)
        return VbrHeaderKind::None;
    const auto b1 = static_cast<unsigned char>(frame.at(1));
    const auto b3 = static_cast<unsigned char>(frame.at(3));
    if (static_cast<unsigned char>(frame.at(0)) != 0xFF || (b1 & 0xE0) != 0xE0)
        return VbrHeaderKind::None;

    const int versionBits = (b1 >> 3) & 3; // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    const int layerBits = (b1 >> 1) & 3;   // 1 = Layer III
    const bool mono = ((b3 >> 6) & 3) == 3;
    const bool crc = (b1 & 1) == 0;

    // The Fraunhofer header has a fixed place: 32 bytes after the frame header.
    if (idAt(frame, 36, "VBRI"))
        return VbrHeaderKind::Vbri;

    if (layerBits == 1 && versionBits != 1) {
        const int sideInfo = versionBits == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        // Encoders disagree on whether the CRC word precedes the side information.
        for (int offset : {4 + sideInfo, 4 + sideInfo + (crc ? 2 : 0)}) {
            if (idAt(frame, offset, "Xing"))
                return VbrHeaderKind::Xing;
            if (idAt(frame, offset, "Info"))
                return VbrHeaderKind::Info;
        }
    }
    return VbrHeaderKind::None;
}

} // namespace qv
