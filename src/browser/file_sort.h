#pragma once
// The order of the file list by one column. Plain data in, an order out, so a sort of a
// big folder can run off the user-interface thread and be cancelled.
#include "browser/file_list_data.h"

#include <atomic>
#include <vector>

namespace qv {

// Column numbers of the list.
// kListLoudness is shown after Duration when the settings ask for it; the list is not sorted by it.
enum FileListColumn {
    kListName = 0,
    kListDuration = 1,
    kListSize = 2,
    kListDate = 3,
    kListDirectory = 4,
    kListLoudness = 5,
    kListColumns = 6
};

// The new order of `rows` (indexes into it) sorted by `column`. Names compare without
// regard to case by the locale's rules, folder rows staying above file rows in both
// directions; durations, sizes and dates sort file rows only (folder rows keep their
// place on top); the directory column sorts every row. Durations must have been read.
// An empty result means `cancel` was set while sorting.
std::vector<int> sortedOrder(const std::vector<TFileListData> &rows, int column, bool ascending,
                             const std::atomic<bool> &cancel);

} // namespace qv
