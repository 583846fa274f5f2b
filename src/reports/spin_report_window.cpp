/*
 * Runs the spin report window: two calendars pick a period, a grid bound to a SpinTableModel shows
 * the count, and buttons export or print what the model holds. Counting from the day files runs on
 * the UI thread. Counting from the database, and listing its studios, runs through QtConcurrent
 * and a QFutureWatcher whose finished handler fills the grid or the studio filter back on the UI
 * thread. The on-screen texts are NamedText children looked up by name, so a language file can
 * replace them; showColumnNames pushes them into the model and combos. The shared state is
 * shownAt_, the time both period ends carry, counting_, which blocks a second database count, and
 * conninfo_, which decides whether the database controls are offered.
 */
#include "spin_report_window.h"

#include "controls/owned_window.h"
#include "report_exports.h"
#include "report_print.h"
#include "spin_database.h"
#include "i18n/language_file.h"
#include "i18n/named_text.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFutureWatcher>
#include <QtConcurrent>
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

// The window is top-level (no parent) and keeps the main window only as a QPointer, used for
// centring and staying above it. Without a `printing`, the desktop's Qt printing is used.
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
    // Column -1 marks no column as sorted, since the rows arrive in the counter's order.
    AdvStringGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // The view's own sorting is not enabled, so clicking a header only moves the indicator, and
    // this connection has the model reorder its rows.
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

    // Where the plays are counted from: this PC's day files, or every studio's lines in
    // the station's database, all of them or one studio's.
    lbl_source_ = new QLabel(QStringLiteral("Count from:"), this);
    lbl_source_->setObjectName(QStringLiteral("lbl_source"));
    cb_source = new QComboBox(this);
    cb_source->setObjectName(QStringLiteral("cb_source"));
    cb_source->addItem(QStringLiteral("Day files of this PC"));
    cb_source->addItem(QStringLiteral("Station database"));
    cb_source->setAccessibleName(spokenText(lbl_source_->text()));
    lbl_source_->setBuddy(cb_source);
    lbl_studio_ = new QLabel(QStringLiteral("Studio:"), this);
    lbl_studio_->setObjectName(QStringLiteral("lbl_studio"));
    cb_studio = new QComboBox(this);
    cb_studio->setObjectName(QStringLiteral("cb_studio"));
    cb_studio->addItem(QStringLiteral("All studios"));
    cb_studio->setAccessibleName(spokenText(lbl_studio_->text()));
    lbl_studio_->setBuddy(cb_studio);
    connect(cb_source, &QComboBox::currentIndexChanged, this, &Tfm_report::sourceChanged);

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
        {"tx_database_failed", QStringLiteral("The station database could not be read:")},
        {"tx_all_studios", QStringLiteral("All studios")},
        {"tx_source_files", QStringLiteral("Day files of this PC")},
        {"tx_source_database", QStringLiteral("Station database")},
    };
    // Each text becomes a direct child named by its key, which is how text() finds it; a change to
    // any one of them re-applies them all.
    for (const auto &[name, text] : texts) {
        auto *t = new NamedText(name, text, this);
        connect(t, &NamedText::textChanged, this, &Tfm_report::showColumnNames);
    }
    // Applied once here so the grid and combos have their texts before the first showing.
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
    // Above the grid, so the calendars keep their room in the window's designed size.
    auto *source = new QHBoxLayout;
    source->addWidget(lbl_source_);
    source->addWidget(cb_source, 1);
    source->addSpacing(12);
    source->addWidget(lbl_studio_);
    source->addWidget(cb_studio, 1);
    right->addLayout(source);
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
    // Set here as well so a period asked for before any showing still has a time of day.
    shownAt_ = clock_.now().time();
    // conninfo_ is not set yet, so this hides the database controls and leaves the source on the
    // day files.
    showDatabaseControls();
}

Tfm_report::~Tfm_report() = default;

void Tfm_report::setDatabase(std::function<QString()> conninfo)
{
    conninfo_ = std::move(conninfo);
    showDatabaseControls();
}

bool Tfm_report::countsFromDatabase() const
{
    // A hidden source combo means the day files even if it still points at the database. isHidden
    // reflects an explicit hide, while isVisible would be false for every control before the
    // window is first shown.
    return !cb_source->isHidden() && cb_source->currentIndex() == 1;
}

QString Tfm_report::chosenStudio() const
{
    // Index 0 is the "All studios" entry; the empty result is what the database count takes as
    // every studio.
    return cb_studio->currentIndex() > 0 ? cb_studio->currentText() : QString();
}

void Tfm_report::showDatabaseControls()
{
    // The connection text is asked for afresh at each call, so a changed setting takes effect at
    // the next showing; a blank or all-space text counts as no database.
    const bool offered = conninfo_ && !conninfo_().trimmed().isEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{lbl_source_, cb_source, lbl_studio_, cb_studio})
        w->setVisible(offered);
    if (!offered)
        cb_source->setCurrentIndex(0);
    // Called explicitly because setCurrentIndex signals only when the index actually changes.
    sourceChanged();
}

void Tfm_report::sourceChanged()
{
    const bool database = countsFromDatabase();
    lbl_studio_->setEnabled(database);
    cb_studio->setEnabled(database);
    if (database)
        listStudios();
}

