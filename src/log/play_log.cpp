#include "play_log.h"

#include <QFile>
#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString PlayLog::fileName(const QDate &day)
{
    return day.toString(QStringLiteral("MMddyyyy")) + QStringLiteral(".txt");
}

QString PlayLog::dayFilePath(const QString &logsFolder, const QDate &day)
{
    // The folder as set, a separator and the name; a doubled separator does no harm.
    return logsFolder + u'/' + fileName(day);
}

QString PlayLog::pathFor(const QDateTime &when) const
{
    return dayFilePath(logsFolder_(), when.date());
}

namespace {

// Appends `line` to the file in one write. A line the disk cannot take whole is taken back
// out, so the file never keeps half a line; a file that does not end a line (a crash, a
// disk that was full) gets a line break first, so nothing is glued onto an earlier line.
bool appendWholeLine(const QString &path, const QByteArray &line)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY,
                          0666);
    if (fd < 0)
        return false;
    struct stat st = {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    QByteArray bytes;
    if (ok && st.st_size > 0) {
        char last = '\n';
        ok = ::pread(fd, &last, 1, st.st_size - 1) == 1;
        if (last == '\r')
            bytes = "\n";
        else if (last != '\n')
            bytes = "\r\n";
    }
    bytes += line;
    if (ok) {
        ssize_t n;
        do
            n = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
        while (n < 0 && errno == EINTR);
        ok = n == bytes.size();
        if (!ok && n > 0 && ::ftruncate(fd, st.st_size) != 0) {
            // Nothing more can be done; the operator is told the line was not written.
        }
    }
    return ::close(fd) == 0 && ok;
}

} // namespace

bool PlayLog::grava_log(const QString &s)
{
    const QDateTime now = clock_.now();
    const QString path = pathFor(now);
    const bool written = appendWholeLine(path, s.toUtf8() + "\r\n");
    // The database gets the line even when the day file could not: it is then the only
    // record of it.
    if (alsoTo)
        alsoTo(s, now);
    if (!written) {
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
