#include "spin_report_window.h"

#include "controls/owned_window.h"
#include "report_exports.h"
#include "report_print.h"
#include "i18n/language_file.h"
#include "i18n/named_text.h"

#include <QCalendarWidget>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

Tfm_report::Tfm_report(std::function<QString()> logsFolder, IClock &clock, IOperatorDialogs &dialogs,
                       std::unique_ptr<IReportPrinting> printing, QWidget *mainWindow)
    : QWidget(nullptr, kOwnedWindowFlags | Qt::WindowMinMaxButtonsHint),
      logsFolder_(std::move(logsFolder)),
      clock_(clock),
      dialogs_(dialogs),
      printing_(printing ? std::move(printing) : std::make_unique<QtReportPrinting>()),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("fm_report"));
    setWindowTitle(QStringLiteral("Quelvora - spin report"));
    setMinimumSize(930, 621);
    resize(930, 621);

    calendar_from = new QCalendarWidget(this);
    calendar_from->setObjectName(QStringLiteral("calendar_from"));
    calendar_Until = new QCalendarWidget(this);
    calendar_Until->setObjectName(QStringLiteral("calendar_Until"));
    for (QCalendarWidget *c : {calendar_from, calendar_Until}) {
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        c->setFixedSize(280, 200);
    }
    bt_see_period = button("bt_see_period", QStringLiteral("See period"), this);
    bt_savetodoc = button("bt_savetodoc", QStringLiteral("Save to Word"), this);
    bt_excell = button("bt_excell", QStringLiteral("Save to Excel"), this);
    bt_preview = button("bt_preview", QStringLiteral("Print (printer, pdf)"), this);
    bt_exit = button("bt_exit", QStringLiteral("Exit"), this);

    AdvStringGrid1 = new QTableView(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setModel(&model_);
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(22);
    AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->horizontalHeader()->setSectionsClickable(true);
    AdvStringGrid1->horizontalHeader()->setSortIndicatorShown(true);
    AdvStringGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(AdvStringGrid1->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { model_.sort(column, order); });
    auto *hint = new QLabel(QStringLiteral("Click over one column to change order of sort "), this);
    hint->setObjectName(QStringLiteral("lbl_sort"));
    auto *fromLabel = new QLabel(QStringLiteral("First day:"), this);
    fromLabel->setObjectName(QStringLiteral("lbl_from"));
    auto *untilLabel = new QLabel(QStringLiteral("Last day:"), this);
    untilLabel->setObjectName(QStringLiteral("lbl_until"));
    // A calendar is named by its caption for a screen reader, in the language last applied.
    calendar_from->setAccessibleName(spokenText(fromLabel->text()));
    calendar_Until->setAccessibleName(spokenText(untilLabel->text()));
    fromLabel->setBuddy(calendar_from);
    untilLabel->setBuddy(calendar_Until);

    // The grid's column names and its footer's caption, and the window's messages, under
    // names a language file reaches. The exported files keep their own fixed headers.
    const std::pair<const char *, QString> texts[] = {
        {"hd_seq", SpinTableModel::headerText(SpinTableModel::Seq)},
        {"hd_title", SpinTableModel::headerText(SpinTableModel::Title)},
        {"hd_duration", SpinTableModel::headerText(SpinTableModel::Duration)},
        {"hd_qty", SpinTableModel::headerText(SpinTableModel::Qty)},
        {"tx_period", QStringLiteral("Period:")},
        {"tx_period_range", QStringLiteral("%1 to %2")},
        {"tx_unreadable", QStringLiteral("Some log files could not be read and are not counted:")},
        {"tx_word_files", QStringLiteral("Word document")},
        {"tx_excel_files", QStringLiteral("Excel workbook")},
    };
    for (const auto &[name, text] : texts) {
        auto *t = new NamedText(name, text, this);
        connect(t, &NamedText::textChanged, this, &Tfm_report::showColumnNames);
    }
    showColumnNames();

    auto *left = new QVBoxLayout;
    left->addWidget(fromLabel);
    left->addWidget(calendar_from);
    left->addWidget(untilLabel);
    left->addWidget(calendar_Until);
    left->addWidget(bt_see_period);
    left->addStretch(1);
    left->addWidget(bt_savetodoc);
    left->addWidget(bt_excell);
    left->addWidget(bt_preview);
    left->addWidget(bt_exit);
    auto *right = new QVBoxLayout;
    right->addWidget(AdvStringGrid1, 1);
    right->addWidget(hint);
    auto *row = new QHBoxLayout(this);
    row->addLayout(left);
    row->addLayout(right, 1);

    connect(bt_see_period, &QPushButton::clicked, this, &Tfm_report::bt_see_periodClick);
    connect(bt_savetodoc, &QPushButton::clicked, this, &Tfm_report::bt_savetodocClick);
    connect(bt_excell, &QPushButton::clicked, this, &Tfm_report::bt_excellClick);
    connect(bt_preview, &QPushButton::clicked, this, &Tfm_report::bt_previewClick);
    connect(bt_exit, &QPushButton::clicked, this, &QWidget::close);
    shownAt_ = clock_.now().time();
}

