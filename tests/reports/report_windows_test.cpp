// The log viewer and the spin report window, driven as the operator would.
#include "report_fixture.h"
#include "i18n/language_file.h"
#include "log/play_log.h"
#include "reports/log_viewer.h"
#include "reports/spin_report_window.h"
#include "support/fake_dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qv::test::FakeDialogs;
using qv::test::LogsFolder;

const QDate kToday(2026, 12, 13);

// The day's text arrives from a worker: waits until it is on screen.
bool shown(const qv::Tfm_log &w)
{
    return QTest::qWaitFor([&] { return !w.reading(); }, 10000);
}

class LogViewer : public ::testing::Test {
protected:
    LogsFolder logs;
    qv::ManualClock clock{QDateTime(kToday, QTime(15, 30))};
    FakeDialogs dialogs;
    qv::Tfm_log w{[this] { return logs.path(); }, clock, dialogs};
};

TEST_F(LogViewer, OpensOnTodayAndPicksOtherDaysQuietly)
{
    logs.day(kToday, {"Today"});
    logs.day(kToday.addDays(-2), {"Earlier"});
    w.show();
    ASSERT_TRUE(shown(w));
    EXPECT_EQ(w.DateTimePicker1->date(), kToday);
    EXPECT_TRUE(w.Memo1->toPlainText().contains("Today"));
    EXPECT_TRUE(w.Memo1->isReadOnly());
    EXPECT_TRUE(dialogs.errors.isEmpty());

    w.DateTimePicker1->setDate(kToday.addDays(-2));
    ASSERT_TRUE(shown(w));
    EXPECT_TRUE(w.Memo1->toPlainText().contains("Earlier"));
    EXPECT_FALSE(w.Memo1->toPlainText().contains("Today"));

    // A day without a log: an empty text (and the added empty line), no message.
    w.DateTimePicker1->setDate(kToday.addDays(-1));
    ASSERT_TRUE(shown(w));
    EXPECT_EQ(w.Memo1->toPlainText(), "");
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Refresh brings picker and text back to today.
    w.bt_refreshClick();
    ASSERT_TRUE(shown(w));
    EXPECT_EQ(w.DateTimePicker1->date(), kToday);
    EXPECT_TRUE(w.Memo1->toPlainText().contains("Today"));
    w.hide();
}

TEST_F(LogViewer, ShowingWithoutTodaysFileSaysSoAndStillOpens)
{
    w.show();
    ASSERT_TRUE(shown(w));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(qv::PlayLog::dayFilePath(logs.path(), kToday)))
        << dialogs.errors[0].toStdString();
    w.hide();
}

TEST_F(LogViewer, EachActivationAddsOneEmptyLine)
{
    logs.day(kToday, {"Today"});
    w.show();
    ASSERT_TRUE(shown(w));
    const int lines = w.Memo1->blockCount();
    QWidget other;
    other.show();
    for (int i = 1; i <= 2; ++i) {
        QApplication::setActiveWindow(&other);
        QApplication::setActiveWindow(&w);
        EXPECT_EQ(w.Memo1->blockCount(), lines + i);
        EXPECT_TRUE(w.Memo1->toPlainText().endsWith("\n"));
    }
    w.hide();
}

