#include "file_replace.h"
#include "file_read.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

ssize_t FileCalls::write(int fd, const void *data, size_t size) const
{
    return ::write(fd, data, size);
}

int FileCalls::fsync(int fd) const
{
    return ::fsync(fd);
}

int FileCalls::close(int fd) const
{
    return ::close(fd);
}

int FileCalls::rename(const char *from, const char *to) const
{
    return ::rename(from, to);
}

const FileCalls &FileCalls::system()
{
    static const FileCalls calls;
    return calls;
}

namespace {

QString notSaved(const QString &path, const QString &why)
{
    return QStringLiteral("The file %1 could not be saved: %2. What it held before is kept.").arg(path, why);
}

const QString kNotRegular = QStringLiteral("it is not a regular file (a folder, a device or a pipe)");

struct Target {
    QByteArray path;   // where the bytes go: the path itself or the file a link there points to
    bool exists = false;
    struct stat old = {};
};

// False with `why` when the path may not be replaced.
bool resolveTarget(const QString &path, Target *t, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat ls = {};
    if (::lstat(name.constData(), &ls) != 0) {
        if (errno != ENOENT) {
            *why = systemError(errno);
            return false;
        }
        t->path = name;
        t->exists = false;
        return true;
    }
    if (S_ISLNK(ls.st_mode)) {
        // Replace the file the link points to, so the link keeps its meaning.
        char *real = ::realpath(name.constData(), nullptr);
        if (!real || ::stat(real, &t->old) != 0) {
            std::free(real);
            *why = kNotRegular;
            return false;
        }
        t->path = real;
        std::free(real);
    } else {
        t->path = name;
        t->old = ls;
    }
    t->exists = true;
    if (!S_ISREG(t->old.st_mode)) {
        *why = kNotRegular;
        return false;
    }
    return true;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

// A new, empty file beside `target` that nobody else uses; -1 with errno set on failure.
int createTemporary(const QByteArray &target, QByteArray *tempPath)
{
    const QByteArray folder = folderOf(target);
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tempPath = folder + "/." + base + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        // Mode 0666 under the umask, like any new file of the user's.
        const int fd = ::open(tempPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool isTemporaryOf(const QByteArray &name, const QByteArray &base)
{
    // "." base "." up to 13 base-36 digits ".tmp", as createTemporary names them.
    const QByteArray prefix = '.' + base + '.';
    if (!name.startsWith(prefix) || !name.endsWith(".tmp"))
        return false;
    const QByteArrayView digits = QByteArrayView(name).sliced(prefix.size(), name.size() - prefix.size() - 4);
    return !digits.isEmpty() && digits.size() <= 13 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Removes the temporaries of earlier saves of `target` that a killed program left behind;
// each kill during a save would otherwise leave one more hidden file in the folder. A
// temporary still being written is locked by its writer (replaceFile), and one made a
// moment ago may not be locked yet: both are left alone.
void removeStaleTemporaries(const QByteArray &target)
{
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    DIR *d = ::opendir(folderOf(target).constData());
    if (!d)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent *e = ::readdir(d)) {
        if (!isTemporaryOf(QByteArray(e->d_name), base))
            continue;
        const int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st = {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kFreshTemporarySeconds &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(d), e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

bool writeAll(const FileCalls &calls, int fd, const QByteArray &bytes, int *err)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const size_t chunk = static_cast<size_t>(std::min<qsizetype>(left, qsizetype(1) << 20));
        const ssize_t n = calls.write(fd, p, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing and names no error is a full disk in practice.
            *err = n == 0 ? ENOSPC : errno;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

ReplaceResult replaceFile(const QString &path, const QByteArray &bytes, const FileCalls &calls)
{
    Target target;
    QString why;
    if (!resolveTarget(path, &target, &why))
        return {false, notSaved(path, why)};

    removeStaleTemporaries(target.path);
    QByteArray temp;
    int fd = createTemporary(target.path, &temp);
    if (fd < 0)
        return {false, notSaved(path, systemError(errno))};
    // Held until the temporary is renamed or removed, so that another save's clean-up
    // (removeStaleTemporaries) leaves it alone; a descriptor of its own, because the
    // written one is closed before the rename.
    const int lockFd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
    if (lockFd >= 0)
        ::flock(lockFd, LOCK_EX);
    struct Unlock {
        int fd;
        ~Unlock()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } unlock{lockFd};

    int err = 0;
    auto fail = [&](int e) {
        if (fd >= 0)
            calls.close(fd);
        ::unlink(temp.constData());
        return ReplaceResult{false, notSaved(path, systemError(e))};
    };

    if (target.exists) {
        // The new file keeps the old one's permissions and, where allowed, its owner. Neither
        // is a reason to refuse the save: not being root, or a stick formatted FAT, refuses them.
        [[maybe_unused]] const int modeKept = ::fchmod(fd, target.old.st_mode & 07777);
        [[maybe_unused]] const int ownerKept = ::fchown(fd, target.old.st_uid, target.old.st_gid);
    }
    if (!writeAll(calls, fd, bytes, &err))
        return fail(err);
    if (calls.fsync(fd) != 0)
        return fail(errno);
    const int closed = calls.close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (calls.rename(temp.constData(), target.path.constData()) != 0)
        return fail(errno);

    // The rename is only durable once the folder is on disk too.
    const int dir = ::open(folderOf(target.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const bool synced = calls.fsync(dir) == 0 || errno == EINVAL;
        err = errno;
        ::close(dir);
        if (!synced)
            return {false, QStringLiteral("The file %1 was written, but the system could not confirm that it is "
                                          "on disk: %2.")
                               .arg(path, systemError(err))};
    }
    return {true, {}};
}

} // namespace qv
