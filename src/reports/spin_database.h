#pragma once
// The spin report counted from the station's database instead of this PC's day files:
// the lines every studio sent (or one studio's), counted by the same rules as the files.
// Runs off the UI thread: it connects and may take a while over a long period.
#include "spin_period.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv {

// The studios that have rows, sorted. Empty with `error` set when the database cannot be read.
QStringList playLogStudios(const QString &conninfo, QString *error);

// The period's rows of `studio` (empty: every studio). On failure `error` is set and the
// report holds no rows.
SpinReport buildSpinReportFromDatabase(const QString &conninfo, const QDateTime &from, const QDateTime &until,
                                       const QString &studio, QString *error);

} // namespace qv
