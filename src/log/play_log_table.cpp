/*
 * Holds the SQL and parameters for the play_log table: the schema runs on each new connection, and
 * each batch is one INSERT built for its row count, whose parameters appendPlayLogInsertParams()
 * adds in column order, fourteen per line.
 */
#include "play_log_table.h"

#include "log_line_facts.h"

namespace qv {

QByteArray playLogSchemaSql()
{
    return QByteArrayLiteral(
        "CREATE TABLE IF NOT EXISTS play_log ("
        " studio text NOT NULL,"
        " line_key text NOT NULL,"
        " seq bigint NOT NULL,"
        " day date NOT NULL,"
        " written_at timestamp NOT NULL,"
        " kind text NOT NULL,"
        " channel smallint,"
        " open_time time,"
        " play_time time,"
        " end_time time,"
        " duration text,"
        " title text,"
        " folder text,"
        " line text NOT NULL,"
        " PRIMARY KEY (studio, line_key));"
        "CREATE INDEX IF NOT EXISTS play_log_day_studio ON play_log (day, studio);");
}

// Placeholders run on across rows, so 2 rows give ($1,…,$14),($15,…,$28); a row whose studio and
// key are already stored is skipped, and the reported row count covers only new rows.
QByteArray playLogInsertSql(int rows)
{
    QByteArray sql = "INSERT INTO play_log (studio, line_key, seq, day, written_at, kind, channel, open_time, "
                     "play_time, end_time, duration, title, folder, line) VALUES ";
    int n = 1;
    for (int r = 0; r < rows; ++r) {
        sql += r ? ",(" : "(";
        for (int c = 0; c < kPlayLogColumns; ++c) {
            if (c)
                sql += ',';
            sql += '$' + QByteArray::number(n++);
        }
        sql += ')';
    }
    sql += " ON CONFLICT (studio, line_key) DO NOTHING";
    return sql;
}

// The order must match the column list above. Facts parsed from the line fill the descriptive
// columns, and an empty fact or a channel of 0 gives a null QByteArray rather than the text
// itself.
void appendPlayLogInsertParams(const SpooledLine &l, QVector<QByteArray> &params)
{
    const LogLineFacts f = describeLogLine(l.line);
    auto orNull = [](const QString &s) { return s.isEmpty() ? QByteArray() : s.toUtf8(); };
    params << l.studio.toUtf8() << l.key.toUtf8() << QByteArray::number(l.seq)
           << l.written.date().toString(Qt::ISODate).toUtf8()
           << l.written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8()
           << logLineKindName(f.kind).toUtf8() << (f.channel ? QByteArray::number(f.channel) : QByteArray())
           << orNull(f.openTime) << orNull(f.playTime) << orNull(f.endTime) << orNull(f.duration) << orNull(f.title)
           << orNull(f.folder) << l.line.toUtf8();
}

} // namespace qv
