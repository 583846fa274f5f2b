#pragma once
// The play_log table every studio writes to and the report reads: one row per line of a
// studio's day file. (studio, line_key) is unique, so a line sent twice is stored once.
#include "play_log_spool.h"

#include <QByteArray>
#include <QVector>

namespace qv {

// Creates the table and its index when missing; safe to run from several studios.
QByteArray playLogSchemaSql();

// One INSERT of `rows` rows that skips rows already stored; its parameters come from
// playLogInsertParams in the same order.
QByteArray playLogInsertSql(int rows);
inline constexpr int kPlayLogColumns = 14;
void appendPlayLogInsertParams(const SpooledLine &line, QVector<QByteArray> &params);

} // namespace qv
