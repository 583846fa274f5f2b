#pragma once
// A profile file ("INI") with the semantics the settings and language files rely on:
// - section and key names match without regard to case;
// - a key given twice (or a section given twice) yields its first occurrence;
// - a missing key yields the caller's default, "key=" yields an empty text;
// - every call opens, reads or writes, and closes the file: there is no cached copy;
// - a write changes one line and keeps every other line as it was; it goes through a
//   temporary file renamed over the old one, so a crash never leaves a half-written file.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace qv {

class IniFile {
public:
    explicit IniFile(QString path);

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

    QString errorString() const { return error_; }

private:
    QStringList readLines() const;
    bool writeLines(const QStringList &lines);

    QString path_;
    QString error_;
};

} // namespace qv
