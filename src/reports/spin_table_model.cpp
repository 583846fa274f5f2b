/*
 * Presents a copied SpinReport as a table: one row per SpinRow plus a footer row at index
 * rows.size(), which is not part of the rows and so stays last after any sort. headerText and
 * footerText are fixed English texts that the exports use. setShownTexts stores translations that
 * data and headerData show on screen instead, falling back to the fixed texts when a translation
 * is empty. sort reorders report_.rows in place, so report() and rows() return the order on
 * screen.
 */
#include "spin_table_model.h"

#include <QCollator>
#include <algorithm>

namespace qv {

void SpinTableModel::setReport(const SpinReport &report)
{
    beginResetModel();
    report_ = report;
    endResetModel();
}

QString SpinTableModel::headerText(int column)
{
    static const char *const names[] = {"Seq", "Title", "Duration", "Qty"};
    // Out-of-range columns give an empty text.
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(names[column]) : QString();
}

void SpinTableModel::setShownTexts(const QStringList &columnNames, const QString &periodCaption, const QString &periodRange)
{
    shownHeaders_ = columnNames;
    shownPeriod_ = periodCaption;
    shownRange_ = periodRange;
    // Only the footer's caption and range cells change with the language, so only those two are
    // refreshed; there is always a footer row.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (rowCount() > 0)
        emit dataChanged(index(rowCount() - 1, Seq), index(rowCount() - 1, Title), {Qt::DisplayRole});
}

QString SpinTableModel::footerText(int column) const
{
    switch (column) {
    case Seq:
        return QStringLiteral("Period:");
    case Title:
        return report_.periodText();
    case Duration:
        return report_.built ? QStringLiteral(" ") : QString();
    default:
        return {};
    }
}

QString SpinTableModel::cellText(int row, int column) const
{
    // Checked before the bounds, because row == rows.size() is the footer and not out of range.
    if (row == report_.rows.size())
        return footerText(column);
    if (row < 0 || row > report_.rows.size())
        return {};
    const SpinRow &r = report_.rows[row];
    switch (column) {
    case Seq:
        return QString::number(r.seq);
    case Title:
        return r.title;
    case Duration:
        return r.duration;
    case Qty:
        return QString::number(r.plays);
    default:
        return {};
    }
}

int SpinTableModel::rowCount(const QModelIndex &parent) const
{
    // Plus one for the footer, so an empty report still has a single row.
    return parent.isValid() ? 0 : static_cast<int>(report_.rows.size() + 1);
}

int SpinTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SpinTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool footer = index.row() == report_.rows.size();
    switch (role) {
    case Qt::DisplayRole:
        if (footer && index.column() == Seq && !shownPeriod_.isEmpty())
            return shownPeriod_;
        // The translated range is used only if it has a "%2" slot. Otherwise the fixed periodText
        // is shown, e.g. "%1 to %2" becomes the first and last day as yyyy.MM.dd.
        if (footer && index.column() == Title && report_.built && shownRange_.contains(QLatin1String("%2")))
            return shownRange_.arg(report_.first.toString(QStringLiteral("yyyy.MM.dd")),
                                   report_.last.toString(QStringLiteral("yyyy.MM.dd")));
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Seq and Qty line up on the right in result rows; the footer is left-aligned throughout.
        if (!footer && (index.column() == Seq || index.column() == Qty))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SpinTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < shownHeaders_.size() && !shownHeaders_[section].isEmpty() ? shownHeaders_[section]
                                                                                  : headerText(section);
    return {};
}

void SpinTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Seq and Qty compare as numbers, Title ignores case, and Duration compares as text through
    // the same collator.
    auto less = [&](const SpinRow &a, const SpinRow &b) {
        switch (column) {
        case Seq:
            return a.seq < b.seq;
        case Qty:
            return a.plays < b.plays;
        case Title:
            return collator.compare(a.title, b.title) < 0;
        default:
            return collator.compare(a.duration, b.duration) < 0;
        }
    };
    QVector<SpinRow> &rows = report_.rows;
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const SpinRow &a, const SpinRow &b) { return less(b, a); });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace qv
