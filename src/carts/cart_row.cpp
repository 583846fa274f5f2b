/*
 * Moves cart rows between CartRow values and page-table rows, one cell per CartColumn. It also
 * builds the two kinds of row, media "M" and time entry "H", and empties a row while keeping or
 * resetting its colour. Every field is kept as text, and colourValue and durationMsValue parse the
 * colour and the milliseconds on demand.
 */
#include "carts/cart_row.h"

#include "carts/cart_page.h"
#include "carts/duration_number.h"

namespace qv {

namespace {
const QString kTime = QStringLiteral("=== TIME ===");
}

std::optional<qint32> CartRow::colourValue() const
{
    bool ok = false;
    // Blanks are trimmed before parsing; a cell that is no number gives nullopt rather than 0, so
    // a caller can tell it from a real colour value.
    const int v = colour.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(v) : std::nullopt;
}

std::optional<double> CartRow::durationMsValue(const QLocale &locale) const
{
    return parseDurationMs(durationMs, locale);
}

CartRow CartRow::timeEntry(int n, qint32 colour)
{
    CartRow r;
    r.number = QString::number(n);
    r.type = QStringLiteral("H");
    r.file = kTime;
    // The 3000 ms stored below matches this "0:03" text.
    r.durationText = QStringLiteral("0:03");
    r.title = kTime;
    r.colour = QString::number(colour);
    r.durationMs = QStringLiteral("3000");
    return r;
}

CartRow CartRow::media(int n, const QString &folder, const QString &file,
                       const QString &durationText, double durationMs, const QString &title,
                       const QString &artist, qint32 colour, const QLocale &locale)
{
    CartRow r;
    r.number = QString::number(n);
    r.type = QStringLiteral("M");
    r.file = file;
    r.durationText = durationText;
    r.title = title;
    r.colour = QString::number(colour);
    r.artist = artist;
    // Written through formatDurationMs in the given locale, the form durationMsValue parses back
    // with parseDurationMs.
    r.durationMs = formatDurationMs(durationMs, locale);
    r.folder = folder;
    // The full path is column 8 and column 2 joined as they are.
    if (!r.folder.isEmpty() && !r.folder.endsWith(QLatin1Char('/')))
        r.folder += QLatin1Char('/');
    return r;
}

CartRow readCartRow(const PageTable &t, int n)
{
    CartRow r;
    r.number = t.cell(kColNumber, n);
    r.type = t.cell(kColType, n);
    r.file = t.cell(kColFile, n);
    r.durationText = t.cell(kColDuration, n);
    r.title = t.cell(kColTitle, n);
    r.colour = t.cell(kColColour, n);
    r.artist = t.cell(kColArtist, n);
    r.durationMs = t.cell(kColDurationMs, n);
    r.folder = t.cell(kColFolder, n);
    return r;
}

void writeCartRow(PageTable &t, int n, const CartRow &r)
{
    t.setCell(kColNumber, n, r.number);
    t.setCell(kColType, n, r.type);
    t.setCell(kColFile, n, r.file);
    t.setCell(kColDuration, n, r.durationText);
    t.setCell(kColTitle, n, r.title);
    t.setCell(kColColour, n, r.colour);
    t.setCell(kColArtist, n, r.artist);
    t.setCell(kColDurationMs, n, r.durationMs);
    t.setCell(kColFolder, n, r.folder);
}

// The row's own colour is replaced by the one already in row n, so a moved or reloaded cart keeps
// the target's colour.
void writeCartRowKeepingColour(PageTable &t, int n, CartRow r)
{
    r.colour = t.cell(kColColour, n);
    writeCartRow(t, n, r);
}

void emptyCart(PageTable &t, int n)
{
    // The colour column is left as it is, and the milliseconds become "0" rather than empty.
    for (int c : {kColNumber, kColType, kColFile, kColDuration, kColTitle, kColArtist, kColFolder})
        t.setCell(c, n, QString());
    t.setCell(kColDurationMs, n, QStringLiteral("0"));
}

void emptyCartResettingColour(PageTable &t, int n, const QString &colour)
{
    // The row is emptied first; then the colour cell is set to the given text.
    emptyCart(t, n);
    t.setCell(kColColour, n, colour);
}

} // namespace qv
