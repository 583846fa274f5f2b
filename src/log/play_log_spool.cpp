/*
 * Keeps play-log lines in an append-only record file until the sender reports them committed,
 * alongside a second file that lists the committed keys. open() locks the folder, rebuilds the
 * waiting list from records whose keys are not in the sent file, and may compact the spool.
 * append() adds records on the UI thread; pending(), syncToDisk() and delivered() serve the
 * sender. waiting_ and lastSeq_ are shared under mutex_, and both files are truncated whenever
 * waiting_ empties.
 */
#include "play_log_spool.h"

#include "core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv {

namespace {

// Built at compile time: one entry per byte value, each the result of eight shift-and-xor steps,
// so crc32() handles each byte with one lookup.
constexpr auto kCrcTable = [] {
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();

// Starts with all bits set, folds in each byte through the table and inverts the result; a record
// altered or cut short then fails readRecord()'s comparison.
quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes)
        c = kCrcTable[(c ^ static_cast<quint8>(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Keeps milliseconds, so a moment written into a record reads back to the same millisecond.
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// A record is a newline, the checksum of the compact JSON as eight hex digits (0x1a2b is written
// "00001a2b"), a space, then the JSON. seq goes in as text because a JSON number is a double and
// cannot hold every 64-bit value.
QByteArray record(const SpooledLine &l)
{
    const QJsonObject o{{QStringLiteral("k"), l.key},
                        {QStringLiteral("s"), QString::number(l.seq)},
                        {QStringLiteral("st"), l.studio},
                        {QStringLiteral("t"), l.written.toString(kTimeFormat)},
                        {QStringLiteral("l"), l.line}};
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return '\n' + QByteArray::number(crc32(json), 16).rightJustified(8, '0') + ' ' + json;
}

// Takes one record without its leading newline: at least ten bytes, hex before the space at index
// 8 and JSON from index 9. It fails on a checksum mismatch, an unreadable seq, an empty key or an
// unparsable time.
bool readRecord(QByteArrayView text, SpooledLine *out)
{
    if (text.size() < 10 || text[8] != ' ')
        return false;
    bool ok = false;
    const quint32 crc = text.first(8).toUInt(&ok, 16);
    const QByteArray json = text.sliced(9).toByteArray();
    if (!ok || crc != crc32(json))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    out->key = o.value(QStringLiteral("k")).toString();
    out->seq = o.value(QStringLiteral("s")).toString().toLongLong(&ok);
    out->studio = o.value(QStringLiteral("st")).toString();
    out->written = QDateTime::fromString(o.value(QStringLiteral("t")).toString(), kTimeFormat);
    out->line = o.value(QStringLiteral("l")).toString();
    return ok && !out->key.isEmpty() && out->written.isValid();
}

int openFile(const QString &path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOCTTY, 0600);
}

// Reads from the current offset to the end, retrying on EINTR; a read error ends it like end of
// file, keeping what came before.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buf, n);
    }
    return bytes;
}

// Loops over partial writes; false on any error other than EINTR, or when a write takes nothing.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

PlayLogSpool::PlayLogSpool(QString folder) : folder_(std::move(folder)) {}

PlayLogSpool::~PlayLogSpool()
{
    for (int fd : {spoolFd_, sentFd_, lockFd_})
        if (fd >= 0)
            ::close(fd);
}

bool PlayLogSpool::open(QString *error)
{
    QString reason;
    if (!ensureFolder(folder_, &reason)) {
        *error = reason;
        return false;
    }
    const QString base = QDir(folder_).filePath(QStringLiteral("playlog"));
    // The lock is a non-blocking flock on its own file, held as long as lockFd_ stays open, so a
    // second program fails here.
    lockFd_ = openFile(base + QStringLiteral(".lock"), O_RDWR | O_CREAT);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        *error = QStringLiteral("the spool %1 is in use by another program or cannot be opened").arg(folder_);
        return false;
    }
    spoolFd_ = openFile(base + QStringLiteral(".spool"), O_RDWR | O_APPEND | O_CREAT);
    sentFd_ = openFile(base + QStringLiteral(".sent"), O_RDWR | O_APPEND | O_CREAT);
    if (spoolFd_ < 0 || sentFd_ < 0) {
        *error = QStringLiteral("the spool %1 cannot be opened: %2").arg(folder_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // One key per line; a record whose key is listed counts as delivered and is not taken up
    // again.
    QSet<QString> sent;
    for (QByteArrayView key : readAll(sentFd_).split('\n'))
        if (!key.isEmpty())
            sent.insert(QString::fromUtf8(key));
    const QByteArray spooled = readAll(spoolFd_);
    for (QByteArrayView text : spooled.split('\n')) {
        if (text.isEmpty())
            continue;
        SpooledLine l;
        // Damaged records are counted and dropped; a rewrite below leaves them out.
        if (!readRecord(text, &l)) {
            ++damaged_;
            continue;
        }
        // lastSeq_ takes the highest seq seen, sent or not, so append() keeps numbering above it.
        lastSeq_ = std::max(lastSeq_, l.seq);
        if (!sent.contains(l.key))
            waiting_.push_back(std::move(l));
    }
    std::lock_guard lock(mutex_);
    // With nothing waiting, both files are truncated; with lines waiting, the spool is rewritten
    // only when there are sent keys or damaged records to shed.
    if (waiting_.empty()) {
        emptyFilesLocked();
    } else if (!sent.isEmpty() || damaged_ > 0) {
        // Keep only what still waits, so the files do not grow across runs of outages.
        QByteArray bytes;
        for (const SpooledLine &l : waiting_)
            bytes += record(l);
        // The rewrite goes to a temporary file that is fsynced and renamed over the spool, so a
        // crash leaves either the old spool or the complete new one; the directory fsync makes the
        // rename itself last.
        const QString tmp = base + QStringLiteral(".spool.new");
        const int fd = openFile(tmp, O_WRONLY | O_CREAT | O_TRUNC);
        const bool written = fd >= 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (written && ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(base + QStringLiteral(".spool")).constData()) == 0) {
            ::close(spoolFd_);
            // The old descriptor still names the replaced file, so the spool is reopened by name,
            // and the sent keys are cleared because the new spool holds only waiting lines.
            spoolFd_ = openFile(base + QStringLiteral(".spool"), O_RDWR | O_APPEND);
            if (::ftruncate(sentFd_, 0) != 0) {
                // The keys stay; the lines they name are no longer in the spool.
            }
            const int dir = openFile(folder_, O_RDONLY | O_DIRECTORY);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
        // Only a failed reopen makes open() fail here; a failed rewrite keeps the old files, whose
        // sent keys still mark the delivered lines.
        if (spoolFd_ < 0) {
            *error = QStringLiteral("the spool %1 cannot be reopened").arg(folder_);
            return false;
        }
    }
    return true;
}

bool PlayLogSpool::appendRecord(int fd, const QByteArray &bytes)
{
    // One write: a short one leaves a torn record that the reading skips by its CRC.
    ssize_t n;
    do
        n = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    while (n < 0 && errno == EINTR);
    return n == bytes.size();
}

bool PlayLogSpool::append(const QString &studio, const QDateTime &written, const QString &line)
{
    SpooledLine l;
    l.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    l.studio = studio;
    l.written = written;
    l.line = line;
    // The lock covers the write, so file order, seq order and the order of waiting_ agree.
    std::lock_guard lock(mutex_);
    // Increasing within the run and, through the clock, across runs.
    l.seq = std::max(lastSeq_ + 1, QDateTime::currentMSecsSinceEpoch() * 1000);
    // Only a record that went onto the file whole joins waiting_ and advances lastSeq_.
    if (spoolFd_ < 0 || !appendRecord(spoolFd_, record(l)))
        return false;
    lastSeq_ = l.seq;
    waiting_.push_back(std::move(l));
    return true;
}

bool PlayLogSpool::syncToDisk()
{
    return spoolFd_ >= 0 && ::fdatasync(spoolFd_) == 0;
}

// Copies up to max of the oldest lines and leaves them in waiting_, so a later call returns them
// again until delivered() removes them.
QVector<SpooledLine> PlayLogSpool::pending(int max) const
{
    std::lock_guard lock(mutex_);
    QVector<SpooledLine> out;
    for (auto it = waiting_.begin(); it != waiting_.end() && out.size() < max; ++it)
        out.push_back(*it);
    return out;
}

// Removes by key, so lines appended while the batch was in flight stay waiting. When nothing is
// left, the files are truncated instead of the keys being added.
void PlayLogSpool::delivered(const QVector<SpooledLine> &lines)
{
    QSet<QString> keys;
    QByteArray bytes;
    for (const SpooledLine &l : lines) {
        keys.insert(l.key);
        bytes += l.key.toUtf8() + '\n';
    }
    std::lock_guard lock(mutex_);
    std::erase_if(waiting_, [&keys](const SpooledLine &l) { return keys.contains(l.key); });
    if (waiting_.empty()) {
        emptyFilesLocked();
        return;
    }
    // Losing this write costs only a resend, which the database ignores.
    (void)writeAll(sentFd_, bytes);
}

// The caller holds mutex_. Both files were opened with O_APPEND, so later writes start again at
// offset zero.
void PlayLogSpool::emptyFilesLocked()
{
    // A crash between the two is harmless: keys without their lines name nothing, and
    // lines without their keys are sent again and skipped by the database.
    if (::ftruncate(spoolFd_, 0) != 0 || ::ftruncate(sentFd_, 0) != 0) {
        // The records stay and are sent again at the next start; the database skips them.
    }
}

// Counts the list in memory; records still to be fsynced are included.
qsizetype PlayLogSpool::waiting() const
{
    std::lock_guard lock(mutex_);
    return static_cast<qsizetype>(waiting_.size());
}

} // namespace qv
