#pragma once
// What the browser and the cart loader learn about a media file without playing it:
// its duration and, for videos and pictures, the size of the first picture stream.
// Read in-process by FFmpeg; safe to call from any thread.
#include <QString>
#include <QtGlobal>

namespace qv {

struct MediaFacts {
    bool opened = false;      // the file opened as a media file
    bool hasDuration = false; // it reported a duration
    qint64 duration_us = 0;
    int width = 0;            // first video (or picture) stream; 0 when none
    int height = 0;
    QString artist;           // the file's tags, where it has them
    QString title;
};

// Opens `path` as a plain local file (never a URL, never a playlist that names other files).
MediaFacts probeMedia(const QString &path);

} // namespace qv
