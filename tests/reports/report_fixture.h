#pragma once
// Day files in a logs folder, for the report and viewer tests.
#include "log/play_log.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QTemporaryDir>

namespace qv::test {

// A play line of channel 1 as the players lay it out.
inline QString reportLine(const QString &title, const QString &duration = "03:30")
{
    QString line = "10:00:00 [CH1] - 10:00:01 - 10:03:31 - [" + duration + "] " + title;
    if (line.size() < 110)
        line += QString(110 - line.size(), u' ');
    return line + " (/music/)";
}

struct LogsFolder {
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/logs"; }
    LogsFolder() { QDir().mkpath(path()); }

    // Writes a day file holding one play of each title.
    void day(const QDate &d, const QStringList &titles) const
    {
        QByteArray bytes = "\r\n=== START: x ===\r\n";
        for (const QString &t : titles)
            bytes += reportLine(t).toUtf8() + "\r\n";
        put(PlayLog::dayFilePath(path(), d), bytes);
    }
    QStringList entries() const { return QDir(path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }
};

} // namespace qv::test
