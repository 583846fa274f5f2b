#pragma once
// One cart as the page table holds it, with typed views of the columns that
// carry numbers.
#include "carts/page_table.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace qv {

struct CartRow {
    QString number;       // column 0: cart number; empty in an empty cart
    QString type;         // column 1: "M", "H" or empty
    QString file;         // column 2
    QString durationText; // column 3
    QString title;        // column 4
    QString colour;       // column 5: decimal 0x00BBGGRR
    QString artist;       // column 6
    QString durationMs;   // column 7: ".0" format
    QString folder;       // column 8: ends with '/'

    bool isTimeEntry() const { return type == QLatin1String("H"); }
    bool isMedia() const { return type == QLatin1String("M"); }
    QString fullPath() const { return folder + file; }

    // Column 5 as a colour; nullopt when empty or not a 32-bit integer (the
    // caller then uses its idle or configured colour).
    std::optional<qint32> colourValue() const;
    std::optional<double> durationMsValue(const QLocale &locale = QLocale()) const;

    // A time entry in cart `n`: "=== TIME ===", "0:03", 3000 ms, no folder.
    static CartRow timeEntry(int n, qint32 colour);
    // A media cart; the duration is written in the ".0" format of `locale`
    // and the folder gets its closing '/' when it lacks one.
    static CartRow media(int n, const QString &folder, const QString &file,
                         const QString &durationText, double durationMs, const QString &title,
                         const QString &artist, qint32 colour, const QLocale &locale = QLocale());

    bool operator==(const CartRow &) const = default;
};

// Cart n is row n. Reading a row outside the table gives empty texts;
// writing one is ignored.
CartRow readCartRow(const PageTable &table, int n);
void writeCartRow(PageTable &table, int n, const CartRow &row);
// The same, but the cart keeps the colour it has: what loading a file into a cart does.
void writeCartRowKeepingColour(PageTable &table, int n, CartRow row);

// Eject: columns 0-4, 6 and 8 emptied, column 7 "0", the colour kept.
void emptyCart(PageTable &table, int n);
// Emptying a whole page also gives each cart back `colour` (the designed one).
void emptyCartResettingColour(PageTable &table, int n, const QString &colour);

} // namespace qv
