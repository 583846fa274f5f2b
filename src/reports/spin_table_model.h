#pragma once
// The report grid: a header of column names, one row per title, and a footer row with
// the period that stays last whatever order the rows are sorted in.
#include "spin_period.h"

#include <QAbstractTableModel>

namespace qv {

class SpinTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Seq, Title, Duration, Qty, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setReport(const SpinReport &report);
    const SpinReport &report() const { return report_; }
    // The result rows in the order shown.
    const QVector<SpinRow> &rows() const { return report_.rows; }
    bool hasResults() const { return !report_.rows.isEmpty(); }

    // The column names and the footer's caption as the files exported write them.
    static QString headerText(int column);
    // What the grid on screen shows instead, in the operator's language; an empty text
    // leaves the fixed one.
    // `periodRange` is "%1 to %2" in words, for the first and the last day.
    void setShownTexts(const QStringList &columnNames, const QString &periodCaption, const QString &periodRange);
    // The footer's cells: "Period:", the period, " ", "".
    QString footerText(int column) const;
    // A shown cell's text, footer included.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Numbers by value, texts ignoring case; the footer stays last.
    void sort(int column, Qt::SortOrder order) override;

private:
    SpinReport report_;
    QStringList shownHeaders_;
    QString shownPeriod_;
    QString shownRange_;
};

} // namespace qv
