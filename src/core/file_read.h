#pragma once
// Reading a whole small file (scripts, jingle sets, the settings and language files)
// without ever hanging on what a path may name: a FIFO would block the open, a device
// such as /dev/zero never ends, a folder has no content. Only regular files are read,
// the open never blocks, and a file above the caller's cap is not read at all.
#include <QByteArray>
#include <QString>

namespace qv {

struct FileReadResult {
    enum Status {
        Ok,
        Missing,    // nothing at the path
        NotRegular, // a folder, device, FIFO or socket (or a link to one)
        TooLarge,   // above the cap
        Failed,     // the system refused: permissions, I/O error
    };
    Status status = Failed;
    QByteArray bytes; // the content when Ok
    QString error;    // the system's text when Failed
    // NotRegular: what the path named (the S_IFMT bits of its mode), so a message can say
    // "a folder" rather than leave the operator to guess.
    unsigned fileType = 0;
};

// "a folder", "a device", "a pipe (FIFO)", "a socket" for a NotRegular result's fileType.
QString fileTypeText(unsigned fileType);

FileReadResult readRegularFile(const QString &path, qint64 maxBytes);

// The same, but a file above the cap gives its last `maxBytes` (status Ok) instead of
// nothing; `fileBytes` receives the whole file's size.
FileReadResult readRegularFileTail(const QString &path, qint64 maxBytes, qint64 *fileBytes);

// The system's text for an errno value, for messages that name a file.
QString systemError(int err);

} // namespace qv
