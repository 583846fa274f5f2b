#pragma once
// One run of the spin report: the day files of a period read straight from the logs
// folder (nothing is written there), counted into rows.
#include "spin_count.h"

#include <QDateTime>
#include <QStringList>

namespace qv {

struct SpinReport {
    bool built = false;   // false when the first day lies after the last
    QDate first, last;    // the period's days
    QVector<SpinRow> rows;
    QStringList unreadable; // day files that exist but could not be read, with the reason

    // "yyyy.mm.dd to yyyy.mm.dd" as the footer shows it; empty before a period is built.
    QString periodText() const;
    // "yyyymmdd-yyyymmdd", the name the exports are given.
    QString fileStem() const;
};

// The days read for a period: one more than the whole days between the two moments
// (a part day dropped), counted on the calendar so a daylight-saving change neither
// skips nor repeats a day. Empty when `from` is later than `until`.
QVector<QDate> periodDays(const QDateTime &from, const QDateTime &until);

SpinReport buildSpinReport(const QString &logsFolder, const QDateTime &from, const QDateTime &until);

} // namespace qv
