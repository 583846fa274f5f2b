#pragma once
// The rows the operator has picked in the file list, as the cart loader sees them.
#include "browser/file_list_data.h"

#include <vector>

namespace qv {

class FileListSelection {
public:
    virtual ~FileListSelection() = default;
    // The selected rows' records, in list order. Whoever lets events run while working
    // through them keeps this copy, not row numbers: meanwhile a scan that ends re-sorts
    // the rows and a rescan empties the list.
    virtual std::vector<TFileListData> selectedRecords() const = 0;
    // Takes the row of this file out of the selection, wherever it stands now; nothing
    // when the file is no longer listed.
    virtual void deselectPath(const QString &fullPath) = 0;
    // The row with the keyboard focus; -1 when none.
    virtual int focusedRow() const = 0;
};

} // namespace qv
