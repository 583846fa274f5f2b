#pragma once
// Renaming a file of the list in place. Unlike a plain rename on this system, neither
// step ever replaces a file that already exists: a clash is refused and nothing is lost.
#include <QString>

namespace qv {

enum class RenameOutcome {
    Renamed,        // the file now has the new name
    Refused,        // nothing changed (bad name, clash, no permission)
    LeftIntermediate, // only the first step succeeded and the way back failed: the file is "x" + new name
};

// Renames `from` to `to`, failing when `to` exists (also for a race with another program).
bool renameNoReplace(const QString &from, const QString &to);

// Old name -> "x" + new name -> new name, both in `dir` (ending with '/'). When the second
// step is refused the file goes back to its old name. A new name that is empty, names
// another folder ("/") or is "." or ".." is refused.
RenameOutcome renameInFolder(const QString &dir, const QString &oldName, const QString &newName);

} // namespace qv
