#pragma once
// The fixed 128-byte ID3v1 / ID3v1.1 trailer.
#include <QByteArray>
#include <QString>

namespace qv {

struct Id3v1Fields {
    bool present = false;
    QString title;
    QString artist;
    QString album;
    QString year;
    QString comment;
    int track = 0;   // ID3v1.1 only; 0 when the tag has none
    int genre = 255; // 255 = none
};

// Parses the last 128 bytes of a file. Each text field is cut at its first
// NUL, loses the blank padding some writers use, and is decoded as UTF-8 when
// valid, else as Windows-1252 (what older Windows taggers wrote).
Id3v1Fields parseId3v1(const QByteArray &last128);

} // namespace qv
