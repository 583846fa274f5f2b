/*
 * Lists a folder, or a whole folder tree, as file-list rows using POSIX directory calls.
 * scan_folder creates one ScanState and calls scanOne, which reads one directory and, when
 * recursive, scans its sub-folders after closing it. ScanState buffers rows and passes them to the
 * caller's callback in batches. Files are kept only when their extension is in the listed table
 * and, when filtering, the mask matches; names beginning with a dot are skipped. The set of
 * visited device and inode pairs spans the whole scan, so each folder is read once.
 */
#include "browser/folder_scan.h"

#include "core/text_decode.h"

#include "browser/ascii_fold.h"
#include "core/extension_lists.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

// Lists are checked audio, then picture, then video, so an extension found in several lists takes
// the first kind.
qint32 kindOfExtension(const QString &ext)
{
    if (extensionInList(ext, kAudioExtensions))
        return kKindAudio;
    if (extensionInList(ext, kPictureExtensions))
        return kKindPicture;
    if (extensionInList(ext, kVideoExtensions))
        return kKindVideo;
    return kKindOther;
}

QString formatModified(qint64 secondsSinceEpoch)
{
    const time_t t = static_cast<time_t>(secondsSinceEpoch);
    struct tm parts {};
    // If the time cannot be split into local parts, a fixed text of the same 19-character form is
    // returned.
    if (!localtime_r(&t, &parts))
        return QStringLiteral("1970/01/01 00:00:00");
    // Clamping keeps the year at four digits, so the text always fills exactly 19 characters.
    const int year = std::clamp(parts.tm_year + 1900, 0, 9999);
    char16_t text[19];
    auto two = [&](int at, int v) {
        text[at] = char16_t(u'0' + v / 10);
        text[at + 1] = char16_t(u'0' + v % 10);
    };
    // Example: year 2024 gives two(0, 20) and two(2, 24), so the text starts "2024".
    two(0, year / 100);
    two(2, year % 100);
    text[4] = u'/';
    two(5, parts.tm_mon + 1);
    text[7] = u'/';
    two(8, parts.tm_mday);
    text[10] = u' ';
    two(11, parts.tm_hour);
    text[13] = u':';
    two(14, parts.tm_min);
    text[16] = u':';
    two(17, parts.tm_sec);
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

void readSizeAndDate(TFileListData &row)
{
    struct stat sb {};
    // A name that is not valid UTF-8 is not looked up, since its converted path may not match the
    // bytes on disk.
    if (row.nameUnreadable || ::stat(QFile::encodeName(row.fullPath()).constData(), &sb) != 0) {
        row.size = -1; // vanished, or a broken link
        row.data_mod.clear();
        return;
    }
    // Size is kept in thousands of bytes, truncated: a file of 2,500 bytes shows 2.
    row.size = qint64(sb.st_size) / 1000;
    row.data_mod = formatModified(sb.st_mtim.tv_sec);
}

namespace {

using Clock = std::chrono::steady_clock;

// One state for the whole scan: the batch buffer, the count delivered so far and the visited
// folders, shared by every recursive scanOne call.
struct ScanState {
    const std::atomic<bool> &abort;
    const std::function<void(RowBatch &&)> &deliver;
    int batchRows;
    Clock::duration batchTime;
    RowBatch pending;
    Clock::time_point lastDelivery = Clock::now();
    qsizetype delivered = 0;
    std::set<std::pair<dev_t, ino_t>> visited;

    void add(TFileListData &&row)
    {
        pending.push_back(std::move(row));
        // A batch goes out at batchRows rows or once batchTime has passed; the clock is read only
        // every 64 rows. With the defaults (2000 rows, 15 ms), a slow listing flushes at 64, 128
        // and so on once 15 ms have gone by.
        if (qsizetype(pending.size()) >= batchRows || ((pending.size() & 63) == 0 && Clock::now() - lastDelivery >= batchTime))
            flush();
    }
    void flush()
    {
        lastDelivery = Clock::now();
        if (pending.empty())
            return;
        delivered += qsizetype(pending.size());
        RowBatch out;
        // The swap leaves pending empty before the callback runs, so rows added later start a new
        // batch.
        out.swap(pending);
        deliver(std::move(out));
    }
};

// A listed extension, looked up from the raw bytes of a name: its text (shared by every
// row, so a row costs no copy of it) and the kind of file it makes.
struct ListedExtension {
    QByteArray key; // ".mp3;"
    QString ext;    // ".mp3"
    qint32 kind;
};

const std::vector<ListedExtension> &listedExtensions()
{
    // Built once on first use; initialization of a local static is thread-safe in C++.
    static const std::vector<ListedExtension> table = [] {
        std::vector<ListedExtension> t;
        for (const QString &e : kListedExtensions.split(u';', Qt::SkipEmptyParts))
            t.push_back({(e + u';').toLatin1(), e, kindOfExtension(e)});
        return t;
    }();
    return table;
}

// Every listed extension is plain ASCII of at most five characters, so most other files
// are passed over before their names are converted. Null when the name is not listed.
const ListedExtension *listedExtensionOf(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    if (!dot)
        return nullptr;
    const size_t len = std::strlen(dot);
    // len includes the dot, so this allows one to five characters after it.
    if (len < 2 || len > 6)
        return nullptr;
    char ext[8];
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(dot[i]);
        if (c >= 0x80)
            return nullptr;
        // Lower-cased so that "Song.MP3" matches the ".mp3;" key.
        ext[i] = char(std::tolower(c));
    }
    // The ';' ends the key so that, for example, ".mp" cannot match the start of ".mp3;".
    ext[len] = ';';
    const QByteArrayView key(ext, qsizetype(len + 1));
    for (const ListedExtension &l : listedExtensions())
        if (l.key == key)
            return &l;
    return nullptr;
}

bool isDirectory(int dirFd, const dirent *e)
{
    if (e->d_type == DT_DIR)
        return true;
    // A link or an unknown type is resolved with fstatat, which follows links, so a link to a
    // folder counts as a folder.
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
        return false;
    struct stat sb {};
    return ::fstatat(dirFd, e->d_name, &sb, 0) == 0 && S_ISDIR(sb.st_mode);
}

// The same ".." row scanOne makes while listing; it is used when the asked folder could not be
// read.
TFileListData parentRow(const QString &dir)
{
    TFileListData row;
    row.tipo = 0;
    row.nome_sempath = QStringLiteral("..");
    row.dir = dir;
    row.imgidx = kKindParent;
    row.data_mod = QStringLiteral(" ");
    return row;
}

// Lists one folder; 0, or the errno that kept the folder from being read.
int scanOne(const QByteArray &path, const QString &mask, bool recursive, ScanState &st)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    // A folder reached again, for instance through a symbolic-link loop, returns 0 with nothing
    // listed.
    if (!st.visited.insert({self.st_dev, self.st_ino}).second) {
        ::close(fd);
        return 0;
    }
    // On success the DIR owns fd and closedir closes it; on failure fd is still ours to close.
    DIR *d = ::fdopendir(fd);
    if (!d) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    const QString dir = QString::fromUtf8(path);
    const bool dirUnreadable = !isValidUtf8(path);
    const auto unreadable = [dirUnreadable](const char *name) {
        return dirUnreadable || !isValidUtf8(QByteArray::fromRawData(name, qsizetype(std::strlen(name))));
    };
    const bool atRoot = path == "/";
    const bool filtering = mask != QLatin1String("*.*");
    std::vector<QByteArray> subfolders;

    // Only the end of the listing tells a folder that cannot be read from an empty one.
    int readError = 0;
    for (;;) {
        // readdir returns null both at the end and on error, so errno is cleared first to tell
        // them apart.
        errno = 0;
        const dirent *e = ::readdir(d);
        if (!e) {
            readError = errno;
            break;
        }
        const char *n = e->d_name;
        const bool dot = n[0] == '.' && n[1] == '\0';
        const bool dotdot = n[0] == '.' && n[1] == '.' && n[2] == '\0';
        if (dot)
            continue;
        if (n[0] == '.' && !dotdot)
            continue; // hidden
        if (isDirectory(dirfd(d), e)) {
            if (recursive) {
                // In recursive mode folders are not rows. Their names are kept and scanned after
                // closedir, so only one directory stays open at a time.
                if (!dotdot)
                    subfolders.emplace_back(n);
            } else if (!(dotdot && atRoot)) {
                TFileListData row;
                row.tipo = 0;
                row.nome_sempath = QString::fromUtf8(n);
                row.dir = dir;
                row.imgidx = dotdot ? kKindParent : kKindFolder;
                row.nameUnreadable = !dotdot && unreadable(n);
                row.data_mod = dotdot ? QStringLiteral(" ") : QStringLiteral("dir");
                st.add(std::move(row));
            }
        } else if (!dotdot) {
            const ListedExtension *listed = listedExtensionOf(n);
            if (!listed) {
                // Unlisted files are skipped before any name conversion, but abort is still
                // polled, so a folder full of them stops promptly.
                if (st.abort.load(std::memory_order_relaxed))
                    break;
                continue;
            }
            QString name = QString::fromUtf8(n);
            if (filtering && !passesFilter(name, mask))
                continue;
            TFileListData row;
            row.tipo = 1;
            row.nome_sempath = std::move(name);
            row.imgidx = listed->kind;
            row.ext = listed->ext;
            row.size = kSizeUnread;
            row.dir = dir;
            row.nameUnreadable = unreadable(n);
            st.add(std::move(row));
        }
        if (st.abort.load(std::memory_order_relaxed))
            break;
    }
    ::closedir(d);

    for (const QByteArray &sub : subfolders) {
        if (st.abort.load(std::memory_order_relaxed))
            return readError;
        // Errors in sub-folders are ignored; only this folder's read error is returned.
        scanOne(path + sub + '/', mask, recursive, st);
    }
    return readError;
}

} // namespace

qsizetype scan_folder(const ScanRequest &req, const std::atomic<bool> &abort,
                      const std::function<void(RowBatch &&)> &deliver, QString *problem, int batchRows, int batchMs)
{
    ScanState st{abort, deliver, batchRows, std::chrono::milliseconds(batchMs), {}, Clock::now(), 0, {}};
    QByteArray path = req.folder.toUtf8();
    // The closing '/' lets child paths and each row's dir be built by plain concatenation.
    if (!path.endsWith('/'))
        path += '/';
    const int err = scanOne(path, req.mask, req.recursive, st);
    // A folder that could not be opened at all has listed nothing, not even its "..".
    if (err != 0 && st.delivered == 0 && st.pending.empty() && !req.recursive && path != "/")
        st.add(parentRow(QString::fromUtf8(path)));
    if (problem)
        *problem = err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : QString();
    // The last partial batch is handed over here, so the returned count includes every row.
    st.flush();
    return st.delivered;
}

} // namespace qv