// The file is read on a worker: the window says it is reading and the text comes later.
// A day's file far beyond any real day shows only its latest part, and says so.
TEST_F(LogViewer, AHugeDayArrivesLaterAndOnlyItsLatestPartIsShown)
{
    QStringList lines;
    for (int i = 0; i < 40000; ++i)
        lines << QStringLiteral("Song number %1 of a very long day").arg(i, 5, 10, QChar('0'));
    logs.day(kToday, lines);
    const qint64 fileBytes = QFileInfo(qv::PlayLog::dayFilePath(logs.path(), kToday)).size();
    ASSERT_GT(fileBytes, qv::Tfm_log::kShownBytes);

    w.show();
    EXPECT_TRUE(w.reading());
    EXPECT_TRUE(w.Memo1->toPlainText().startsWith("Reading ")) << w.Memo1->toPlainText().left(80).toStdString();
    ASSERT_TRUE(shown(w));

    const QString text = w.Memo1->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[This file is %1 MiB; only its last 1.0 MiB")
                                    .arg(QString::number(double(fileBytes) / (1024 * 1024), 'f', 1))))
        << text.left(120).toStdString();
    EXPECT_LE(text.size(), qv::Tfm_log::kShownBytes + 200);
    EXPECT_TRUE(text.contains("Song number 39999 of a very long day"));
    EXPECT_FALSE(text.contains("Song number 00000 "));
    // Whole lines only: the second line is a complete one.
    EXPECT_TRUE(text.section('\n', 1, 1).startsWith("10:00:00 [CH1]")) << text.section('\n', 1, 1).toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    w.hide();
}

// A damaged day file of one endless line: the line is cut where no play-log line reaches,
// so laying it out never holds the window, and the cut is said.
TEST_F(LogViewer, AnEndlessLineIsCutAndSaysSo)
{
    logs.day(kToday, {QString(300000, u'x')});
    w.show();
    ASSERT_TRUE(shown(w));
    const QStringList shownLines = w.Memo1->toPlainText().split('\n');
    const auto longest = std::max_element(shownLines.begin(), shownLines.end(),
                                          [](const QString &a, const QString &b) { return a.size() < b.size(); });
    EXPECT_LT(longest->size(), 2100);
    EXPECT_TRUE(longest->contains("more characters of this line are not shown")) << longest->right(80).toStdString();
    w.hide();
}

// A day picked while another is still being read wins, whichever read ends first.
TEST_F(LogViewer, TheLastDayAskedForIsTheOneShown)
{
    logs.day(kToday, {"Today"});
    logs.day(kToday.addDays(-2), {"Earlier"});
    w.show();
    w.DateTimePicker1->setDate(kToday.addDays(-2));
    ASSERT_TRUE(shown(w));
    QTest::qWait(50);
    EXPECT_TRUE(w.Memo1->toPlainText().contains("Earlier"));
    EXPECT_FALSE(w.Memo1->toPlainText().contains("Today"));
    w.hide();
}

TEST_F(LogViewer, SpinReportButtonOpensTheReport)
{
    int opened = 0;
    w.onSpinReport = [&] { ++opened; };
    w.bt_spinreport->click();
    EXPECT_EQ(opened, 1);
}

// Print dialog and preview as a test sees them: the dialog sends the pages to a PDF file.
class PdfPrinting final : public qv::IReportPrinting {
public:
    QString pdf;
    bool accept = true;
    QStringList calls;
    bool printSetup(QPrinter &printer, QWidget *) override
    {
        calls << "setup";
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return accept;
    }
    void preview(QPrinter &printer, const std::function<void(QPrinter &)> &paint, QWidget *) override
    {
        calls << "preview";
        paint(printer);
    }
};

class ReportWindow : public ::testing::Test {
protected:
    ReportWindow()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto p = std::make_unique<PdfPrinting>();
        printing = p.get();
        printing->pdf = logs.path() + "/../out.pdf";
        w = std::make_unique<qv::Tfm_report>([this] { return logs.path(); }, clock, dialogs, std::move(p));
    }
    void period(const QDate &from, const QDate &until)
    {
        w->calendar_from->setSelectedDate(from);
        w->calendar_Until->setSelectedDate(until);
        w->bt_see_periodClick();
    }
    ~ReportWindow() override { QLocale::setDefault(QLocale::system()); }
    QString shown(int row, int column) const { return w->AdvStringGrid1->model()->index(row, column).data().toString(); }

    LogsFolder logs;
    qv::ManualClock clock{QDateTime(kToday, QTime(15, 30))};
    FakeDialogs dialogs;
    PdfPrinting *printing = nullptr;
    std::unique_ptr<qv::Tfm_report> w;
};

