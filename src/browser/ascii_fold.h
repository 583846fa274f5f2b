#pragma once
// The file-list filter: names and typed text are folded to plain ASCII, so the filter
// ignores case and accents on both sides.
#include <QString>

namespace qv {

// Each character on its own to its closest ASCII form ("é" -> "e", "ç" -> "c");
// a character without one becomes "?".
QString ascii_fold(const QString &text);

// The mask of a scan: "*.*" for no filter, else "*" + folded lower-case filter + "*".
QString filterMask(const QString &filterText);

// Whether a file name passes `mask`. One character between the stars must be the
// first letter of the folded name; more must occur anywhere in it. A "*" inside the
// filter is an ordinary character.
bool passesFilter(const QString &name, const QString &mask);

} // namespace qv
