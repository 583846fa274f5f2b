// A minimal Office Open XML word-processing package: content types, the package
// relationship and the document part. Word and LibreOffice need nothing more.
#include "report_exports.h"

#include "core/file_replace.h"
#include "spin_table_model.h"

#include <QXmlStreamWriter>
#include <zip.h>

#include <list>

namespace qv {

QString xmlSafe(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t')
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

namespace {

// The WordprocessingML namespace, bound to the w prefix on the root element.
const char *const kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Column widths in twentieths of a point, in the proportions of the grid's columns.
constexpr int kColumnTwips[SpinTableModel::ColumnCount] = {750, 6000, 900, 750};

// Content types: rels and xml parts by extension, and word/document.xml by name as the main
// document.
QByteArray contentTypes()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/word/document.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "</Types>";
}

// The one package relationship, which points a reader at word/document.xml as the office document.
QByteArray packageRels()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
           "Target=\"word/document.xml\"/>"
           "</Relationships>";
}

// Writes one table cell with the width of its column in dxa, one paragraph (right-aligned when
// asked) and one run (bold when asked). column must be below ColumnCount, since it indexes
// kColumnTwips; xml:space keeps leading and trailing spaces.
void cell(QXmlStreamWriter &x, int column, const QString &text, bool bold, bool right)
{
    x.writeStartElement("w:tc");
    x.writeStartElement("w:tcPr");
    x.writeEmptyElement("w:tcW");
    x.writeAttribute("w:w", QString::number(kColumnTwips[column]));
    x.writeAttribute("w:type", "dxa");
    x.writeEndElement();
    x.writeStartElement("w:p");
    if (right) {
        x.writeStartElement("w:pPr");
        x.writeEmptyElement("w:jc");
        x.writeAttribute("w:val", "right");
        x.writeEndElement();
    }
    x.writeStartElement("w:r");
    if (bold) {
        x.writeStartElement("w:rPr");
        x.writeEmptyElement("w:b");
        x.writeEndElement();
    }
    x.writeStartElement("w:t");
    x.writeAttribute("xml:space", "preserve");
    x.writeCharacters(xmlSafe(text));
    x.writeEndElement(); // t
    x.writeEndElement(); // r
    x.writeEndElement(); // p
    x.writeEndElement(); // tc
}

QByteArray documentXml(const SpinReport &report)
{
    // The text comes from SpinTableModel, so the document has the same header, cells and last row
    // as the grid.
    SpinTableModel model;
    model.setReport(report);
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.writeStartDocument("1.0", true);
    x.writeStartElement("w:document");
    x.writeNamespace(kW, "w");
    x.writeStartElement("w:body");
    x.writeStartElement("w:tbl");

    x.writeStartElement("w:tblPr");
    x.writeEmptyElement("w:tblW");
    // Width 0 of type auto lets the reader size the table from its grid columns.
    x.writeAttribute("w:w", "0");
    x.writeAttribute("w:type", "auto");
    x.writeStartElement("w:tblBorders");
    // A single half-point border (sz counts eighths of a point) on every outer edge and between
    // all rows and columns.
    for (const char *side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
        x.writeEmptyElement(side);
        x.writeAttribute("w:val", "single");
        x.writeAttribute("w:sz", "4");
        x.writeAttribute("w:space", "0");
        x.writeAttribute("w:color", "auto");
    }
    x.writeEndElement(); // tblBorders
    x.writeEndElement(); // tblPr

    x.writeStartElement("w:tblGrid");
    for (int twips : kColumnTwips) {
        x.writeEmptyElement("w:gridCol");
        x.writeAttribute("w:w", QString::number(twips));
    }
    x.writeEndElement();

    // Header, repeated at the top of every page.
    x.writeStartElement("w:tr");
    x.writeStartElement("w:trPr");
    x.writeEmptyElement("w:tblHeader");
    x.writeEndElement();
    for (int c = 0; c < SpinTableModel::ColumnCount; ++c)
        cell(x, c, SpinTableModel::headerText(c), true, false);
    x.writeEndElement();

    const int rows = model.rowCount();
    for (int r = 0; r < rows; ++r) {
        // The model's last row is the footer: bold and never right-aligned; in body rows only Seq
        // and Qty are right-aligned.
        const bool footer = r == rows - 1;
        x.writeStartElement("w:tr");
        for (int c = 0; c < SpinTableModel::ColumnCount; ++c)
            cell(x, c, model.cellText(r, c), footer,
                 !footer && (c == SpinTableModel::Seq || c == SpinTableModel::Qty));
        x.writeEndElement();
    }
    x.writeEndElement(); // tbl
    // A document ends with a paragraph after a table.
    x.writeEmptyElement("w:p");
    x.writeStartElement("w:sectPr");
    x.writeEmptyElement("w:pgSz");
    // A4 portrait in twips: 11906 by 16838 is 210 by 297 mm.
    x.writeAttribute("w:w", "11906");
    x.writeAttribute("w:h", "16838");
    x.writeEmptyElement("w:pgMar");
    // Margins of 1134 twips (2 cm) on every side, with the header and footer 709 twips from the
    // edge.
    for (const auto &[name, value] : {std::pair{"w:top", "1134"}, {"w:right", "1134"}, {"w:bottom", "1134"},
                                      {"w:left", "1134"}, {"w:header", "709"}, {"w:footer", "709"}, {"w:gutter", "0"}})
        x.writeAttribute(name, value);
    x.writeEndElement(); // sectPr
    x.writeEndElement(); // body
    x.writeEndElement(); // document
    x.writeEndDocument();
    return out;
}

} // namespace

