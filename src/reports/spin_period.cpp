/*
 * Builds a spin report from the logs folder's day files, one file per calendar day of the period.
 * periodDays turns the two moments into dates, and buildSpinReport reads each day's file with a
 * size cap, decodes it and feeds it to a single SpinCounter, whose rows are taken once at the end.
 * A missing file counts as a day without plays. A file that exists but can't be read is listed in
 * `unreadable` with its reason.
 */
#include "spin_period.h"

#include "core/file_read.h"
#include "core/text_decode.h"
#include "log/play_log.h"

namespace qv {

namespace {

// Far above a day of plays (a few hundred kilobytes); keeps a stray huge file from
// swallowing the memory.
constexpr qint64 kMaxDayFileBytes = 256ll * 1024 * 1024;

} // namespace

QString SpinReport::periodText() const
{
    if (!built)
        return {};
    return first.toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(" to ") + last.toString(QStringLiteral("yyyy.MM.dd"));
}

QString SpinReport::fileStem() const
{
    return first.toString(QStringLiteral("yyyyMMdd")) + u'-' + last.toString(QStringLiteral("yyyyMMdd"));
}

QVector<QDate> periodDays(const QDateTime &from, const QDateTime &until)
{
    QVector<QDate> days;
    if (from > until)
        return days;
    // The count is in calendar days, then one is dropped for a part day: from day D at 10:00 until
    // D+2 at 09:00 gives 2, less 1, so days D and D+1 are read; until D+2 at 11:00 reads three
    // days; the same moment twice reads one.
    qint64 whole = from.date().daysTo(until.date());
    if (until.time() < from.time())
        --whole;
    days.reserve(whole + 1);
    for (qint64 k = 0; k <= whole; ++k)
        days.push_back(from.date().addDays(k));
    return days;
}

SpinReport buildSpinReport(const QString &logsFolder, const QDateTime &from, const QDateTime &until)
{
    SpinReport report;
    // An inverted period leaves `built` false, so periodText is empty and the grid's footer shows
    // no range.
    if (from > until)
        return report;
    report.built = true;
    report.first = from.date();
    report.last = until.date();
    SpinCounter counter;
    for (const QDate &day : periodDays(from, until)) {
        const QString path = PlayLog::dayFilePath(logsFolder, day);
        const FileReadResult file = readRegularFile(path, kMaxDayFileBytes);
        switch (file.status) {
        case FileReadResult::Ok:
            // Every day's text goes into the same counter, and the rows are taken only after the
            // last day.
            counter.addLogText(decodeText(file.bytes));
            break;
        // Missing files are not listed as unreadable.
        case FileReadResult::Missing: // no plays logged that day
            break;
        case FileReadResult::NotRegular:
            report.unreadable << path + QStringLiteral(": not a regular file");
            break;
        case FileReadResult::TooLarge:
            report.unreadable << path + QStringLiteral(": too large for a day's log");
            break;
        case FileReadResult::Failed:
            report.unreadable << path + QStringLiteral(": ") + file.error;
            break;
        }
    }
    report.rows = counter.rows();
    return report;
}

} // namespace qv
