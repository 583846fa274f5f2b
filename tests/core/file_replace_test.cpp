#include "core/file_replace.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <iostream>
#include <vector>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qv::test::put;
using qv::test::readAll;

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// System calls that fail at one chosen point, the way a full or failing disk does.
class FailingCalls final : public qv::FileCalls {
public:
    enum Point { ShortThenFull, FullAtOnce, WriteTakesNothing, WriteIoError, Fsync, Close, Rename };
    explicit FailingCalls(Point p) : point_(p) {}

    ssize_t write(int fd, const void *data, size_t size) const override
    {
        switch (point_) {
        case ShortThenFull:
            // The first call takes part of the data, the next finds the disk full.
            if (!wroteOnce_) {
                wroteOnce_ = true;
                return qv::FileCalls::write(fd, data, size / 2);
            }
            errno = ENOSPC;
            return -1;
        case FullAtOnce:
            errno = ENOSPC;
            return -1;
        case WriteTakesNothing:
            return 0;
        case WriteIoError:
            errno = EIO;
            return -1;
        default:
            return qv::FileCalls::write(fd, data, size);
        }
    }
    int fsync(int fd) const override
    {
        if (point_ == Fsync) {
            errno = EIO;
            return -1;
        }
        return qv::FileCalls::fsync(fd);
    }
    int close(int fd) const override
    {
        const int r = qv::FileCalls::close(fd);
        if (point_ == Close) {
            errno = EIO; // as a network file system reports a failed write-back
            return -1;
        }
        return r;
    }
    int rename(const char *from, const char *to) const override
    {
        if (point_ == Rename) {
            errno = EXDEV;
            return -1;
        }
        return qv::FileCalls::rename(from, to);
    }

private:
    Point point_;
    mutable bool wroteOnce_ = false;
};

TEST(FileReplace, EveryFailureKeepsTheOldFileRemovesTheTemporaryAndSaysWhich)
{
    const struct {
        const char *what;
        FailingCalls::Point point;
    } cases[] = {
        {"short write, then full", FailingCalls::ShortThenFull},
        {"full at the first write", FailingCalls::FullAtOnce},
        {"write takes nothing", FailingCalls::WriteTakesNothing},
        {"write i/o error", FailingCalls::WriteIoError},
        {"fsync fails", FailingCalls::Fsync},
        {"close fails", FailingCalls::Close},
        {"rename fails", FailingCalls::Rename},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("page.rot");
        put(path, "old content\r\n");
        const FailingCalls calls(c.point);
        const qv::ReplaceResult r = qv::replaceFile(path, QByteArray(10000, 'n'), calls);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.contains(path) && r.error.contains("could not be saved")) << r.error.toStdString();
        EXPECT_EQ(readAll(path), "old content\r\n") << c.what;
        EXPECT_EQ(entries(dir.path()), QStringList{"page.rot"}) << c.what;
    }
}

TEST(FileReplace, ReplacesWholeKeepsPermissionsAndFollowsLinks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("quelvora.ini");
    put(path, QByteArray(50000, 'o'));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(qv::replaceFile(path, "short\r\n").ok);
    EXPECT_EQ(readAll(path), "short\r\n");
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A link to a script stays a link; the file it points to gets the content.
    const QString link = dir.filePath("today.rot");
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(qv::replaceFile(link, "through the link\r\n").ok);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(path), "through the link\r\n");

    // A new file in an existing folder; a missing folder is an error that names the file.
    ASSERT_TRUE(qv::replaceFile(dir.filePath("new.rot"), "n").ok);
    const qv::ReplaceResult missing = qv::replaceFile(dir.filePath("nowhere/new.rot"), "n");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains(dir.filePath("nowhere/new.rot")));
    EXPECT_EQ(entries(dir.path()), (QStringList{"new.rot", "quelvora.ini", "today.rot"}));
}

TEST(FileReplace, AnythingButARegularFileIsRefusedAndLeftAlone)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.rot");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.rot");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString toFifo = dir.filePath("link-to-pipe.rot");
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QString dangling = dir.filePath("dangling.rot");
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dangling));
    // A character device like /dev/null, made here so that a fault can never touch the real one.
    const QString device = dir.filePath("device.rot");
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    QStringList targets{fifo, folder, toFifo, dangling};
    if (haveDevice)
        targets << device;
    else
        std::cout << "no device node could be made here; that case is not run\n";
    for (const QString &target : targets) {
        const qv::ReplaceResult r = qv::replaceFile(target, "x");
        EXPECT_FALSE(r.ok) << target.toStdString();
        EXPECT_TRUE(r.error.contains(target) && r.error.contains("not a regular file")) << r.error.toStdString();
    }
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (haveDevice) {
        ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(entries(dir.path()).size(), haveDevice ? 5 : 4) << "no temporary left behind";
}

} // namespace

namespace {

// Sets a file's modification time `seconds` into the past.
void age(const QString &path, int seconds)
{
    const struct timespec t[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), t, 0), 0);
}

} // namespace

// A kill during a save leaves its temporary behind; the next save of that file clears
// such leftovers, and only those: a save still writing its own (another instance, a slow
// disk) holds a lock, and other files of the folder are not ours to touch.
TEST(FileReplace, ASaveRemovesTheTemporariesThatKilledSavesOfTheSameFileLeft)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("page.rot");
    put(path, "old");
    const struct {
        const char *name;
        int ageSeconds;
        bool locked;
        bool removed;
    } cases[] = {
        {".page.rot.k3x9q2.tmp", 600, false, true},          // a killed save
        {".page.rot.0.tmp", 3, false, true},
        {".page.rot.abc.tmp", 600, true, false},             // being written by another save
        {".page.rot.abc1.tmp", 0, false, false},             // just made, maybe not locked yet
        {".other.rot.k3x9q2.tmp", 600, false, false},         // another file's
        {".page.rot.K3X9Q2.tmp", 600, false, false},          // not a name we make
        {".page.rot.k3x9q2.tmp.bak", 600, false, false},
        {"page.rot.k3x9q2.tmp", 600, false, false},
        {".page.rot..tmp", 600, false, false},
    };
    std::vector<int> locks;
    for (const auto &c : cases) {
        const QString p = dir.filePath(c.name);
        put(p, "left behind");
        age(p, c.ageSeconds);
        if (c.locked) {
            const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            locks.push_back(fd);
        }
    }
    ASSERT_TRUE(qv::replaceFile(path, "new").ok);
    EXPECT_EQ(readAll(path), "new");
    for (const auto &c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(c.name)), !c.removed) << c.name;
    for (int fd : locks)
        ::close(fd);
}
