/*
 * Shows the browser's model as a multi-column tree view and forwards the operator's clicks, header
 * clicks, keys, drags and context-menu choices to FileBrowser. It reflects the browser's signals
 * back as the sort mark and the busy cursor. Column widths and font size are clamped from
 * AppSettings on start and written back as they change. Header captions, the keys description and
 * menu entries are owned objects named for the language file; showHeaderTexts() finds the header
 * texts again by those names. The selection queries return model rows in ascending order and
 * copies of their records.
 */
#include "browser/file_list_view.h"

#include "browser/file_row_mime.h"
#include "core/drag_mime.h"
#include "i18n/named_text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>
#include <array>

namespace qv {

namespace {

// The list's font never goes below what the window's layout holds it at, nor above what a
// stored size may start with.
constexpr int kMinFontSize = 10;
constexpr int kMaxStoredFontSize = 14;

// The widths each saved column may take, whatever the settings file says.
struct WidthRange {
    int min, max;
};
// Clamp ranges for the Name, Duration, Size and Date columns, in that column order.
constexpr std::array<WidthRange, 4> kWidthRanges = {{{100, 1000}, {50, 210}, {50, 210}, {100, 300}}};

} // namespace

FileListView::FileListView(FileBrowser &browser, AppSettings &cfg, QWidget *parent)
    : QTreeView(parent), browser_(browser), cfg_(cfg)
{
    setObjectName(QStringLiteral("vst_filelistbox"));
    setAccessibleName(tr("File list"));
    // Texts that belong to no control of their own, under names a language file reaches:
    // the keys the list answers to (what a screen reader adds to its name) and the headers.
    auto *keys = new NamedText("tx_list_keys", tr("Enter copies the selected files into the carts, F2 renames, Delete deletes."), this);
    setAccessibleDescription(keys->text());
    connect(keys, &NamedText::textChanged, this, &QWidget::setAccessibleDescription);
    const std::pair<const char *, const char *> headers[] = {
        {"hd_name", "Name"}, {"hd_duration", "Duration"}, {"hd_size", "Size (kB)"}, {"hd_date", "Date Modified"},
        {"hd_directory", "Directory"},
        {"hd_size_hint", "Duration sort may take time the first time, click again or press ESC to abort the sort."}};
    // A change to any header text rebuilds every caption. Until one changes, the model's built-in
    // captions show.
    for (const auto &[name, text] : headers) {
        auto *t = new NamedText(name, QString::fromLatin1(text), this);
        connect(t, &NamedText::textChanged, this, &FileListView::showHeaderTexts);
    }
    // The menu's entries live as long as the list, so that a language file renames them.
    const std::pair<const char *, QString> entries[] = {
        {"rename_listbox", tr("Rename")}, {"Mp3Tag1_listbox", tr("Mp3 Tag")}, {"Font_maior_listbox", tr("Font +")},
        {"Font_menor_listbox", tr("Font -")}, {"delete_listbox", tr("Delete")}};
    // The order of `menuActions_` is relied on by index in the connects below and in
    // contextMenuEvent().
    for (const auto &[name, text] : entries) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        menuActions_.push_back(a);
    }
    connect(menuActions_[0], &QAction::triggered, this, &FileListView::rename_listboxClick);
    connect(menuActions_[1], &QAction::triggered, this, &FileListView::Mp3Tag1_listboxClick);
    connect(menuActions_[2], &QAction::triggered, this, &FileListView::Font_maior_listboxClick);
    connect(menuActions_[3], &QAction::triggered, this, &FileListView::Font_menor_listboxClick);
    connect(menuActions_[4], &QAction::triggered, this, &FileListView::delete_listboxClick);
    setModel(&browser.model());
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Clicking a row that is already selected starts the rename; F2 is handled in
    // keyReleaseEvent().
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    // Drags only leave the list; startDrag() builds the payload itself.
    setDragDropMode(QAbstractItemView::DragOnly);
    setAlternatingRowColors(false);
    setStyleSheet(QStringLiteral(
        "QTreeView { background: black; color: #C0DCC0; gridline-color: #303030; }"
        "QTreeView::item:selected { color: lime; background: #203820; }"
        "QTreeView::item:hover { color: lime; }"
        "QTreeView QLineEdit { background: black; color: lime; }"));

