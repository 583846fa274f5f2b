#pragma once
// Finds the Xing, Info or VBRI header in the first MPEG audio frame.
#include "audio/tags/mpeg_frame_data.h"

#include <QByteArray>

namespace qv {

// `frame` starts at the 4-byte frame header and holds at least the first
// 40 bytes of the frame when available (shorter data gives None).
VbrHeaderKind detectVbrHeader(const QByteArray &frame);

} // namespace qv