TEST_F(ReportWindow, APeriodFillsTheGridAndAHeaderClickSortsIt)
{
    logs.day(kToday.addDays(-1), {"b song", "A song", "b song"});
    logs.day(kToday, {"C song (live)", "C song"});
    w->show();
    EXPECT_EQ(w->calendar_from->selectedDate(), kToday);
    EXPECT_EQ(w->calendar_Until->selectedDate(), kToday);
    EXPECT_GE(w->minimumWidth(), 930);
    EXPECT_GE(w->minimumHeight(), 621);

    period(kToday.addDays(-1), kToday);
    ASSERT_EQ(w->AdvStringGrid1->model()->rowCount(), 4);
    EXPECT_EQ(shown(0, 1), "A song");
    EXPECT_EQ(shown(2, 1), "C song");
    EXPECT_EQ(shown(2, 3), "2");
    EXPECT_EQ(shown(3, 0), "Period:");
    EXPECT_EQ(shown(3, 1), "2026.12.12 to 2026.12.13");
    const int widths[] = {50, 400, 60, 50};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(w->AdvStringGrid1->columnWidth(c), widths[c]) << c;

    // Two clicks on Qty: descending, the footer stays last.
    w->AdvStringGrid1->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
    EXPECT_EQ(shown(0, 3), "2");
    EXPECT_EQ(shown(3, 0), "Period:");

    // First day after last: header and "Period:" only.
    period(kToday, kToday.addDays(-1));
    EXPECT_EQ(w->AdvStringGrid1->model()->rowCount(), 1);
    EXPECT_EQ(shown(0, 0), "Period:");
    w->hide();
}

TEST_F(ReportWindow, ExportsAndPrintWaitForResultRows)
{
    w->show();
    period(kToday, kToday); // no day file: no rows
    dialogs.nextFile = logs.path() + "/x.docx";
    w->bt_savetodocClick();
    w->bt_excellClick();
    w->bt_previewClick();
    EXPECT_TRUE(dialogs.fileRequests.isEmpty());
    EXPECT_TRUE(printing->calls.isEmpty());
    EXPECT_EQ(logs.entries(), QStringList());
    w->hide();
}

