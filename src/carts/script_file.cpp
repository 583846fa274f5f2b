/*
 * Reads and writes the script text format of one page table. Bytes are decoded and split into
 * lines, and the first line's sizes decide whether the file is a script at all. Each later line is
 * taken as a width line or a cell line and counted as readable or not, and those counts decide
 * looksDamaged. Writing renders the table in the same format and replaces the file through
 * replaceFile. Either way the result carries a stamp of exactly the bytes read or written.
 */
#include "carts/script_file.h"

#include "carts/changed_on_disk.h"
#include "core/file_read.h"
#include "core/file_replace.h"
#include "core/text_decode.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace qv {

namespace {

constexpr QChar kCr = u'\r';
constexpr QChar kLf = u'\n';
constexpr QChar kCrStandIn = QChar(9);
constexpr QChar kLfStandIn = QChar(8);
constexpr QChar kNulStandIn = QChar(1);

// A text that is not a number counts as 0, as the older program read it.
int numberOrZero(QStringView text)
{
    // E.g. " 12 " gives 12, while "12a" or an empty text gives 0.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // CR, LF and CR LF each end one line.
        if (c != kCr && c != kLf)
            continue;
        lines << text.mid(start, i - start);
        // A CR directly followed by LF is one break, so "a\r\n\r\nb" gives "a", "", "b".
        if (c == kCr && i + 1 < n && text.at(i + 1) == kLf)
            ++i;
        start = i + 1;
    }
    // A final break adds no empty last line.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString decodeCell(QString text)
{
    if (!text.contains(kLfStandIn))
        return text;
    text.replace(kCrStandIn, kCr).replace(kLfStandIn, kLf).replace(kNulStandIn, QChar(0));
    const qsizetype cr = text.indexOf(kCr);
    const qsizetype lf = text.indexOf(kLf);
    // The earliest CR or LF ends the cell, so only the first line of a multi-line text is kept.
    qsizetype cut = cr < 0 ? lf : (lf < 0 ? cr : std::min(cr, lf));
    return cut < 0 ? text : text.left(cut);
}

// The older writer escaped only texts holding a CR; a lone LF then split the
// cell across two lines and the second could be read as another cell. Any
// line break is escaped here; readers of both kinds decode it the same way.
QString encodeCell(QString text)
{
    // A text without line breaks is written as it is.
    if (!text.contains(kCr) && !text.contains(kLf))
        return text;
    text.replace(kCr, kCrStandIn).replace(kLf, kLfStandIn).replace(QChar(0), kNulStandIn);
    return text;
}

} // namespace

QString corruptScriptMessage(const QString &fileName)
{
    return QStringLiteral("File contains no data or corrupt file ") + fileName;
}

QString notAScriptMessage(const QString &path, const QString &what)
{
    return QStringLiteral("Cannot open file \"%1\": it is %2, not a script file.").arg(path, what);
}

QString damagedScriptMessage(const QString &fileName)
{
    return QStringLiteral("The script file %1 looks damaged: most of what it declares is missing or cannot be "
                          "read. The page shows what could be read.")
        .arg(fileName);
}

