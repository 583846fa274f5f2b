/*
 * Reads and edits INI text as a plain list of lines, with no parsed model kept between calls.
 * Every public call reads the whole file afresh, strips line ends, finds the first section header
 * whose name matches without regard to case, and then the first key line inside that section.
 * Writes go through edit(): it hands a copy of the lines to an Edit, compares the result with what
 * was read, and only when they differ joins the lines with CRLF and replaces the file in one step.
 * A file that exists but cannot be read stops every write.
 */
#include "ini_file.h"

#include "file_read.h"
#include "text_decode.h"

#include <algorithm>

namespace qv {

namespace {

// Section name of a "[name]" line, or a null string for any other line.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']'))
        return t.mid(1, t.size() - 2).trimmed();
    // A null string, not an empty one, means "not a header"; callers test isNull(), so a header
    // whose name trims to nothing is still a header.
    return {};
}

struct KeyLine {
    bool isKey = false;
    QString key;
    QString value;
};

KeyLine parseKey(const QString &line)
{
    // No '=' gives -1 and a leading '=' gives 0, so "=x" is not a key line; neither is a line
    // without '='.
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
        return {};
    KeyLine k;
    k.key = line.left(eq).trimmed();
    // A key starting with ';' is a comment line such as ";a=b", even when indented, because the
    // key is trimmed first.
    if (k.key.isEmpty() || k.key.startsWith(u';'))
        return {};
    k.isKey = true;
    // The value is trimmed before the quotes are stripped, so `k = "a b" ` gives a b, while a lone
    // `"` is kept because it is shorter than two characters.
    k.value = line.mid(eq + 1).trimmed();
    // The profile API strips one pair of surrounding quotes.
    if (k.value.size() >= 2
        && ((k.value.startsWith(u'"') && k.value.endsWith(u'"'))
            || (k.value.startsWith(u'\'') && k.value.endsWith(u'\''))))
        k.value = k.value.mid(1, k.value.size() - 2);
    return k;
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [first, end) of the lines belonging to the first section named `section`,
// first = index of the header line; {-1,-1} when absent.
std::pair<qsizetype, qsizetype> sectionRange(const QStringList &lines, const QString &section)
{
    // Only the first header of that name counts. Its range runs up to the next header of any name,
    // so blank and comment lines belong to it: ["[A]","x=1","","[B]"] gives {0,3} for A.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString s = sectionOf(lines[i]);
        if (!s.isNull() && same(s, section)) {
            qsizetype end = i + 1;
            while (end < lines.size() && sectionOf(lines[end]).isNull())
                ++end;
            return {i, end};
        }
    }
    return {-1, -1};
}

qsizetype findKey(const QStringList &lines, std::pair<qsizetype, qsizetype> range, const QString &key)
{
    if (range.first < 0)
        return -1;
    // Starts after the header line and returns the first match, which is why a key given twice
    // resolves to its first occurrence.
    for (qsizetype i = range.first + 1; i < range.second; ++i) {
        const KeyLine k = parseKey(lines[i]);
        if (k.isKey && same(k.key, key))
            return i;
    }
    return -1;
}

} // namespace

bool IniFile::looksGarbled(const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    // Empty or whitespace-only content is not garbled; it is simply an empty file.
    if (text.trimmed().isEmpty())
        return false;
    if (text.contains(QChar(0)))
        return true;
    // Tab is allowed and DEL (0x7F) is not; any other character below 0x20 marks the line as bad.
    auto hasControl = [](const QString &line) {
        return std::any_of(line.begin(), line.end(),
                           [](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; });
    };
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A single clean header or key line is enough to pass, so binary bytes that still hold one
        // "a=b" line are accepted.
        if (!hasControl(line) && (!sectionOf(line).isNull() || parseKey(line).isKey))
            return false;
    }
    // No clean section or key line anywhere, as in prose without '=' or brackets, counts as
    // garbled.
    return true;
}

// The FileCalls is held by address, so it must outlive this IniFile.
IniFile::IniFile(QString path, const FileCalls &calls) : path_(std::move(path)), calls_(&calls) {}

