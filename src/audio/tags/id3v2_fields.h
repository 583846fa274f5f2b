#pragma once
#include <QString>

namespace qv {

// The ID3v2 values the program names carts with and the tag editor shows.
// A value whose frame is missing is empty.
struct Id3v2Fields {
    bool present = false;
    QString title;
    QString artist;
    QString album;
    QString year;     // the recording-time frame as written ("2004", "2005-09-05")
    QString comment;
    QString composer;
    QString track;    // as written, e.g. "02/10"
};

} // namespace qv