ScriptResult parseScript(const QByteArray &bytes, PageTable &table, const QString &fileName)
{
    const QStringList lines = splitLines(decodeText(bytes));

    // An empty first line (or an empty file) declares nothing: the older
    // loader went on with whatever size the table had and reported success
    // for a file that holds no page at all.
    const QString first = lines.isEmpty() ? QString() : lines.first();
    const qsizetype comma = first.indexOf(QLatin1Char(','));
    // "9,26" gives 9 columns and 26 rows; a first line with no comma gives 0 rows and so the
    // corrupt message.
    const int cols = comma < 0 ? numberOrZero(first) : numberOrZero(QStringView(first).left(comma));
    const int rows = comma < 0 ? 0 : numberOrZero(QStringView(first).mid(comma + 1));
    // Refused before the table is touched, so a failed parse leaves the caller's table as it was.
    if (cols <= 0 || rows <= 0 || cols > PageTable::kMaxCols || rows > PageTable::kMaxRows)
        return {false, corruptScriptMessage(fileName)};

    PageTable loaded(cols, rows);
    // A repeated width line for one column counts once here, but each one counts as readable.
    std::vector<bool> widthSeen(static_cast<size_t>(cols), false);
    int readable = 0, unreadable = 0, cells = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("cw"))) {
            const qsizetype c = line.indexOf(QLatin1Char(','));
            bool idxOk = false, widthOk = false;
            // The index is read from position 3, after "cw ", up to the first comma; without a
            // comma there the line is unreadable.
            const int index = c < 3 ? -1 : QStringView(line).mid(3, c - 3).trimmed().toInt(&idxOk);
            const int width = c < 3 ? 0 : QStringView(line).mid(c + 1).trimmed().toInt(&widthOk);
            if (idxOk && widthOk && index >= 0 && index < cols) {
                loaded.setColWidth(index, width);
                widthSeen[static_cast<size_t>(index)] = true;
                ++readable;
            } else {
                ++unreadable;
            }
            continue;
        }
        const qsizetype c1 = line.indexOf(QLatin1Char(','));
        const qsizetype c2 = c1 < 0 ? -1 : line.indexOf(QLatin1Char(','), c1 + 1);
        // Only the first two commas split a cell line, so "2,5,Some, title" keeps "Some, title". A
        // number that does not parse counts as 0 and lands in column or row 0.
        const int col = c2 < 0 ? -1 : numberOrZero(QStringView(line).left(c1));
        const int row = c2 < 0 ? -1 : numberOrZero(QStringView(line).mid(c1 + 1, c2 - c1 - 1));
        // Cells outside the declared size count as unreadable.
        if (c2 >= 0 && loaded.contains(col, row)) {
            loaded.setCell(col, row, decodeCell(line.mid(c2 + 1)));
            ++readable;
            ++cells;
        } else {
            ++unreadable;
        }
    }
    table = std::move(loaded);
    const auto widths = std::count(widthSeen.begin(), widthSeen.end(), true);
    ScriptResult result{true, {}, false};
    // E.g. 9 columns with 4 width lines gives 8 < 9, so the file looks damaged even if every cell
    // was read.
    result.looksDamaged = widths * 2 < cols || unreadable > readable || cells == 0;
    return result;
}

ScriptResult readScriptFile(const QString &path, PageTable &table)
{
    const FileReadResult r = readRegularFile(path, kMaxScriptBytes);
    switch (r.status) {
    case FileReadResult::Ok: {
        ScriptResult res = parseScript(r.bytes, table, path);
        // Only a file that parsed gets a stamp.
        if (res.ok)
            res.stamp = scriptStamp(r.bytes);
        return res;
    }
    case FileReadResult::NotRegular:
        return {false, notAScriptMessage(path, fileTypeText(r.fileType))};
    case FileReadResult::TooLarge:
        // A whole page is far smaller, so this is some other file given a script's name.
        return {false, notAScriptMessage(path, QStringLiteral("larger than %1 MiB").arg(kMaxScriptBytes / (1024 * 1024)))};
    // A missing file and a failed read share one message carrying the reader's error text.
    case FileReadResult::Missing:
    case FileReadResult::Failed:
        break;
    }
    return {false, QStringLiteral("Cannot open file \"%1\". %2").arg(path, r.error)};
}

QByteArray renderScript(const PageTable &table)
{
    QString text;
    const QString crlf = QStringLiteral("\r\n");
    text += QString::number(table.colCount()) + QLatin1Char(',') + QString::number(table.rowCount()) + crlf;
    // One width line per column, even at the default width.
    for (int c = 0; c < table.colCount(); ++c)
        text += QStringLiteral("cw %1,%2").arg(c).arg(table.colWidth(c)) + crlf;
    // Cells follow row by row, left to right, and empty ones are left out, so reading the file
    // back leaves them empty.
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.colCount(); ++c) {
            const QString cell = table.cell(c, r);
            if (cell.isEmpty())
                continue;
            text += QString::number(c) + QLatin1Char(',') + QString::number(r) + QLatin1Char(',') +
                    encodeCell(cell) + crlf;
        }
    }
    // The byte-order mark goes in front of the UTF-8 text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

ScriptResult writeScriptFile(const QString &path, const PageTable &table)
{
    const QByteArray bytes = renderScript(table);
    const ReplaceResult r = replaceFile(path, bytes);
    ScriptResult res{r.ok, r.error};
    // The stamp is set only when the replace succeeded.
    if (r.ok)
        res.stamp = scriptStamp(bytes);
    return res;
}

} // namespace qv
