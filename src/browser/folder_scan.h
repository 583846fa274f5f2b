#pragma once
// Lists one folder (or a folder tree) as file-list rows. Runs on a worker thread: it
// touches no Qt object, only the rows it builds, and hands them over in batches.
#include "browser/file_list_data.h"

#include <atomic>
#include <functional>
#include <vector>

namespace qv {

struct ScanRequest {
    QString folder;   // with or without its closing '/'
    QString mask;     // "*.*" or "*" + folded filter + "*"
    bool recursive = false;
};

using RowBatch = std::vector<TFileListData>;

// Appends the rows of `req.folder` in the order the file system gives them. Recursive:
// files only, each folder's files before those of its sub-folders, depth first; each
// folder is visited once, so a symbolic-link loop ends. Otherwise the folder's files and
// its sub-folder rows (with "..", except at "/"). Entries whose names start with a dot
// are hidden and not listed. A folder that cannot be read gives no rows of its own; when
// it is the one asked for, a plain listing still gets its ".." row, so the operator can
// climb out, and `problem` (if given) receives the system's reason ("Permission denied").
// `deliver` receives the rows in batches (of at most `batchRows` rows, or whatever is
// ready when `batchMs` have passed); it is called on the scanning thread. Stops soon
// after `abort` becomes true. Returns the number of rows delivered.
qsizetype scan_folder(const ScanRequest &req, const std::atomic<bool> &abort,
                      const std::function<void(RowBatch &&)> &deliver, QString *problem = nullptr,
                      int batchRows = 2000, int batchMs = 15);

// "yyyy/MM/dd hh:mm:ss" of a last-write time in seconds since 1970, local time.
QString formatModified(qint64 secondsSinceEpoch);

// Reads a file row's size and date from the file system; a file that is gone gets size -1
// ("invalid") and no date.
void readSizeAndDate(TFileListData &row);

} // namespace qv
