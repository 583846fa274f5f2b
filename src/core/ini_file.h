#pragma once
// A profile file ("INI") with the semantics the settings and language files rely on:
// - section and key names match without regard to case;
// - a key given twice (or a section given twice) yields its first occurrence;
// - a missing key yields the caller's default, "key=" yields an empty text;
// - every call opens, reads or writes, and closes the file: there is no cached copy;
// - a write changes one line and keeps every other line as it was; the file is replaced
//   whole (core/file_replace.h), so afterwards it is the old file or the new one;
// - several changes that belong together (the settings saved at exit) go through edit(),
//   one read and one replacement, so no file ever holds half of one save;
// - only a regular file of at most kMaxBytes is read (core/file_read.h); a file that
//   exists but cannot be read is never overwritten.
#include "core/file_replace.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace qv {

class IniFile {
public:
    // Far above any settings or language file; keeps a wrong path from filling memory.
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

    // Changes made in memory by edit(), written together.
    class Edit {
    public:
        void writeString(const QString &section, const QString &key, const QString &value);
        void writeInteger(const QString &section, const QString &key, int value);
        void deleteKey(const QString &section, const QString &key);

    private:
        friend class IniFile;
        explicit Edit(QStringList lines) : lines_(std::move(lines)) {}
        QStringList lines_;
    };

    explicit IniFile(QString path, const FileCalls &calls = FileCalls::system());

    const QString &path() const { return path_; }

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // The platform's integer read: a value that is not a decimal integer gives the default.
    int readInteger(const QString &section, const QString &key, int def) const;
    bool hasKey(const QString &section, const QString &key) const;
    // All key=value lines of a section in file order (first section of that name only).
    std::vector<std::pair<QString, QString>> readSection(const QString &section) const;

    // False (with errorString()) when the file could not be written; the old file is then untouched.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool deleteKey(const QString &section, const QString &key);
    // Reads the file once, lets `change` make its changes and replaces the file once.
    bool edit(const std::function<void(Edit &)> &change);

    QString errorString() const { return error_; }

    // True when non-empty file content is plainly no INI text: it holds NUL characters
    // (a binary file, or blocks zeroed by a crash), or not one of its lines is a section
    // or key line free of control characters. A file with a single good line passes.
    static bool looksGarbled(const QByteArray &bytes);

private:
    // False (with a reason) when the file exists but cannot be read; a missing file is empty.
    bool readLines(QStringList *lines, QString *why) const;
    QStringList readLines() const;

    QString path_;
    const FileCalls *calls_;
    QString error_;
};

} // namespace qv
