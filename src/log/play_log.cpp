#include "play_log.h"

#include <QFile>
#include <QLocale>

namespace qv {

PlayLog::PlayLog(IClock &clock, IOperatorDialogs &dialogs, std::function<QString()> logsFolder)
    : clock_(clock), dialogs_(dialogs), logsFolder_(std::move(logsFolder))
{
}

const QString &PlayLog::columnHeader()
{
    static const QString header =
        QStringLiteral("OPEN     [CH]  - PLAY     - END      - [TIME ] NAME") + QString(60, u' ') +
        QStringLiteral("(FOLDER)\r\n");
    return header;
}

QString PlayLog::fileName(const QDate &day) const
{
    return day.toString(QStringLiteral("MMddyyyy")) + QStringLiteral(".txt");
}

QString PlayLog::pathFor(const QDateTime &when) const
{
    // The folder as set, a separator and the name; a doubled separator does no harm.
    return logsFolder_() + u'/' + fileName(when.date());
}

bool PlayLog::grava_log(const QString &s)
{
    const QString path = pathFor(clock_.now());
    QFile f(path);
    // Append, or create the day's file with its first line.
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append);
    if (ok) {
        const QByteArray bytes = s.toUtf8() + "\r\n";
        ok = f.write(bytes) == bytes.size() && f.flush();
        f.close();
        ok = ok && f.error() == QFileDevice::NoError;
    }
    if (!ok) {
        dialogs_.message(QStringLiteral("Cannot write to log file : ") + path);
        return false;
    }
    return true;
}

QString PlayLog::dateAndTime() const
{
    const QDateTime now = clock_.now();
    return QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' ' + now.toString(QStringLiteral("hh:mm:ss"));
}

void PlayLog::writeStartLines()
{
    grava_log(QStringLiteral("\r\n=== START: ") + dateAndTime() + QStringLiteral(" ==="));
    grava_log(columnHeader());
}

void PlayLog::writeEndLine()
{
    grava_log(QStringLiteral("\r\n=== END: ") + dateAndTime() + QStringLiteral(" ==="));
}

void PlayLog::writeSwitchLine(bool enabled)
{
    grava_log(clock_.now().toString(QStringLiteral("hh:mm:ss")) +
              (enabled ? QStringLiteral(" - log enabled!") : QStringLiteral(" - log disabled!")));
}

} // namespace qv
