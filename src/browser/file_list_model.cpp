/*
 * Implements the file list's item model over two parallel vectors, `rows_` and `extra_`, which
 * always have the same length: append() resizes `extra_` to match, clear() empties both, and
 * reorder() moves both the same way. data() builds each cell from cellText() and reads a file's
 * size and date on first display. It also asks `needFacts` and `loudnessOf` for slow facts, at
 * most once per row, using flags kept in Extra. The setters store the answers and repaint the row.
 * clear() bumps the generation so that answers for an older list can be recognised, and setData()
 * only reports an edited name to `renameRequested`.
 */
#include "browser/file_list_model.h"

#include "browser/folder_scan.h"
#include "core/time_texts.h"

namespace qv {

QString cellText(const TFileListData &row, int column, bool readDurations, bool showDirectory, const QString &pixelSize)
{
    // A duration of 0 means not read yet and shows nothing; a negative one shows "invalid". Only
    // pictures, audio and video show a size; scripts and folder rows leave the Size cell empty.
    switch (column) {
    case kListName:
        return row.nome_sempath;
    case kListDuration:
        if (row.duration > 0)
            return us_to_text(row.duration);
        if (row.duration < 0)
            return QStringLiteral("invalid");
        return QString();
    case kListSize:
        if (row.size == -1)
            return QStringLiteral("invalid");
        if (row.imgidx == kKindPicture) {
            // A picture shows its "WxH" instead of its kB once durations are being read and the
            // pixel size has come back.
            if (readDurations && !pixelSize.isEmpty())
                return pixelSize;
            return row.size > 0 ? QString::number(row.size) : QString();
        }
        if (row.hasDuration())
            return row.size != 0 ? QString::number(row.size) : QString();
        return QString();
    case kListDate:
        // Reorders the stored "yyyy/MM/dd hh:mm:ss" (19 characters) into "dd/MM/yyyy hh:mm:ss":
        // mid(8,2) is the day, mid(4,3) is "/MM", then '/', the year, and mid(10) is the space and
        // time. Other texts, such as "dir" or " ", pass through unchanged.
        if (row.data_mod.size() == 19)
            return row.data_mod.mid(8, 2) + row.data_mod.mid(4, 3) + u'/' + row.data_mod.left(4) + row.data_mod.mid(10);
        return row.data_mod;
    case kListDirectory:
        return showDirectory ? row.dir : QString();
    default:
        return QString();
    }
}

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kListColumns;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const int r = index.row();
    // The lazy stat happens only for roles that show the text, and before the reference below is
    // taken, because it writes into `rows_`.
    if ((index.column() == kListSize || index.column() == kListDate) && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        ensureSizeAndDate(r);
    const TFileListData &row = rows_[size_t(r)];
    Extra &ex = extra_[size_t(r)];
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        if (role == Qt::EditRole)
            return index.column() == kListName ? row.nome_sempath : QVariant();
        // A drawn cell that needs the file read asks for it once; the answer repaints it.
        if (index.column() == kListDuration && readDurations_ && row.duration == 0 && row.hasDuration() && !ex.durationAsked) {
            ex.durationAsked = true;
            if (needFacts)
                needFacts(r, FactsFor::Duration);
        }
        // For pictures whose file opened (size not -1) and whose pixel size is still unknown. The
        // size was already read by ensureSizeAndDate above, because this is the Size column.
        if (index.column() == kListSize && readDurations_ && row.imgidx == kKindPicture && row.size >= 0
            && ex.pixelSize.isEmpty() && !ex.sizeAsked) {
            ex.sizeAsked = true;
            if (needFacts)
                needFacts(r, FactsFor::PictureSize);
        }
        if (index.column() == kListLoudness) {
            // LUFS applies only to audio rows whose path names a real file. Every other row leaves
            // the cell blank and never asks.
            if (row.imgidx != kKindAudio || row.nameUnreadable)
                return QString();
            // `loudnessOf` is called synchronously once and its answer is cached. A measurement
            // that finishes later arrives through setLoudness(), and askLoudnessAgain() clears the
            // flag.
            if (!ex.loudnessAsked && loudnessOf) {
                ex.loudnessAsked = true;
                ex.loudness = loudnessOf(row.fullPath());
            }
            return loudnessCell(ex.loudness);
        }
        const QString text = cellText(row, index.column(), readDurations_, showDirectory_, ex.pixelSize);
        // Screen readers hear whether a folder row is the parent folder or a sub-folder.
        if (role == Qt::AccessibleTextRole && index.column() == kListName && row.isFolderRow())
            return text + (row.imgidx == kKindParent ? tr(" (parent folder)") : tr(" (folder)"));
        return text;
    }
    if (role == Qt::DecorationRole && index.column() == kListName && iconFor)
        return iconFor(row.imgidx);
    if (role == Qt::TextAlignmentRole && (index.column() == kListSize || index.column() == kListLoudness))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // Built-in captions by column, used when setHeaderTexts() supplied none. The view passes five
    // captions, so the sixth, "LUFS", always falls back here.
    static const char *const captions[] = {"Name", "Duration", "Size (kB)", "Date Modified", "Directory", "LUFS"};
    if (section < 0 || section >= kListColumns)
        return {};
    if (role == Qt::DisplayRole)
        return section < headerTexts_.size() && !headerTexts_[section].isEmpty() ? headerTexts_[section]
                                                                                 : QString::fromLatin1(captions[section]);
    if (role == Qt::ToolTipRole && section == kListSize)
        return !sizeHint_.isEmpty()
                   ? sizeHint_
                   : QStringLiteral("Duration sort may take time the first time, click again or press ESC to abort the sort.");
    if (role == Qt::TextAlignmentRole && section >= kListSize)
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    return {};
}

