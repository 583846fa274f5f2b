// The Word and Excel files, read back by independent readers (python-docx and openpyxl
// from Debian); the tests skip when a reader is not installed.
#include "reports/report_exports.h"
#include "support/file_bytes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The interpreter path is fixed; if it is missing the process fails to start, hasModule returns
// false and the reader tests skip.
const char *const kPython = "/usr/bin/python3";

bool hasModule(const char *module)
{
    QProcess p;
    p.start(kPython, {"-c", QStringLiteral("import %1").arg(module)});
    // Only a normal exit with code 0 counts, so a failed import skips the test instead of failing
    // it.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The reader's output, one line per table row; fails the test when the reader fails.
QString runReader(const QString &script, const QString &file)
{
    QProcess p;
    // The script runs through -c and the file arrives as sys.argv[1].
    p.start(kPython, {"-c", script, file});
    // waitForFinished returns false on a timeout or a failed start, and a Python exception gives a
    // non-zero exit code.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "reader failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // trimmed drops the final newline, so the expected strings end without one.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

qv::SpinReport sample()
{
    qv::SpinReport r;
    r.built = true;
    r.first = QDate(2026, 12, 1);
    r.last = QDate(2026, 12, 13);
    // The titles carry XML specials, brackets, quotes, a tab and the control byte \x01; the
    // expected output keeps the tab and loses the \x01.
    r.rows = {{1, "Canção & <Mar>", "03:00", 12}, {2, "Hit [edit] \"x\"", "01:02", 1}, {3, "Tab\there\x01", "10:00", 3}};
    return r;
}

TEST(ReportExports, WordDocumentHoldsOneTableWithHeaderRowsAndPeriod)
{
    if (!hasModule("docx"))
        GTEST_SKIP() << "python3-docx is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("20261201-20261213.docx");
    const qv::ExportResult r = qv::saveDocx(sample(), path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The last script line prints 1 when the first row is marked as a header row that repeats on
    // each page.
    const QString out = runReader(
        "import sys, docx\n"
        "d = docx.Document(sys.argv[1])\n"
        "print(len(d.tables))\n"
        "t = d.tables[0]\n"
        "for row in t.rows: print('|'.join(c.text for c in row.cells))\n"
        "print(t.rows[0]._tr.trPr is not None and t.rows[0]._tr.trPr.xml.count('tblHeader'))\n",
        path);
    // After the three rows comes a footer row holding "Period:", the dates in yyyy.MM.dd form and
    // a single space in its third cell.
    EXPECT_EQ(out.toStdString(), "1\n"
                                 "Seq|Title|Duration|Qty\n"
                                 "1|Canção & <Mar>|03:00|12\n"
                                 "2|Hit [edit] \"x\"|01:02|1\n"
                                 "3|Tab\there|10:00|3\n"
                                 "Period:|2026.12.01 to 2026.12.13| |\n"
                                 "1");
}

TEST(ReportExports, WorkbookHoldsNumbersAsNumbersAndTextsAsText)
{
    if (!hasModule("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("20261201-20261213.xlsx");
    const qv::ExportResult r = qv::saveXlsx(sample(), path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // type(v).__name__ is printed before each value, so a number stored as text would show as str
    // rather than int; the last line checks that the title column is wider than 40 and every
    // column is at least 6.
    const QString out = runReader(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "for row in ws.iter_rows(values_only=True):\n"
        "    print('|'.join('' if v is None else type(v).__name__ + ':' + str(v) for v in row))\n"
        "w = [ws.column_dimensions[c].width for c in 'ABCD']\n"
        "print(w[1] > 40 and all(x >= 6 for x in w))\n",
        path);
    EXPECT_EQ(out.toStdString(), "str:Seq|str:Title|str:Duration|str:Qty\n"
                                 "int:1|str:Canção & <Mar>|str:03:00|int:12\n"
                                 "int:2|str:Hit [edit] \"x\"|str:01:02|int:1\n"
                                 "int:3|str:Tab\there|str:10:00|int:3\n"
                                 "str:Period:|str:2026.12.01 to 2026.12.13|str: |\n"
                                 "True");
}

TEST(ReportExports, AFailedSaveNamesTheFile)
{
    QTemporaryDir dir;
    // The parent folder does not exist, so both saves must fail.
    const QString missing = dir.filePath("no-such-folder/r.docx");
    // Both savers share one signature, so a list of their pointers runs the same checks on each.
    for (auto save : {&qv::saveDocx, &qv::saveXlsx}) {
        const qv::ExportResult r = save(sample(), missing);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(missing)) << r.error.toStdString();
    }
}

} // namespace