TEST_F(ReportWindow, SavesWordWhereChosenExcelInTheLogsFolderAndPrintsToPdf)
{
    logs.day(kToday.addDays(-1), {"A"});
    logs.day(kToday, {"B"});
    w->show();
    period(kToday.addDays(-1), kToday);

    const QString docx = logs.dir.path() + "/chosen.docx";
    dialogs.nextFile = docx;
    w->bt_savetodocClick();
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests[0], "save|Save to Word|" + logs.path() + "|20261212-20261213.docx|Word document|*.docx");
    EXPECT_TRUE(qv::test::readAll(docx).startsWith("PK"));

    // Excel asks where, as Word does, in the logs folder with the period's name.
    const QString xlsx = logs.dir.path() + "/chosen.xlsx";
    dialogs.nextFile = xlsx;
    w->bt_excellClick();
    ASSERT_EQ(dialogs.fileRequests.size(), 2);
    EXPECT_EQ(dialogs.fileRequests[1],
              "save|Save to Excel|" + logs.path() + "|20261212-20261213.xlsx|Excel workbook|*.xlsx");
    EXPECT_TRUE(qv::test::readAll(xlsx).startsWith("PK"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    // Cancelled: nothing is written anywhere.
    dialogs.nextFile.clear();
    w->bt_excellClick();
    EXPECT_EQ(logs.entries(), QStringList({"12122026.txt", "12132026.txt"}));

    // The preview comes even when the print dialog is left with Cancel.
    printing->accept = false;
    w->bt_previewClick();
    EXPECT_EQ(printing->calls, QStringList({"setup", "preview"}));
    EXPECT_TRUE(qv::test::readAll(printing->pdf).startsWith("%PDF"));
    w->hide();
}

// A language file names the grid's columns, its footer, the Word dialog and the messages;
// the files written keep their own headers.
TEST_F(ReportWindow, ALanguageFileRenamesTheGridTheDialogAndTheMessages)
{
    logs.day(kToday, {"A"});
    qv::applyLanguage(w.get(), qv::parseLanguageText(QString::fromUtf8(
                                   "[TRANSLATIONS]\n"
                                   "fm_report.fm_report.Caption=Quelvora - informe de emisiones\n"
                                   "fm_report.hd_title.Caption=Título\n"
                                   "fm_report.hd_qty.Caption=Veces\n"
                                   "fm_report.tx_period.Caption=Período:\n"
                                   "fm_report.tx_period_range.Caption=del %1 al %2\n"
                                   "fm_report.bt_savetodoc.Caption=Guardar en Word\n"
                                   "fm_report.tx_word_files.Caption=Documento de Word\n"
                                   "fm_report.tx_unreadable.Caption=Algunos registros no se pudieron leer:\n")));
    w->show();
    EXPECT_EQ(w->windowTitle(), "Quelvora - informe de emisiones");
    period(kToday, kToday);
    const QAbstractItemModel *grid = w->AdvStringGrid1->model();
    EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Título"));
    EXPECT_EQ(grid->headerData(3, Qt::Horizontal).toString(), "Veces");
    EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), "Duration"); // no entry: as designed
    EXPECT_EQ(shown(1, 0), QString::fromUtf8("Período:"));
    EXPECT_EQ(shown(1, 1), "del 2026.12.13 al 2026.12.13");
    EXPECT_EQ(qv::SpinTableModel::headerText(1), "Title");
    EXPECT_EQ(w->grid().cellText(1, 0), "Period:");
    EXPECT_EQ(w->grid().cellText(1, 1), "2026.12.13 to 2026.12.13");

    dialogs.nextFile.clear();
    w->bt_savetodocClick();
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests[0],
              "save|Guardar en Word|" + logs.path() + "|20261213-20261213.docx|Documento de Word|*.docx");

    QFile::remove(qv::PlayLog::dayFilePath(logs.path(), kToday));
    QDir().mkpath(qv::PlayLog::dayFilePath(logs.path(), kToday)); // a folder where the day's log should be
    period(kToday, kToday);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Algunos registros no se pudieron leer:\n")) << dialogs.messages[0].toStdString();
    w->hide();
}

TEST_F(ReportWindow, AnExportThatFailsIsReported)
{
    logs.day(kToday, {"A"});
    w->show();
    period(kToday, kToday);
    dialogs.nextFile = logs.path() + "/missing/r.docx";
    w->bt_savetodocClick();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(dialogs.nextFile));
    w->hide();
}

// Pictures of both windows for a look by eye: QUELVORA_REPORT_PNG=folder ./build/reports_tests
TEST(ReportSnapshots, ViewerWithADayAndReportWithRows)
{
    const QString folder = qEnvironmentVariable("QUELVORA_REPORT_PNG");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUELVORA_REPORT_PNG names no folder";
    LogsFolder logs;
    QStringList titles;
    for (int i = 0; i < 30; ++i)
        titles << QStringLiteral("Title %1 – Canção").arg(i % 12);
    logs.day(kToday, titles);
    qv::ManualClock clock{QDateTime(kToday, QTime(15, 30))};
    FakeDialogs dialogs;
    qv::Tfm_log viewer([&] { return logs.path(); }, clock, dialogs);
    viewer.show();
    ASSERT_TRUE(shown(viewer));
    EXPECT_TRUE(viewer.grab().save(folder + "/log_viewer.png"));
    qv::Tfm_report report([&] { return logs.path(); }, clock, dialogs, std::make_unique<PdfPrinting>());
    report.show();
    report.bt_see_periodClick();
    EXPECT_TRUE(report.grab().save(folder + "/spin_report.png"));
}

} // namespace
