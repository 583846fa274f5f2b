/*
 * Writes a report as an .xlsx workbook with libxlsxwriter. The workbook is built in a temporary
 * folder: a bold header of the fixed column names, one row per title with Seq and Qty as numbers,
 * and a bold footer taken from the model's fixed footer texts, with the header row frozen. After
 * workbook_close writes it, the file is read back and the target path is replaced with those
 * bytes. Any failed step returns an error text starting "Cannot write" and the path.
 */
#include "report_exports.h"

#include "core/file_read.h"
#include "core/file_replace.h"
#include "spin_table_model.h"

#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace qv {

namespace {

// Character widths that show the grid's texts whole: numbers, a long title, a duration.
constexpr double kColumnChars[SpinTableModel::ColumnCount] = {7, 60, 10, 7};

} // namespace

ExportResult saveXlsx(const SpinReport &report, const QString &path)
{
    // The library writes only to a named file; it is made beside its own scratch files and
    // then put in place whole.
    QTemporaryDir work;
    if (!work.isValid())
        return {false, QStringLiteral("Cannot write ") + path + QStringLiteral(": no temporary folder")};
    const QByteArray scratch = QFile::encodeName(work.filePath(QStringLiteral("report.xlsx")));
    QByteArray tmpdir = QFile::encodeName(work.path());
    lxw_workbook_options options = {};
    // tmpdir's buffer lives until the function returns, which is after workbook_close, so the
    // pointer stays valid as long as the library may use it.
    options.tmpdir = tmpdir.data();
    lxw_workbook *book = workbook_new_opt(scratch.constData(), &options);
    if (!book)
        return {false, QStringLiteral("Cannot write ") + path};
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Spin report");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);

    // The model is used only for footerText; the rows are written straight from the report, in its
    // order.
    SpinTableModel model;
    model.setReport(report);
    for (int c = 0; c < SpinTableModel::ColumnCount; ++c) {
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), kColumnChars[c], nullptr);
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), SpinTableModel::headerText(c).toUtf8().constData(), bold);
    }
    // Row 0 is the header. With three titles, rows 1 to 3 hold them and the footer lands on row 4.
    lxw_row_t row = 1;
    for (const SpinRow &r : report.rows) {
        worksheet_write_number(sheet, row, SpinTableModel::Seq, r.seq, nullptr);
        worksheet_write_string(sheet, row, SpinTableModel::Title, xmlSafe(r.title).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, SpinTableModel::Duration, xmlSafe(r.duration).toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row, SpinTableModel::Qty, r.plays, nullptr);
        ++row;
    }
    for (int c = 0; c < SpinTableModel::ColumnCount; ++c) {
        const QString text = model.footerText(c);
        // Empty footer cells are left blank: Qty's, and Duration's for a report that was never
        // built.
        if (!text.isEmpty())
            worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), text.toUtf8().constData(), bold);
    }
    // Header stays in view while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);

    // workbook_close writes the file and frees the workbook, so `book` is not used afterwards.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        return {false, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(closed))};
    // Read back with a cap of 1 GiB; the temporary folder and its files are deleted when `work`
    // goes out of scope.
    const FileReadResult built = readRegularFile(work.filePath(QStringLiteral("report.xlsx")), 1ll << 30);
    if (built.status != FileReadResult::Ok)
        return {false, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + built.error};
    const ReplaceResult r = replaceFile(path, built.bytes);
    return {r.ok, r.error};
}

} // namespace qv