    auto *h = header();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setSortIndicator(kListName, Qt::AscendingOrder);
    h->setStretchLastSection(true);
    h->setMinimumSectionSize(50);
    // Called before the sectionResized connection exists, so these clamped widths are shown but
    // not written into the settings yet.
    applyStoredWidths(0);
    // Beside the duration, where a glance compares items; the directory stays the last column.
    h->moveSection(h->visualIndex(kListLoudness), kListDuration + 1);
    setColumnWidth(kListLoudness, 64);
    showLoudnessColumn();
    // The setting names are used as they stand: the Duration width goes into `flb_size_width`,
    // Size into `flb_date_width` and Date into `flb_dir_width`, matching applyStoredWidths(). The
    // Directory and LUFS widths are not stored.
    connect(h, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        switch (section) {
        case kListName: cfg_.flb_name_width = size; break;
        case kListDuration: cfg_.flb_size_width = size; break;
        case kListSize: cfg_.flb_date_width = size; break;
        case kListDate: cfg_.flb_dir_width = size; break;
        default: break;
        }
    });
    connect(h, &QHeaderView::sectionClicked, this, [this](int section) {
        // A header click is ignored while any mouse button other than the left one is held.
        if (QApplication::mouseButtons() & ~Qt::LeftButton)
            return;
        browser_.vst_filelistboxHeaderClick(section);
    });
    connect(&browser, &FileBrowser::sortChanged, this, &FileListView::showSortMark);
    connect(&browser, &FileBrowser::sortFinished, this, [this] { unsetCursor(); });
    // The busy cursor follows `browser_.sorting` on every state change.
    connect(&browser, &FileBrowser::stateChanged, this, [this] {
        if (browser_.sorting)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
    });
    connect(&browser, &FileBrowser::focusList, this, [this] { setFocus(); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { browser_.vst_filelistboxClick(i.row()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { browser_.vst_filelistboxDblClick(i.row()); });
    // Emits true when the selection has become empty.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectionEmptied(!selectionModel()->hasSelection()); });

    const QStyle *st = style();
    // Indexed by FileKind value (0 audio through 5 ".."); any kind outside 0..5 gets no icon.
    const std::array<QIcon, 6> icons = {
        st->standardIcon(QStyle::SP_MediaVolume),            // audio
        st->standardIcon(QStyle::SP_MediaPlay),              // video
        st->standardIcon(QStyle::SP_FileDialogContentsView), // picture
        st->standardIcon(QStyle::SP_FileDialogDetailedView), // script and others
        st->standardIcon(QStyle::SP_DirIcon),                // folder
        st->standardIcon(QStyle::SP_FileDialogToParent),     // ".."
    };
    browser.model().iconFor = [icons](qint32 kind) -> QVariant {
        return kind >= 0 && kind < qint32(icons.size()) ? QVariant(icons[size_t(kind)]) : QVariant();
    };
    // A stored font size starts capped at 14, and applyFontSize() raises it to at least 10.
    applyFontSize(std::min(cfg.flb_font_size, kMaxStoredFontSize));
}

void FileListView::applyStoredWidths(int treeWidth)
{
    std::array<int, 4> w = {cfg_.flb_name_width, cfg_.flb_size_width, cfg_.flb_date_width, cfg_.flb_dir_width};
    // Widths too large for the list are replaced with shares of it. For a width of 800: a Name
    // over 800 becomes 400, a Duration over 400 becomes 136, a Size over 400 becomes 272 and a
    // Date over 800 becomes 150. The clamp below then cuts the 272 to 210.
    if (treeWidth > 0) {
        if (w[kListName] > treeWidth)
            w[kListName] = treeWidth / 2;
        if (w[kListDuration] > treeWidth / 2)
            w[kListDuration] = int(0.17 * treeWidth);
        if (w[kListSize] > treeWidth / 2)
            w[kListSize] = int(0.34 * treeWidth);
        if (w[kListDate] > treeWidth)
            w[kListDate] = 150;
    }
    for (int c = kListName; c <= kListDate; ++c)
        w[size_t(c)] = std::clamp(w[size_t(c)], kWidthRanges[size_t(c)].min, kWidthRanges[size_t(c)].max);
    // Measured against the list, they are what it shows from now on (the settings keep
    // the stored values until then): kept also where a column had that width already and
    // reports no change.
    if (treeWidth > 0) {
        // Written directly because setColumnWidth() emits nothing when a column already has that
        // width.
        cfg_.flb_name_width = w[kListName];
        cfg_.flb_size_width = w[kListDuration];
        cfg_.flb_date_width = w[kListSize];
        cfg_.flb_dir_width = w[kListDate];
    }
    for (int c = kListName; c <= kListDate; ++c)
        setColumnWidth(c, w[size_t(c)]);
}

void FileListView::showLoudnessColumn()
{
    // The LUFS column shows only when the loudness settings ask for it.
    setColumnHidden(kListLoudness, !cfg_.loudness.listColumn);
}

void FileListView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    // The stored widths are measured against the list once it has its first size.
    if (!widthsFitted_ && !event->spontaneous()) {
        widthsFitted_ = true;
        applyStoredWidths(width());
    }
}

std::vector<int> FileListView::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    // Sorted so that callers get rows in list order, not in the order they were picked.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<TFileListData> FileListView::selectedRecords() const
{
    std::vector<TFileListData> records;
    // Copies each record, so later re-sorts or a rescan do not change what the caller holds.
    for (int row : selectedRows())
        records.push_back(browser_.model().row(row));
    return records;
}

void FileListView::deselectPath(const QString &fullPath)
{
    // Only the first selected row with this path is deselected; no match leaves the selection
    // unchanged.
    for (const QModelIndex &i : selectionModel()->selectedRows()) {
        if (browser_.model().row(i.row()).fullPath() == fullPath) {
            deselect(i.row());
            return;
        }
    }
}

void FileListView::deselect(int row)
{
    selectionModel()->select(model()->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

int FileListView::focusedRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void FileListView::showSortMark(int column, bool ascending)
{
    if (column < 0) {
        // A column of -1 removes the sort mark.
        header()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    // Enter and Escape act when the key is let go; Delete asks first.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F2:
        event->accept();
        return;
    case Qt::Key_Delete:
        event->accept();
        delete_listboxClick();
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

void FileListView::keyReleaseEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        browser_.enterKey();
        break;
    case Qt::Key_F2:
        rename_listboxClick();
        break;
    case Qt::Key_Escape:
        browser_.escapeKey();
        break;
    default:
        QTreeView::keyReleaseEvent(event);
        return;
    }
    event->accept();
}

void FileListView::enterEvent(QEnterEvent *event)
{
    QTreeView::enterEvent(event);
    // Moving the mouse into the list takes the focus, except while a name is being edited.
    if (!browser_.renaming && state() != QAbstractItemView::EditingState)
        setFocus(Qt::MouseFocusReason);
}

QMimeData *FileListView::dragData() const
{
    // A drag loads the focused row, whatever else is selected.
    const int row = focusedRow();
    if (row < 0)
        return nullptr;
    auto *mime = new QMimeData;
    // The payload is a single row encoded under the list's own MIME type.
    mime->setData(QString::fromLatin1(kMimeFileListRow), encodeFileRow(browser_.model().row(row)));
    return mime;
}

void FileListView::startDrag(Qt::DropActions)
{
    QMimeData *mime = dragData();
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Only a copy is offered, so the file stays in the list.
    drag->exec(Qt::CopyAction);
}

bool FileListView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!index.isValid())
        return QTreeView::edit(index, trigger, event);
    // Only the name is edited, whichever cell was clicked; once at a time.
    const QModelIndex name = index.sibling(index.row(), kListName);
    // A second edit is refused while one is open.
    if (state() == QAbstractItemView::EditingState)
        return false;
    // Any clicked cell edits the row's Name cell. The browser's `renaming` flag is set only when
    // the editor actually opened.
    const bool started = QTreeView::edit(name, trigger, event);
    if (started)
        browser_.renaming = true;
    return started;
}

void FileListView::rename_listboxClick()
{
    if (currentIndex().isValid())
        edit(currentIndex(), QAbstractItemView::EditKeyPressed, nullptr);
}

void FileListView::Mp3Tag1_listboxClick()
{
    const int row = focusedRow();
    // Nothing happens when no row has focus or no tag editor hook is set.
    if (row >= 0 && openTagEditor)
        openTagEditor(browser_.model().row(row));
}

void FileListView::applyFontSize(int points)
{
    QFont f(QStringLiteral("Verdana"));
    // Sizes below 10 points are raised to 10. The size actually applied is saved to the settings.
    f.setPointSize(std::max(points, kMinFontSize));
    setFont(f);
    cfg_.flb_font_size = f.pointSize();
}

void FileListView::Font_maior_listboxClick()
{
    // Steps the font by 2 points and then refreshes the file list.
    applyFontSize(font().pointSize() + 2);
    browser_.refresh_file_list();
}

void FileListView::Font_menor_listboxClick()
{
    applyFontSize(font().pointSize() - 2);
    browser_.refresh_file_list();
}

void FileListView::delete_listboxClick()
{
    // Passes the selected rows in ascending order; the browser keeps only file rows and asks the
    // operator before deleting.
    browser_.deleteRows(selectedRows());
}

void FileListView::showHeaderTexts()
{
    auto text = [this](const char *name) {
        // A missing text gives an empty caption, which setHeaderTexts() treats as keeping the
        // built-in one.
        const auto *t = findChild<NamedText *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        return t ? t->text() : QString();
    };
    browser_.model().setHeaderTexts(
        {text("hd_name"), text("hd_duration"), text("hd_size"), text("hd_date"), text("hd_directory")}, text("hd_size_hint"));
}

void FileListView::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click selects the row under it first.
    const QModelIndex at = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    // Right-clicking an unselected row makes it current. Right-clicking a selected row keeps a
    // multi-row selection for the menu.
    if (at.isValid() && !selectionModel()->isSelected(at))
        setCurrentIndex(at);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu_listbox"));
    menu.setAccessibleName(tr("File list menu"));
    // Mp3 Tag is greyed out when no tag editor hook is set.
    menuActions_[1]->setEnabled(bool(openTagEditor));
    menu.addActions({menuActions_[0], menuActions_[1], menuActions_[2], menuActions_[3]});
    menu.addSeparator();
    menu.addAction(menuActions_[4]);
    // Blocks until the menu closes. The chosen action's handler runs on the same entries created
    // in the constructor.
    menu.exec(event->globalPos());
}

} // namespace qv
