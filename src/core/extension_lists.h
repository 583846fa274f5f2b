#pragma once
// The extension lists that decide how a file is treated (audio, video/picture, picture).
#include <QString>

namespace qv {

inline const QString kAudioExtensions =
    QStringLiteral(".mp3;.wma;.wav;.ogg;.aac;.m4a;.flac;.ac3;.aif;.aiff;.mp1;.mp2;.mpa;.ram;.wv;.opus;");
inline const QString kVideoExtensions = QStringLiteral(
    ".3gp;.asf;.avi;.avm;.avs;.flv;.mkv;.mov;.mp4;.mpeg;.mpg;.nsv;.ogm;.rm;.rmvb;.tp;.ts;.vob;.wmv;.mts;"
    ".bmp;.gif;.jpeg;.jpg;.png;");
inline const QString kPictureExtensions = QStringLiteral(".bmp;.gif;.jpeg;.jpg;.png;");

// The extension of the file name (from its last dot after the last '/'), dot included; empty when none.
QString fileExtension(const QString &fileName);

// True when the file's lower-case extension followed by ";" occurs in the list text.
// A file without extension never matches.
bool inExtensionList(const QString &fileName, const QString &list);

} // namespace qv