bool IniFile::readLines(QStringList *lines, QString *why) const
{
    // Cleared first, so every failure path returns an empty list.
    lines->clear();
    const FileReadResult r = readRegularFile(path_, kMaxBytes);
    switch (r.status) {
    case FileReadResult::Ok:
        break;
    case FileReadResult::Missing:
        // A missing file reads as empty and succeeds, so the first write creates it.
        return true;
    case FileReadResult::NotRegular:
        *why = QStringLiteral("it is not a regular file");
        return false;
    case FileReadResult::TooLarge:
        *why = QStringLiteral("it is larger than %1 bytes").arg(kMaxBytes);
        return false;
    case FileReadResult::Failed:
        *why = r.error;
        return false;
    }
    *lines = decodeText(r.bytes).split(u'\n');
    // Splitting on '\n' and then chopping one '\r' accepts both LF and CRLF files.
    for (QString &l : *lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    // A final line end leaves an empty last element, as in "a=1\r\n" giving ["a=1",""]. Dropping
    // it keeps each rewrite from adding a blank line.
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

// The reason is thrown away: for readers an unreadable file behaves like an empty one, so they get
// their defaults.
QStringList IniFile::readLines() const
{
    QStringList lines;
    QString why;
    readLines(&lines, &why);
    return lines;
}

bool IniFile::edit(const std::function<void(Edit &)> &change)
{
    QStringList lines;
    QString why;
    if (!readLines(&lines, &why)) {
        // Writing now would replace whatever the file holds by our few keys.
        error_ = QStringLiteral("The file %1 could not be read (%2), so it was not changed.").arg(path_, why);
        return false;
    }
    // Edit takes its own copy, so `lines` still holds what was read for the comparison below.
    Edit e(lines);
    change(e);
    if (e.lines_ == lines) {
        // Nothing changed: the file is not touched.
        error_.clear();
        return true;
    }
    // Every line is written as UTF-8 and ends with CRLF, whatever the original encoding or line
    // ends were.
    QByteArray out;
    for (const QString &l : e.lines_) {
        out += l.toUtf8();
        out += "\r\n";
    }
    const ReplaceResult r = replaceFile(path_, out, *calls_);
    // A successful replacement leaves error_ empty.
    error_ = r.error;
    return r.ok;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const QStringList lines = readLines();
    const qsizetype i = findKey(lines, sectionRange(lines, section), key);
    if (i < 0)
        return def;
    return parseKey(lines[i]).value;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const QStringList lines = readLines();
    return findKey(lines, sectionRange(lines, section), key) >= 0;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    // A missing key and "key=" both give an empty text, which fails toInt, so both yield `def`.
    // "12abc" yields `def` too.
    const QString v = readString(section, key, QString());
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    return ok ? n : def;
}

std::vector<std::pair<QString, QString>> IniFile::readSection(const QString &section) const
{
    std::vector<std::pair<QString, QString>> out;
    const QStringList lines = readLines();
    const auto range = sectionRange(lines, section);
    if (range.first < 0)
        return out;
    // This repeats the key test of parseKey but keeps the value raw: it is not trimmed and not
    // unquoted, and keys given twice all appear.
    for (qsizetype i = range.first + 1; i < range.second; ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = lines[i].left(eq).trimmed();
        if (key.isEmpty() || key.startsWith(u';'))
            continue;
        out.emplace_back(key, lines[i].mid(eq + 1));
    }
    return out;
}

void IniFile::Edit::writeString(const QString &section, const QString &key, const QString &value)
{
    QStringList &lines = lines_;
    const auto range = sectionRange(lines, section);
    // A missing section is appended at the end. It is preceded by a blank line unless the file is
    // empty or already ends with a blank line.
    if (range.first < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + section + u']');
        lines.append(key + u'=' + value);
        return;
    }
    const qsizetype i = findKey(lines, range, key);
    if (i >= 0) {
        // Keep the spelling the file already uses for the key.
        lines[i] = parseKey(lines[i]).key + u'=' + value;
        return;
    }
    // Insert after the section's last non-blank line, so a blank separator stays below it.
    qsizetype at = range.second;
    // Example: for "[A]","x=1","","[B]" the range is {0,3}. `at` steps back over the blank line to
    // 2, so "y=2" lands right after "x=1". The loop never goes above the header.
    while (at > range.first + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, key + u'=' + value);
}

void IniFile::Edit::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::Edit::deleteKey(const QString &section, const QString &key)
{
    const qsizetype i = findKey(lines_, sectionRange(lines_, section), key);
    // Only the first match is removed, so a later duplicate of the key then becomes the one that
    // is read.
    if (i >= 0)
        lines_.removeAt(i);
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Each single write is its own read and replacement; several keys that belong together go
    // through edit().
    return edit([&](Edit &e) { e.writeString(section, key, value); });
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    return edit([&](Edit &e) { e.deleteKey(section, key); });
}

} // namespace qv
