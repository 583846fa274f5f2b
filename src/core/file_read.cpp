/*
 * Reads a regular file into memory under a byte cap and refuses anything else the path may name.
 * readRegularFile is readRegularFileTail without a size out-parameter, so one routine serves both:
 * stat on the path, a non-blocking open, fstat on the descriptor, then reads in 64 KiB chunks. The
 * helpers in the anonymous namespace build a FileReadResult from an errno, a status or a stat.
 */
#include "file_read.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

FileReadResult failed(int err)
{
    FileReadResult r;
    // A missing file, or a missing folder on the way (ENOTDIR), counts as Missing; every other
    // errno counts as Failed.
    r.status = err == ENOENT || err == ENOTDIR ? FileReadResult::Missing : FileReadResult::Failed;
    r.error = systemError(err);
    return r;
}

FileReadResult withStatus(FileReadResult::Status status)
{
    FileReadResult r;
    r.status = status;
    return r;
}

FileReadResult notRegular(const struct stat &st)
{
    FileReadResult r = withStatus(FileReadResult::NotRegular);
    r.fileType = static_cast<unsigned>(st.st_mode & S_IFMT);
    return r;
}

} // namespace

QString fileTypeText(unsigned fileType)
{
    switch (fileType) {
    case S_IFDIR: return QStringLiteral("a folder");
    case S_IFCHR:
    case S_IFBLK: return QStringLiteral("a device");
    case S_IFIFO: return QStringLiteral("a pipe (FIFO)");
    case S_IFSOCK: return QStringLiteral("a socket");
    default: return QStringLiteral("not a regular file");
    }
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

FileReadResult readRegularFile(const QString &path, qint64 maxBytes)
{
    return readRegularFileTail(path, maxBytes, nullptr);
}

FileReadResult readRegularFileTail(const QString &path, qint64 maxBytes, qint64 *fileBytes)
{
    // A non-null fileBytes is what selects tail mode.
    const bool tail = fileBytes != nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Look before opening: opening some devices has effects of its own.
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0)
        return failed(errno);
    if (!S_ISREG(st.st_mode))
        return notRegular(st);

    // The path may have changed since: open without blocking and look again at what was opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    // Every return after the open goes through done, so the descriptor is closed on each path.
    auto done = [fd](FileReadResult r) {
        ::close(fd);
        return r;
    };
    if (::fstat(fd, &st) != 0)
        return done(failed(errno));
    if (!S_ISREG(st.st_mode))
        return done(notRegular(st));
    if (tail)
        *fileBytes = st.st_size;
    if (st.st_size > maxBytes) {
        if (!tail)
            return done(withStatus(FileReadResult::TooLarge));
        // Tail mode starts reading at size minus cap: a 100-byte file with a cap of 30 is read
        // from offset 70.
        if (::lseek(fd, st.st_size - maxBytes, SEEK_SET) < 0)
            return done(failed(errno));
    }

    FileReadResult r;
    r.bytes.reserve(static_cast<qsizetype>(std::min<qint64>(st.st_size, maxBytes)));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done(failed(errno));
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same cap.
        if (r.bytes.size() + n > maxBytes) {
            if (!tail)
                return done(withStatus(FileReadResult::TooLarge));
            r.bytes.append(buffer, maxBytes - r.bytes.size());
            break;
        }
        r.bytes.append(buffer, n);
    }
    r.status = FileReadResult::Ok;
    return done(r);
}

} // namespace qv