// Builds the .docx in memory. An empty libzip buffer source is opened as a new archive, the three
// parts are added, and closing the archive writes the zip into that buffer. The zip is then read
// back into a QByteArray; any failure gives an empty array.
QByteArray docxBytes(const SpinReport &report)
{
    // The parts must outlive the archive: libzip reads them when it is closed.
    std::list<QByteArray> parts;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return {};
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        // The archive did not take the source, so it is freed here.
        zip_source_free(buffer);
        return {};
    }
    zip_source_keep(buffer); // the bytes are read back after the archive is closed
    bool ok = true;
    auto add = [&](const char *name, QByteArray bytes) {
        // A std::list keeps each part at a fixed address, so the pointers given to
        // zip_source_buffer stay valid as more parts are added.
        parts.push_back(std::move(bytes));
        zip_source_t *s = zip_source_buffer(archive, parts.back().constData(), parts.back().size(), 0);
        // A source that zip_file_add did not take is freed here, and one failed part fails the
        // whole export.
        if (!s || zip_file_add(archive, name, s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (s)
                zip_source_free(s);
            ok = false;
        }
    };
    add("[Content_Types].xml", contentTypes());
    add("_rels/.rels", packageRels());
    add("word/document.xml", documentXml(report));
    // zip_discard drops the archive without writing; the kept buffer is freed separately.
    if (!ok || zip_close(archive) < 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        return {};
    }
    QByteArray out;
    zip_stat_t st;
    // The size comes from the buffer's stat, and a short read clears the result, so saveDocx
    // reports failure.
    if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(buffer) == 0) {
        out.resize(static_cast<qsizetype>(st.size));
        const zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
        zip_source_close(buffer);
        if (n != static_cast<zip_int64_t>(st.size))
            out.clear();
    }
    zip_source_free(buffer);
    return out;
}

// Empty bytes mean the document could not be built; otherwise replaceFile writes them, and its ok
// and error become the result.
ExportResult saveDocx(const SpinReport &report, const QString &path)
{
    const QByteArray bytes = docxBytes(report);
    if (bytes.isEmpty())
        return {false, QStringLiteral("Cannot build the Word document for ") + path};
    const ReplaceResult r = replaceFile(path, bytes);
    return {r.ok, r.error};
}

} // namespace qv