void Tfm_report::listStudios()
{
    // The connection text is read here on the UI thread and copied into the task, so the worker
    // never calls conninfo_.
    const QString conninfo = conninfo_ ? conninfo_() : QString();
    auto *watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
        watcher->deleteLater();
        // The error is not shown: on failure the list is empty and the filter offers only "All
        // studios".
        const QStringList studios = watcher->result();
        // The choice stays where it was when that studio is still there.
        const QString chosen = chosenStudio();
        cb_studio->clear();
        cb_studio->addItem(text("tx_all_studios"));
        cb_studio->addItems(studios);
        const int at = cb_studio->findText(chosen);
        // If studio "B" was chosen and is no longer listed, findText gives -1 and the filter falls
        // back to index 0, all studios.
        cb_studio->setCurrentIndex(chosen.isEmpty() || at < 0 ? 0 : at);
        emit studiosListed();
    });
    watcher->setFuture(QtConcurrent::run([conninfo] {
        QString error;
        return playLogStudios(conninfo, &error);
    }));
}

QString Tfm_report::text(const char *name) const
{
    // An unknown name yields an empty text, which the model treats as "keep the fixed text".
    const auto *t = findChild<NamedText *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    return t ? t->text() : QString();
}

void Tfm_report::showColumnNames()
{
    model_.setShownTexts({text("hd_seq"), text("hd_title"), text("hd_duration"), text("hd_qty")}, text("tx_period"),
                         text("tx_period_range"));
    cb_source->setItemText(0, text("tx_source_files"));
    cb_source->setItemText(1, text("tx_source_database"));
    cb_studio->setItemText(0, text("tx_all_studios"));
    // Widths are recomputed because a translated footer caption can need more room.
    setColumnWidths();
}

void Tfm_report::setColumnWidths()
{
    // The designed pixel widths per column, in Seq, Title, Duration, Qty order; each is a minimum.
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
    // Run on every show, including one where the window system restores the window.
    keepAboveOwner(*this, mainWindow_);
    // Spontaneous shows come from the window system, for example un-minimising. Only a show the
    // program asks for re-centres the window, re-checks the database and resets the calendars.
    if (event->spontaneous())
        return;
    // Offsets the window so its centre sits on the main window's frame centre.
    if (mainWindow_)
        move(mainWindow_->frameGeometry().center() - rect().center());
    showDatabaseControls();
    const QDateTime now = clock_.now();
    shownAt_ = now.time();
    // Both calendars start on today, so an immediate click counts just today: from equals until,
    // and periodDays yields one day.
    calendar_from->setSelectedDate(now.date());
    calendar_Until->setSelectedDate(now.date());
}

QDateTime Tfm_report::periodEnd(QCalendarWidget *calendar) const
{
    // Both ends share shownAt_, so until's time is never earlier than from's and periodDays never
    // drops a part day here. For example, shown at 14:30 with days D to D+2 selected, three days
    // are read.
    return QDateTime(calendar->selectedDate(), shownAt_);
}

void Tfm_report::bt_see_periodClick()
{
    const QDateTime from = periodEnd(calendar_from), until = periodEnd(calendar_Until);
    // The day files are counted at once on the UI thread, with no busy state.
    if (!countsFromDatabase()) {
        showReport(buildSpinReport(logsFolder_(), from, until));
        return;
    }
    // A count is already running; this also covers direct calls, which are not stopped by the
    // disabled button.
    if (counting_)
        return;
    // A year of every studio takes a moment: the window and the show go on meanwhile.
    counting_ = true;
    bt_see_period->setEnabled(false);
    setCursor(Qt::BusyCursor);
    struct Counted {
        SpinReport report;
        QString error;
    };
    auto *watcher = new QFutureWatcher<Counted>(this);
    connect(watcher, &QFutureWatcher<Counted>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const Counted c = watcher->result();
        counting_ = false;
        bt_see_period->setEnabled(true);
        unsetCursor();
        // On failure an empty report with the same period is shown. This clears the previous
        // count's rows but keeps the footer's range, and the message then follows.
        if (!c.error.isEmpty()) {
            SpinReport empty;
            empty.built = c.report.built;
            empty.first = c.report.first;
            empty.last = c.report.last;
            showReport(empty);
            dialogs_.message(text("tx_database_failed") + u'\n' + c.error);
            return;
        }
        showReport(c.report);
    });
    // countsFromDatabase is true only when showDatabaseControls found conninfo_ set, so it can be
    // called here. The connection text and the studio are fixed when the click is made.
    watcher->setFuture(QtConcurrent::run([conninfo = conninfo_(), from, until, studio = chosenStudio()] {
        Counted c;
        c.report = buildSpinReportFromDatabase(conninfo, from, until, studio, &c.error);
        return c;
    }));
}

void Tfm_report::showReport(const SpinReport &report)
{
    model_.setReport(report);
    // setReport brings back the counter's order, so the sort indicator is cleared to match.
    AdvStringGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setColumnWidths();
    const QStringList &unreadable = model_.report().unreadable;
    if (!unreadable.isEmpty())
        dialogs_.message(text("tx_unreadable") + u'\n' + unreadable.join(u'\n'));
    // Emitted on both paths: at once for the day files, and from the watcher's handler for the
    // database.
    emit reportShown();
}

void Tfm_report::bt_savetodocClick()
{
    // A report with no rows is neither exported nor printed, even though the grid still shows its
    // footer.
    if (!model_.hasResults())
        return;
    const SpinReport &report = model_.report();
    // The dialog is titled like the button that opened it.
    const QString path = dialogs_.saveFileName(QString(bt_savetodoc->text()).remove(u'&'), logsFolder_(),
                                               report.fileStem() + QStringLiteral(".docx"),
                                               text("tx_word_files") + QStringLiteral("|*.docx"), this);
    if (path.isEmpty())
        return;
    // model_.report() holds the rows as sorted on screen, because the model sorts them in place,
    // so the file keeps the grid's order.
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
    // The report and today's date are copied into the painter, so every page the preview redraws
    // uses the same snapshot.
    printing_->preview(printer, [report, today](QPrinter &p) { printSpinReport(p, report, today); }, this);
}

} // namespace qv
