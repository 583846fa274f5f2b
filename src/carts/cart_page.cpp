/*
 * Builds and repairs cart page tables, which are 26 rows by 9 columns with captions in row 0 and a
 * footer in row 25. createCartPage makes a fresh page with the designed colour in every cart row.
 * fitLoadedPage trims a table read from a file and hands it to Converte_grid1 only when its column
 * count is not 9. mergeLoadedTable copies the cells read from a file over a prepared table and
 * keeps that table's cells wherever the file is empty.
 */
#include "carts/cart_page.h"

namespace qv {

const QStringList &cartPageCaptions()
{
    // One caption per column, read by index in createCartPage, so the list must keep kPageCols
    // entries.
    static const QStringList captions{"N.",    "TIPO",       "ARQUIVO",      "TEMPO",    "TITULO",
                                      "AUTOR", "INTERPRETE", "DURACAO(SEG)", "DIRETORIO"};
    return captions;
}

PageTable createCartPage()
{
    PageTable t(kPageCols, kPageRows);
    for (int c = 0; c < kPageCols; ++c)
        t.setCell(c, 0, cartPageCaptions().at(c));
    // Colours are kept as decimal text, the form CartRow::colourValue parses back.
    const QString designed = QString::number(kDesignedCartColour);
    for (int n = 1; n <= kCartsPerPage; ++n)
        t.setCell(kColColour, n, designed);
    return t;
}

void Converte_grid1(PageTable &table)
{
    static const QStringList older{QStringLiteral("  Nº"),
                                   QStringLiteral("TIPO"),
                                   QStringLiteral("                       A R Q U I V O S"),
                                   QStringLiteral("TEMPO"),
                                   QStringLiteral("Titulo"),
                                   QStringLiteral("Autor"),
                                   QStringLiteral("Interprete"),
                                   QStringLiteral("Duração(seg)"),
                                   QStringLiteral("Diretório")};
    // Widened first so the caption writes to columns 0 to 8 always have a column to land in.
    if (table.colCount() < kPageCols)
        table.setColCount(kPageCols);
    for (int c = 0; c < kPageCols; ++c)
        table.setCell(c, 0, older.at(c));
    // A table too narrow to have a column 11 is no older layout: its file
    // names would be wiped, so they are left where they are.
    constexpr int kOlderFileCol = 11;
    // With 12 columns, column 11 of each cart row moves to column 2 and the type becomes "M", or
    // empty for an empty name.
    if (table.colCount() > kOlderFileCol) {
        for (int n = 1; n <= kCartsPerPage; ++n) {
            const QString file = table.cell(kOlderFileCol, n);
            table.setCell(kColFile, n, file);
            table.setCell(kColType, n, file.isEmpty() ? QString() : QStringLiteral("M"));
        }
    }
    // Cutting to 9 columns drops column 11 and any column past 8.
    table.setColCount(kPageCols);
}

void fitLoadedPage(PageTable &table, std::initializer_list<int> clearFooterColumns)
{
    table.setRowCount(kPageRows);
    for (int c : {0, 1, 2, 3, 8})
        table.setCell(c, kFooterRow, QStringLiteral(" "));
    for (int c : clearFooterColumns)
        table.setCell(c, kFooterRow, QString());
    // A loaded table of 12 columns is converted; one that already has 9 is left as it is.
    if (table.colCount() != kPageCols)
        Converte_grid1(table);
}

void mergeLoadedTable(PageTable &into, const PageTable &loaded)
{
    // The size is copied first so every loaded cell has a place in `into`.
    into.setColCount(loaded.colCount());
    into.setRowCount(loaded.rowCount());
    for (int c = 0; c < loaded.colCount(); ++c) {
        into.setColWidth(c, loaded.colWidth(c));
        for (int r = 0; r < loaded.rowCount(); ++r) {
            const QString text = loaded.cell(c, r);
            if (!text.isEmpty())
                into.setCell(c, r, text);
        }
    }
}

} // namespace qv
