#pragma once
// The rows the operator has picked in the file list, as the cart loader sees them.
#include "browser/file_list_data.h"

#include <vector>

namespace qv {

class FileListSelection {
public:
    virtual ~FileListSelection() = default;
    // Selected rows in list order.
    virtual std::vector<int> selectedRows() const = 0;
    virtual TFileListData rowData(int row) const = 0;
    virtual void deselect(int row) = 0;
    // The row with the keyboard focus; -1 when none.
    virtual int focusedRow() const = 0;
};

} // namespace qv