Tfm_report::~Tfm_report() = default;

QString Tfm_report::text(const char *name) const
{
    const auto *t = findChild<NamedText *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    return t ? t->text() : QString();
}

void Tfm_report::showColumnNames()
{
    model_.setShownTexts({text("hd_seq"), text("hd_title"), text("hd_duration"), text("hd_qty")}, text("tx_period"),
                         text("tx_period_range"));
    setColumnWidths();
}

void Tfm_report::setColumnWidths()
{
    const int widths[] = {50, 400, 60, 50};
    for (int c = 0; c < SpinTableModel::ColumnCount; ++c) {
        // The designed width, or what the cells need in the language shown: the footer's
        // "Período:" is wider than "Period:".
        const int cells = c == SpinTableModel::Title ? 0 : static_cast<QAbstractItemView *>(AdvStringGrid1)->sizeHintForColumn(c);
        AdvStringGrid1->setColumnWidth(c, std::max(widths[c], cells));
    }
}

void Tfm_report::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    keepAboveOwner(*this, mainWindow_);
    if (event->spontaneous())
        return;
    if (mainWindow_)
        move(mainWindow_->frameGeometry().center() - rect().center());
    const QDateTime now = clock_.now();
    shownAt_ = now.time();
    calendar_from->setSelectedDate(now.date());
    calendar_Until->setSelectedDate(now.date());
}

QDateTime Tfm_report::periodEnd(QCalendarWidget *calendar) const
{
    return QDateTime(calendar->selectedDate(), shownAt_);
}

void Tfm_report::bt_see_periodClick()
{
    const QDateTime from = periodEnd(calendar_from), until = periodEnd(calendar_Until);
    model_.setReport(buildSpinReport(logsFolder_(), from, until));
    AdvStringGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setColumnWidths();
    const QStringList &unreadable = model_.report().unreadable;
    if (!unreadable.isEmpty())
        dialogs_.message(text("tx_unreadable") + u'\n' + unreadable.join(u'\n'));
}

void Tfm_report::bt_savetodocClick()
{
    if (!model_.hasResults())
        return;
    const SpinReport &report = model_.report();
    // The dialog is titled like the button that opened it.
    const QString path = dialogs_.saveFileName(QString(bt_savetodoc->text()).remove(u'&'), logsFolder_(),
                                               report.fileStem() + QStringLiteral(".docx"),
                                               text("tx_word_files") + QStringLiteral("|*.docx"), this);
    if (path.isEmpty())
        return;
    const ExportResult r = saveDocx(report, path);
    if (!r.ok)
        dialogs_.message(r.error);
}

void Tfm_report::bt_excellClick()
{
    if (!model_.hasResults())
        return;
    // Asked like the Word file, so the operator knows where the workbook went (and that an
    // earlier one of the same period is about to be replaced).
    const SpinReport &report = model_.report();
    const QString path = dialogs_.saveFileName(QString(bt_excell->text()).remove(u'&'), logsFolder_(),
                                               report.fileStem() + QStringLiteral(".xlsx"),
                                               text("tx_excel_files") + QStringLiteral("|*.xlsx"), this);
    if (path.isEmpty())
        return;
    const ExportResult r = saveXlsx(report, path);
    if (!r.ok)
        dialogs_.message(r.error);
}

void Tfm_report::bt_previewClick()
{
    if (!model_.hasResults())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Quelvora - SPIN REPORT"));
    // The preview follows whatever the print dialog left, confirmed or not.
    printing_->printSetup(printer, this);
    const SpinReport report = model_.report();
    const QDate today = clock_.now().date();
    printing_->preview(printer, [report, today](QPrinter &p) { printSpinReport(p, report, today); }, this);
}

} // namespace qv
