#pragma once
// Script files (".rot"): one page table as text. Jingle sets use the same
// format. Files from older Windows builds are 8-bit ANSI text without a
// byte-order mark; we write UTF-8 with one, which those rules also read.
//
//   9,26                 column count, row count
//   cw 0,64              one per column: index, width in pixels
//   2,5,Some, title      one per non-empty cell: column, row, text to the end
//
// Cell texts that span lines are stored on one line with CR -> char 9,
// LF -> char 8, NUL -> char 1; reading undoes this and keeps the first line.
#include "carts/page_table.h"

#include <QByteArray>
#include <QString>

namespace qv {

// The largest script file that is read. A page the program writes is 26 x 9 cells; even
// with every cell as long as the longest path the system allows (4096 bytes) that is
// under 1 MiB, and the older 12-column layout under 1.3 MiB. 4 MiB leaves room for
// hand-made files while a wrong path (a disk image, a recording) is refused at once.
inline constexpr qint64 kMaxScriptBytes = 4 * 1024 * 1024;

struct ScriptResult {
    bool ok = false;
    QString error; // for the operator; empty when ok
    // Read, but most of what the file declares is missing or cannot be read (see
    // parseScript); the table holds what could be read.
    bool looksDamaged = false;
    // The digest (changed_on_disk.h) of the bytes read or written; empty on failure.
    QByteArray stamp = {};
};

// Text of the error the loader gives for a file whose first line declares
// no columns or no rows.
QString corruptScriptMessage(const QString &fileName);

// What the operator is told about a script that was read but looks damaged.
QString damagedScriptMessage(const QString &fileName);

// Parses file bytes into `table`. On failure `table` is left as it was.
// `fileName` only names the file in the error text.
//
// The reading itself ignores what it cannot use. A file is said to look damaged
// when fewer than half of its declared columns have their width line (every
// writer puts one per column right after the first line, so a file cut short
// loses them first), when it holds no cell at all (every writer writes at least
// the column captions of row 0), or when more of its lines cannot be read than
// can. A file that lost only some of its carts cannot be told from a shorter page.
ScriptResult parseScript(const QByteArray &bytes, PageTable &table, const QString &fileName);

// What the operator is told when `path` names something that is no script at all;
// `what` says what it is ("a folder", "larger than 4 MiB").
QString notAScriptMessage(const QString &path, const QString &what);

// Reads the file at `path` (see parseScript). Only a regular file of at most
// kMaxScriptBytes is read, and the open never waits: anything else (a FIFO, a
// device such as /dev/zero, a folder, a file too big) is refused with a message
// that says what it is; the corrupt-file message is kept for files that are read.
ScriptResult readScriptFile(const QString &path, PageTable &table);

// The file bytes for `table`: UTF-8 with byte-order mark, CR LF line ends.
QByteArray renderScript(const PageTable &table);

// Replaces the file at `path` by `table` (core/file_replace.h): afterwards the
// file is the old script or the whole new one; on failure the error names the
// file. Anything at `path` that is not a regular file is refused.
ScriptResult writeScriptFile(const QString &path, const PageTable &table);

} // namespace qv