void FileListModel::setHeaderTexts(const QStringList &captions, const QString &sizeHint)
{
    headerTexts_ = captions;
    sizeHint_ = sizeHint;
    // Every column is announced as changed so the view redraws all captions and the tooltip.
    emit headerDataChanged(Qt::Horizontal, 0, kListColumns - 1);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // The ".." entry names the folder above, which is not the list's to rename.
    if (index.column() == kListName && index.row() < int(rows_.size()) && rows_[size_t(index.row())].imgidx != kKindParent)
        f |= Qt::ItemIsEditable;
    return f;
}

bool FileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != kListName || index.row() >= int(rows_.size()))
        return false;
    // A typed name is cut to 1023 characters before it is compared or passed on.
    const QString name = value.toString().left(1023);
    if (name == rows_[size_t(index.row())].nome_sempath)
        return false;
    if (renameRequested)
        renameRequested(index.row(), name);
    return true;
}

void FileListModel::repaintRow(int r)
{
    emit dataChanged(index(r, 0), index(r, kListColumns - 1));
}

void FileListModel::setName(int r, const QString &name)
{
    rows_[size_t(r)].nome_sempath = name;
    repaintRow(r);
}

void FileListModel::setLoudness(const QString &path, const std::optional<Loudness> &l)
{
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        // Skips rows whose cell never asked, since they will ask `loudnessOf` when drawn, and rows
        // that already hold this value, to avoid a needless repaint. Every row whose full path
        // matches is updated.
        if (!extra_[r].loudnessAsked || extra_[r].loudness == l || rows_[r].fullPath() != path)
            continue;
        extra_[r].loudness = l;
        const QModelIndex cell = index(int(r), kListLoudness);
        emit dataChanged(cell, cell);
    }
}

void FileListModel::askLoudnessAgain()
{
    // Clearing every flag and repainting the column makes each visible LUFS cell call `loudnessOf`
    // again.
    for (Extra &ex : extra_)
        ex.loudnessAsked = false;
    if (!rows_.empty())
        emit dataChanged(index(0, kListLoudness), index(int(rows_.size()) - 1, kListLoudness));
}

void FileListModel::setDuration(int r, qint64 us)
{
    rows_[size_t(r)].duration = us;
    repaintRow(r);
}

void FileListModel::ensureSizeAndDate(int r) const
{
    // Out-of-range rows are ignored. Only file rows still marked kSizeUnread are stat'ed, so each
    // file is read at most once.
    if (r < 0 || r >= int(rows_.size()))
        return;
    TFileListData &row = rows_[size_t(r)];
    if (row.isFile() && !row.statRead())
        readSizeAndDate(row);
}

void FileListModel::setSize(int r, qint64 size)
{
    rows_[size_t(r)].size = size;
    repaintRow(r);
}

void FileListModel::setPixelSize(int r, const QString &text)
{
    extra_[size_t(r)].pixelSize = text;
    repaintRow(r);
}

void FileListModel::clear()
{
    beginResetModel();
    rows_.clear();
    extra_.clear();
    // The generation increases inside the reset, so an answer tagged with the old generation is
    // known to belong to the vanished list.
    ++generation_;
    endResetModel();
}

void FileListModel::append(std::vector<TFileListData> &&batch)
{
    // An empty batch is dropped, because beginInsertRows() needs last >= first.
    if (batch.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows(QModelIndex(), first, first + int(batch.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    // The new rows get fresh Extra entries, with nothing asked and nothing known.
    extra_.resize(rows_.size());
    endInsertRows();
}

void FileListModel::reorder(const std::vector<int> &order)
{
    // `order[i]` is the old index of the row that goes to position i. An order of a different
    // length, for example one computed before rows were appended or cleared, is ignored.
    if (order.size() != rows_.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> newRowOf(order.size());
    // The inverse permutation: order {2,0,1} gives newRowOf {1,2,0}, so old row 0 is now row 1. It
    // moves the persistent indexes, which are the selection and the current row, with their rows.
    for (size_t i = 0; i < order.size(); ++i)
        newRowOf[size_t(order[i])] = int(i);
    std::vector<TFileListData> rows;
    std::vector<Extra> extra;
    rows.reserve(rows_.size());
    extra.reserve(rows_.size());
    for (int old : order) {
        rows.push_back(std::move(rows_[size_t(old)]));
        extra.push_back(std::move(extra_[size_t(old)]));
    }
    rows_.swap(rows);
    extra_.swap(extra);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(newRowOf[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::setReadDurations(bool on)
{
    if (readDurations_ == on)
        return;
    readDurations_ = on;
    // Repaints from the Duration through the Size column, because both depend on whether durations
    // are read.
    if (!rows_.empty())
        emit dataChanged(index(0, kListDuration), index(int(rows_.size()) - 1, kListSize));
}

void FileListModel::setShowDirectory(bool on)
{
    if (showDirectory_ == on)
        return;
    showDirectory_ = on;
    if (!rows_.empty())
        emit dataChanged(index(0, kListDirectory), index(int(rows_.size()) - 1, kListDirectory));
}

} // namespace qv
