#pragma once
// The two MP3 services the players, the cart loader, the jingle pad and the
// tag editor share: tag values that name carts (`le_tags`) and the VBR-header
// test that asks the engine for a pre-scan (`eh_vbr`). One instance lives in
// the main window for the whole run; callers read its fields right after a call.
#include "audio/tags/mp3_file_info.h"

#include <QString>

namespace qv {

struct TagValues {
    QString title;
    QString artist;
    QString comment;
    QString composer;
    QString album;
    QString track;
    QString year;
};

class TagServices {
public:
    // Empties the values, then, for a readable ".mp3" (any letter case) with
    // valid frame data, takes them from ID3v1 and lets an ID3v2 tag replace
    // every one of them, empty or not. `folder` ends with '/'; a folder
    // without it still names the same place.
    void le_tags(const QString &folder, const QString &name);

    // True for an ".mp3" (any case) with valid frame data whose first frame
    // carries a Xing or VBRI header. Sets SoExt to the extension as found.
    bool eh_vbr(const QString &arquivo);

    const TagValues &tags() const { return m_tags; }
    // Frame data and both tags of the last file read by either service;
    // invalid and empty when that file was not read as MP3.
    const MpegFrameData &frameData() const { return m_info.frame; }
    const Mp3FileInfo &lastRead() const { return m_info; }

    // The extension with its dot, as found, of the file last handed to
    // eh_vbr; the tag editor stores the file it opens here too.
    const QString &SoExt() const { return m_soExt; }
    void setSoExt(const QString &ext) { m_soExt = ext; }

private:
    bool readIfMp3(const QString &path);

    TagValues m_tags;
    Mp3FileInfo m_info;
    QString m_soExt;
};

// The extension of the last path component, dot included; empty without one.
QString extractFileExt(const QString &path);

} // namespace qv
