#pragma once
// The rows of the file list as a Qt item model with its columns. Durations and picture
// sizes are read lazily: asking for a cell that needs one calls `needFacts` once per row;
// the answer comes back through setFacts(). So is the loudness: a drawn LUFS cell asks
// `loudnessOf` once, and a measurement that ends later comes in through setLoudness().
#include "browser/file_list_data.h"
#include "browser/file_sort.h"
#include "core/loudness.h"

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <vector>

namespace qv {

// What a cell of the list shows. `pixelSize` is a picture's "WxH" once read.
QString cellText(const TFileListData &row, int column, bool readDurations, bool showDirectory,
                 const QString &pixelSize = QString());

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject *parent = nullptr);

    // Why a row's facts are asked for: the result is stored differently.
    enum class FactsFor { Duration, Click, PictureSize };
    // Called when a drawn cell needs the file's facts (once per row and reason).
    std::function<void(int row, FactsFor why)> needFacts;
    // The icon of a kind of row (the view's image list).
    std::function<QVariant(qint32 imgidx)> iconFor;
    // The loudness known of an audio file now (asking may start its measurement); unset: none.
    std::function<std::optional<Loudness>(const QString &path)> loudnessOf;
    // The operator edited a name in place.
    std::function<void(int row, const QString &newName)> renameRequested;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The column captions and the Size column's hint in the operator's language; an empty
    // text leaves the designed one.
    void setHeaderTexts(const QStringList &captions, const QString &sizeHint);
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    const std::vector<TFileListData> &rows() const { return rows_; }
    const TFileListData &row(int r) const { return rows_[size_t(r)]; }
    // Reads row r's size and date if the scan left them unread.
    void ensureSizeAndDate(int r) const;
    // Changes one row's name, duration or size and repaints it.
    void setName(int r, const QString &name);
    void setDuration(int r, qint64 us);
    void setSize(int r, qint64 size);
    void setPixelSize(int r, const QString &text);
    // The measurement of `path` is known: the rows that list it show it.
    void setLoudness(const QString &path, const std::optional<Loudness> &l);
    // Every LUFS cell asks `loudnessOf` again when next drawn (the column was switched on).
    void askLoudnessAgain();

    // A new list: every row gone, pending answers for the old one ignored.
    void clear();
    void append(std::vector<TFileListData> &&batch);
    // Puts the rows in `order` (indexes of the current rows); selection and focus follow.
    void reorder(const std::vector<int> &order);
    int generation() const { return generation_; }

    void setReadDurations(bool on);
    bool readDurations() const { return readDurations_; }
    void setShowDirectory(bool on);
    // The column shown as sorted (-1 none), painted by the view.
    int sortColumn = 0;

private:
    struct Extra {
        bool durationAsked = false;
        bool sizeAsked = false;
        QString pixelSize;
        bool loudnessAsked = false;
        std::optional<Loudness> loudness;
    };
    void repaintRow(int r);

    // Mutable: a row's size and date are read when it is first drawn.
    mutable std::vector<TFileListData> rows_;
    mutable std::vector<Extra> extra_;
    bool readDurations_ = false;
    bool showDirectory_ = false;
    int generation_ = 0;
    QStringList headerTexts_;
    QString sizeHint_;
};

} // namespace qv
