#pragma once
// Replacing a file's whole content (scripts, jingle sets, the settings file, exports) so
// that afterwards the file is either the old one or the complete new one, whatever
// happens on the way: a full disk, an I/O error, the program killed, the power lost.
//
// The bytes go into a temporary file in the same folder; every write, the fsync and the
// close are checked; only then is the temporary renamed over the old file, and the
// folder is synced so the rename itself survives a power loss. QSaveFile is not used:
// on Qt 6.4 its commit() can report success after its own final flush failed, which
// left empty or cut files behind on a full disk.
//
// Only a regular file (or a symbolic link to one, which keeps pointing at the new
// content) is ever replaced: a device, a FIFO or a folder at the path is refused.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace qv {

// The system calls a replacement goes through; tests derive from it to make one fail.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual ssize_t write(int fd, const void *data, size_t size) const;
    virtual int fsync(int fd) const;
    virtual int close(int fd) const;
    virtual int rename(const char *from, const char *to) const;

    static const FileCalls &system();
};

struct ReplaceResult {
    bool ok = false;
    QString error; // for the operator, naming the file; empty when ok
};

// Before it writes, the temporaries an earlier save of the same file left behind when the
// program was killed (".name.<digits>.tmp") are removed, unless they are younger than
// kFreshTemporarySeconds or still locked by the save writing them.
inline constexpr int kFreshTemporarySeconds = 2;

ReplaceResult replaceFile(const QString &path, const QByteArray &bytes,
                          const FileCalls &calls = FileCalls::system());

} // namespace qv
