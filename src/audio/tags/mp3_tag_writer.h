#pragma once
// Writing both ID3 tags of an MP3 file. The file is never changed in place: its bytes are
// tagged in memory and the result replaces the file through the checked replacement
// (core/file_replace.h). A full disk, an I/O error or a crash leaves the old file whole,
// and a player that has the file open goes on reading the old content undisturbed, since
// a rename over the path leaves its open file as it was.
#include "core/file_replace.h"

#include <QString>

namespace qv {

struct Mp3TagWrite {
    QString title;
    QString artist;
    QString album;
    QString year;    // ID3v2 gets it as typed; ID3v1 only a number of up to 4 digits
    QString comment;
    QString composer; // ID3v2 only
    int track = 0;    // 0 = no track number
};

// Writes an ID3v1.1 tag (Windows-1252, each field cut to its width by the tag's own
// layout) and an ID3v2.3 tag (ASCII as Latin-1, anything else as UTF-16) into `path`.
// Other frames of an existing ID3v2 tag and the ID3v1 genre are kept. On failure the
// file is untouched and `error` names it.
ReplaceResult writeMp3Tags(const QString &path, const Mp3TagWrite &tags,
                           const FileCalls &calls = FileCalls::system());

} // namespace qv
