#pragma once
// What plays, as the station's screens, RDS encoder and stream listeners are told it: one
// line made from a template the station chooses.
#include <QString>

namespace qv {

struct NowPlayingItem {
    QString path;       // the file; its tags give artist and title
    QString caption;    // the cart's or jingle's caption, as the operator sees it
    qint64 durationMs = -1;
    int channel = 0;    // 1 or 2: the players; 3: the jingle pad
    QString artist;     // from the file's tags; empty when it has none
    QString title;
    QString next;       // the caption of the item waiting on the other player, or empty
};

inline const QString kDefaultNowPlayingTemplate = QStringLiteral("{artist} - {title}");

// Fills {artist}, {title}, {caption}, {duration} (m:ss), {channel} and {next}; other braces
// stay as written. A file without a title tag is named by its caption, and a separator left
// hanging by an empty field at either end is dropped ("{artist} - {title}" without an
// artist gives the title alone). The result is one line: line breaks in tags become spaces.
QString renderNowPlaying(const QString &templ, const NowPlayingItem &item);

} // namespace qv
