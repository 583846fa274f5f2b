#pragma once
// The layout of a cart page table: 24 carts in rows 1..24, captions in
// row 0, a footer in row 25, nine columns.
#include "carts/page_table.h"

#include <QString>
#include <QStringList>

namespace qv {

inline constexpr int kCartsPerPage = 24;
inline constexpr int kPageRows = 26;
inline constexpr int kPageCols = 9;
inline constexpr int kFooterRow = 25;

// Columns of a cart row.
enum CartColumn : int {
    kColNumber = 0,     // "N."
    kColType = 1,       // "M" media, "H" time entry
    kColFile = 2,       // file name with extension, no folder
    kColDuration = 3,   // duration text as shown
    kColTitle = 4,      // tag title
    kColColour = 5,     // button colour, decimal 0x00BBGGRR (caption says "AUTOR")
    kColArtist = 6,     // tag artist
    kColDurationMs = 7, // milliseconds in the ".0" format (caption says seconds)
    kColFolder = 8,     // folder, ending with '/'
};

// Light grey (235, 235, 235): every cart button's designed colour.
inline constexpr qint32 kDesignedCartColour = 15461355;

// Row-0 captions as this program writes them.
const QStringList &cartPageCaptions();

// A fresh page: 26 x 9, widths 64, row-0 captions and the designed colour
// in column 5 of rows 1..24.
PageTable createCartPage();

// Older scripts had the file name in column 11 of a wider table: move it to
// column 2 with type "M", set the older captions and cut to 9 columns.
void Converte_grid1(PageTable &table);

// What the loader does to a freshly read table before painting: 26 rows,
// a single blank in footer columns 0..3 and 8, and older layouts converted.
// `clearFooterColumns` are the footer columns emptied besides (the Open
// button empties 4..7, a dropped script 4 and 6).
void fitLoadedPage(PageTable &table, std::initializer_list<int> clearFooterColumns = {4, 5, 6, 7});

// Takes a table read from a file into `into`: its size and widths, and every cell the file
// names; a cell the file leaves empty keeps what `into` held (captions, designed colours).
void mergeLoadedTable(PageTable &into, const PageTable &loaded);

} // namespace qv
