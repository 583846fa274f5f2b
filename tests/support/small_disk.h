#pragma once
// A small real file system for full-disk tests: a tmpfs mounted on a fresh folder for the
// test's lifetime. Mounting needs root; elsewhere `mounted()` is false and the test skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qv::test {

class SmallDisk {
public:
    // `kib` is the size of the file system; tmpfs rounds it to whole 4 KiB pages.
    explicit SmallDisk(int kib = 64)
    {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("mounting a small file system needs root");
            return;
        }
        mountPoint_ = holder_.path() + QStringLiteral("/disk");
        QDir().mkpath(mountPoint_);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(mountPoint_).constData(), "tmpfs", 0, options.constData()) != 0) {
            why_ = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString path() const { return mountPoint_; }
    QString filePath(const QString &name) const { return mountPoint_ + u'/' + name; }

    // Fills the disk with a filler file until the kernel refuses more, then gives back
    // `leaveBytes` (rounded up to whole pages by the file system). False when it could not.
    bool fill(qint64 leaveBytes = 0)
    {
        const QByteArray name = QFile::encodeName(filePath(QStringLiteral(".filler")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'F');
        qint64 size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(block.size()));
            if (n <= 0)
                break;
            size += n;
        }
        const bool full = errno == ENOSPC;
        const bool ok = full && ::ftruncate(fd, std::max<qint64>(0, size - leaveBytes)) == 0;
        ::close(fd);
        return ok;
    }
    void unfill() { ::unlink(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData()); }

    // Names in the folder other than the filler: temporaries left behind show up here.
    QStringList entries() const
    {
        QStringList names = QDir(mountPoint_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                        QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    QTemporaryDir holder_;
    QString mountPoint_;
    QString why_;
    bool mounted_ = false;
};

} // namespace qv::test
