#pragma once
// One read of an MP3 file: its MPEG frame data and both ID3 tags.
#include "audio/tags/id3v1_fields.h"
#include "audio/tags/id3v2_fields.h"
#include "audio/tags/mpeg_frame_data.h"

#include <QString>

namespace qv {

struct Mp3FileInfo {
    MpegFrameData frame;
    Id3v1Fields id3v1;
    Id3v2Fields id3v2;
};

// Reads `path` as MPEG audio whatever its extension. Never throws and never
// writes: a missing, unreadable, non-regular or damaged file gives invalid
// frame data and absent tags.
Mp3FileInfo readMp3File(const QString &path);

} // namespace qv
