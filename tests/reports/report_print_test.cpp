// The report printed to PDF through QPrinter, read back with poppler's tools.
#include "reports/report_print.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Output is returned only on success; a timeout, failed start or non-zero exit gives an empty
// string, and the contains checks that follow then fail.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages by pdfinfo, or by the page tree's /Count when poppler is not installed.
int pdfPages(const QString &path)
{
    if (!QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
        const QRegularExpressionMatch m =
            QRegularExpression(R"(Pages:\s+(\d+))").match(run("pdfinfo", {path}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The fallback scans the raw bytes for /Count and takes the largest value, since nested
    // page-tree nodes carry their own counts and the root holds the total.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int most = -1;
    auto it = QRegularExpression(R"(/Count\s+(\d+))").globalMatch(QString::fromLatin1(f.readAll()));
    while (it.hasNext())
        most = std::max(most, it.next().captured(1).toInt());
    return most;
}

TEST(ReportPrint, TwoHundredTitlesOnPagesWithHeaderTitleDateAndNumbers)
{
    qv::SpinReport r;
    r.built = true;
    r.first = QDate(2026, 1, 1);
    r.last = QDate(2026, 12, 31);
    for (int i = 1; i <= 200; ++i)
        r.rows.push_back({i, QStringLiteral("Song number %1").arg(i, 3, 10, QChar('0')), "03:30", i % 7 + 1});

    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // printSpinReport returns the number of pages it drew; the date passed here shows on each page
    // as 31/12/2026.
    const int drawn = qv::printSpinReport(printer, r, QDate(2026, 12, 31));
    // A4 holds some tens of rows at the grid's proportions: several pages, not one, not 200.
    EXPECT_GE(drawn, 3);
    EXPECT_LE(drawn, 10);
    // The page count seen by the reader must equal the count printSpinReport returns.
    EXPECT_EQ(pdfPages(pdf), drawn);
    // Setting the variable keeps a copy of the PDF for a look by eye.
    if (qEnvironmentVariableIsSet("QUELVORA_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("QUELVORA_KEEP_PDF"));

    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed: page contents not checked";
    QMap<QString, int> seen;
    for (int page = 1; page <= drawn; ++page) {
        // -f and -l limit the text to one page, and -layout keeps the columns on one line, which
        // the header regex relies on.
        const QString text = run("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        EXPECT_TRUE(text.contains("Quelvora - SPIN REPORT")) << page;
        EXPECT_TRUE(text.contains(QRegularExpression(R"(Seq\s+Title\s+Duration\s+Qty)"))) << page;
        EXPECT_TRUE(text.contains("31/12/2026")) << page;
        // Each page shows its number out of the total, for example 2/5.
        EXPECT_TRUE(text.contains(QStringLiteral("%1/%2").arg(page).arg(drawn))) << page;
        // The period footer appears on the last page only.
        EXPECT_EQ(text.contains("Period:"), page == drawn) << page;
        auto it = QRegularExpression(R"(Song number (\d{3}))").globalMatch(text);
        while (it.hasNext())
            ++seen[it.next().captured(1)];
    }
    // Each of the 200 titles appears exactly once across all pages, so no row is lost or repeated
    // at a page break.
    EXPECT_EQ(seen.size(), 200);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

} // namespace
