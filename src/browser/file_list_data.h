#pragma once
// One row of the browser's file list, and the extension list that decides which files
// are listed at all. The audio, video and picture lists are the program's shared ones.
#include <QString>
#include <QtGlobal>

namespace qv {

// Kinds of row, which are also the icon numbers of the list.
enum FileKind : qint32 {
    kKindAudio = 0,
    kKindVideo = 1,
    kKindPicture = 2,
    kKindOther = 3,  // a listed file that is neither: in practice a script (".rot")
    kKindFolder = 4,
    kKindParent = 5, // the ".." entry
};

// A file row's size and date are read from the file system only when the row is drawn or
// sorted by them: a scan of a big tree then costs no more than listing its names.
inline constexpr qint64 kSizeUnread = -2;

struct TFileListData {
    qint32 imgidx = kKindOther;
    qint32 tipo = 1;       // 0 folder row (sub-folder or ".."), 1 file row
    QString nome_sempath;  // name without folder
    QString ext;           // lower-case, with its dot; empty for folder rows
    qint64 duration = 0;   // microseconds; 0 not read yet; -1 unreadable
    qint64 size = 0;       // bytes div 1000; 0 for folders; -1 the file would not open; kSizeUnread
                           // until the row is drawn or sorted by size or date (with data_mod)
    QString data_mod;      // "yyyy/MM/dd hh:mm:ss"; "dir" for a sub-folder; " " for ".."
    QString dir;           // the folder holding the entry, ending with '/'
    // The entry's name (or its folder's) is no UTF-8: the path above is a lossy reading that
    // names no file, or another one. Such a row is listed but never opened.
    bool nameUnreadable = false;

    bool isFile() const { return tipo == 1; }
    bool statRead() const { return size != kSizeUnread; }
    bool isFolderRow() const { return tipo == 0; }
    QString fullPath() const { return dir + nome_sempath; }
    // Audio or video: rows whose duration the list reads.
    bool hasDuration() const { return imgidx == kKindAudio || imgidx == kKindVideo; }
};

// Only files with one of these extensions are listed.
inline const QString kListedExtensions = QStringLiteral(
    ".rot;.mp3;.wma;.wav;.ogg;.aac;.m4a;.flac;.ac3;.aif;.aiff;.mp1;.mp2;.mpa;.ram;.wv;.3gp;.asf;.avi;.avm;.avs;"
    ".flv;.mkv;.mov;.mp4;.mpeg;.mpg;.nsv;.ogm;.rm;.rmvb;.tp;.ts;.vob;.wmv;.mts;.bmp;.gif;.jpeg;.jpg;.png;.opus;");

// True when `ext` (lower-case, with its dot) followed by ";" occurs in `list`.
inline bool extensionInList(const QString &ext, const QString &list)
{
    if (ext.isEmpty())
        return false;
    const qsizetype at = list.indexOf(ext);
    for (qsizetype i = at; i >= 0; i = list.indexOf(ext, i + 1)) {
        if (i + ext.size() < list.size() && list.at(i + ext.size()) == u';')
            return true;
    }
    return false;
}

// The kind of a listed file from its extension: audio first, pictures before videos
// (pictures are in the video list too), anything else listed is "other".
qint32 kindOfExtension(const QString &ext);

} // namespace qv
