/*
 * Streams a file-list row into drag bytes with QDataStream and reads it back; both functions must
 * handle the same nine fields in the same order.
 */
#include "browser/file_row_mime.h"

#include <QDataStream>
#include <QIODevice>

namespace qv {

QByteArray encodeFileRow(const TFileListData &row)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << row.imgidx << row.tipo << row.nome_sempath << row.ext << row.duration << row.size << row.data_mod << row.dir
      << row.nameUnreadable;
    return out;
}

bool decodeFileRow(const QByteArray &data, TFileListData *row)
{
    QDataStream s(data);
    s >> row->imgidx >> row->tipo >> row->nome_sempath >> row->ext >> row->duration >> row->size >> row->data_mod
        >> row->dir >> row->nameUnreadable;
    // Data too short for every field leaves the status other than Ok, so false is returned.
    return s.status() == QDataStream::Ok;
}

} // namespace qv
