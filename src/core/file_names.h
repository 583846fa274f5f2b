#pragma once
// Names a cart or a jingle cannot hold. A script keeps one cell per line and the play
// log one item per line, so a line break in a file name would split them; and a name
// whose bytes are not UTF-8 reaches us with U+FFFD in place of those bytes, so the path
// we hold names no file. Both are refused when a file is loaded, with the reason, rather
// than stored and found broken later ("file missing", a play lost from the spin count).
#include <QString>

namespace qv {

// The path with each control character shown as its visible picture (a line feed as
// U+240A), so a message can show where it is.
QString withVisibleControls(const QString &path);

// `text` with every control character made a blank: tag titles and artists become
// captions, script cells and play-log names, where a line break would split the line.
QString controlsAsBlanks(const QString &text);

// Why the file at `path` cannot be loaded by its name; empty when it can.
QString unusableNameReason(const QString &path);

// What the operator is told about a name whose bytes are no UTF-8 (shown with U+FFFD).
QString unreadableNameMessage(const QString &path);

} // namespace qv
