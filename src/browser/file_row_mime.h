#pragma once
// A file-list row as the data of a drag inside the program.
#include "browser/file_list_data.h"

#include <QByteArray>

namespace qv {

QByteArray encodeFileRow(const TFileListData &row);
bool decodeFileRow(const QByteArray &data, TFileListData *row);

} // namespace qv
