/*
 * Builds the browser's three widget groups (folder row, filter row, and list with letter tabs)
 * under the given parent widget, and wires each control to a FileBrowser call. FileBrowser signals
 * push the filter text, Sub state, file count, folder problem, current folder and tab colour back
 * into the widgets. The panel holds no data beyond widget pointers, and the folder combo is
 * rebuilt from scratch on each folder change. A one-second timer forwards ticks to the browser.
 * Accessible names come from tooltips or NamedText objects, so a language file can rename them.
 */
#include "browser/browser_panel.h"

#include "browser/favourites_view.h"
#include "browser/file_list_view.h"
#include "core/drag_mime.h"
#include "i18n/named_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// An icon says nothing to a screen reader: such a button is named by its tip, and a language
// file renames it with the tip.
QToolButton *iconButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setAutoRaise(true);
    return b;
}

// A control named by its tip (see iconButton).
template <class W>
W *tipNamed(W *w, const QString &hint)
{
    w->setToolTip(hint);
    w->setAccessibleName(hint);
    return w;
}

// Drags the folder shown onto a favourite tab.
class FolderDragHandle : public QToolButton {
public:
    // The accessible name copies the translated tooltip, since the folder icon alone names nothing
    // to a screen reader.
    FolderDragHandle(FileBrowser &browser, QWidget *parent) : QToolButton(parent), browser_(browser)
    {
        setObjectName(QStringLiteral("bt_dragfolder"));
        setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        setToolTip(tr("Drag this folder onto a favourite tab"));
        setAccessibleName(toolTip());
        setAutoRaise(true);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Remembered so that a later move can measure how far the pointer has gone since the
        // press.
        pressPos_ = e->position().toPoint();
        QToolButton::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // A drag starts only with the left button held and after moving at least the platform's
        // start distance, so a plain click stays a click.
        if (!(e->buttons() & Qt::LeftButton)
            || (e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
            return;
        // Releases the pressed look before the drag takes over the mouse.
        setDown(false);
        auto *mime = new QMimeData;
        // The payload is the browser's current folder as UTF-8 under the favourite-folder MIME
        // type.
        mime->setData(QString::fromLatin1(kMimeFavouriteFolder), browser_.currentFolder().toUtf8());
        // QDrag takes ownership of the MIME data, and exec blocks until the drop ends.
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

private:
    FileBrowser &browser_;
    QPoint pressPos_;
};

} // namespace

// The panel is a QObject child of parentWidget and is deleted with it; each widget it creates is
// parented into one of the three groups.
BrowserPanel::BrowserPanel(FileBrowser &browser, AppSettings &cfg, QWidget *parentWidget, Favourites *favourites)
    : QObject(parentWidget), browser_(browser)
{
    // --- folder row
    folderRow_ = new QWidget(parentWidget);
    auto *folderColumn = new QVBoxLayout(folderRow_);
    folderColumn->setContentsMargins(0, 0, 0, 0);
    folderColumn->setSpacing(2);
    // The favourites tabs sit above the folder line only when a Favourites object was given.
    if (favourites)
        folderColumn->addWidget(makeFavouritesRow(*favourites, browser, folderRow_));
    auto *folderLayout = new QHBoxLayout;
    folderColumn->addLayout(folderLayout);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(2);
    files_ = iconButton(folderRow_, "bt_files", QStyle::SP_DirHomeIcon, QStringLiteral("Mostra pasta de arquivos/scripts"));
    // Its checked state is set from the browser after each click rather than toggled by the button
    // itself.
    files_->setCheckable(true);
    combo_ = new QComboBox(folderRow_);
    combo_->setObjectName(QStringLiteral("DirectoryListBox1"));
    combo_->setAccessibleName(tr("Folder"));
    // The picker's entry at the foot of the list, under a name a language file reaches.
    otherFolder_ = new NamedText("tx_other_folder", QStringLiteral("Other folder…"), combo_);
    // fillFolderCombo adds the picker entry last, so a rename updates the last item; an empty
    // combo is left alone.
    connect(otherFolder_, &NamedText::textChanged, this, [this](const QString &text) {
        if (combo_->count() > 0)
            combo_->setItemText(combo_->count() - 1, text);
    });
    combo_->setMaxVisibleItems(20);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this policy the combo is sized from ten characters plus the icon rather than its
    // longest folder name, so deep paths do not widen the row.
    combo_->setMinimumContentsLength(10);
    auto *refresh = iconButton(folderRow_, "bt_refresh", QStyle::SP_BrowserReload, QStringLiteral("refresh"));
    // The folder shown, to drag onto a favourite tab.
    auto *dragFolder = new FolderDragHandle(browser, folderRow_);
    folderLayout->addWidget(dragFolder);
    folderLayout->addWidget(files_);
    folderLayout->addWidget(combo_, 1);
    folderLayout->addWidget(refresh);

    // --- filter row
    filterRow_ = new QWidget(parentWidget);
    auto *filterLayout = new QHBoxLayout(filterRow_);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(4);
    filter_ = new QLineEdit(filterRow_);
    filter_->setObjectName(QStringLiteral("Filtro"));
    filter_->setAccessibleName(tr("Filter"));
    filter_->setPlaceholderText(tr("filter"));
    filter_->setClearButtonEnabled(true);
    // The box's own clear button shows an icon only.
    for (QToolButton *clear : filter_->findChildren<QToolButton *>()) {
        clear->setObjectName(QStringLiteral("bt_clear_filter"));
        tipNamed(clear, tr("Clear the filter"));
    }
    auto *all = tipNamed(new QPushButton(QStringLiteral("Tudo"), filterRow_), QStringLiteral("Mostra todos os arquivos"));
    all->setObjectName(QStringLiteral("bt_showall"));
    auto *today = tipNamed(new QPushButton(QStringLiteral("Hoje"), filterRow_), QStringLiteral("Mostra os arquivos de hoje (mmdd...)"));
    today->setObjectName(QStringLiteral("bt_today"));
    sub_ = tipNamed(new QCheckBox(QStringLiteral("Sub"), filterRow_), tr("Include sub-folders"));
    sub_->setObjectName(QStringLiteral("ck_sub"));
    duration_ = tipNamed(new QCheckBox(QStringLiteral("Duration"), filterRow_), QStringLiteral("Read all audio durations (slow)"));
    duration_->setObjectName(QStringLiteral("ck_duration"));
    count_ = tipNamed(new QLabel(QStringLiteral("0"), filterRow_), tr("Files found"));
    count_->setObjectName(QStringLiteral("lblNumberFound"));
    count_->setMinimumWidth(48);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    copy_ = tipNamed(new QPushButton(tr("Copy"), filterRow_), tr("Copy the selected files into the carts"));
    copy_->setObjectName(QStringLiteral("bt_copy"));
    // Starts disabled; the browser's copyEnabled signal and the list's selection state turn it on.
    copy_->setEnabled(false);
    filterLayout->addWidget(filter_, 1);
    filterLayout->addWidget(all);
    filterLayout->addWidget(today);
    filterLayout->addWidget(sub_);
    filterLayout->addWidget(duration_);
    filterLayout->addWidget(count_);
    filterLayout->addWidget(copy_);
    // Two small arrow buttons stacked in one widget act as a spin control for the list's font
    // size.
    auto *fontSpin = new QWidget(filterRow_);
    fontSpin->setObjectName(QStringLiteral("bt_resize_fontes_filelist"));
    fontSpin->setToolTip(QStringLiteral("Change filelist font size"));
    auto *fontColumn = new QVBoxLayout(fontSpin);
    fontColumn->setContentsMargins(0, 0, 0, 0);
    fontColumn->setSpacing(0);
    auto *fontUp = tipNamed(new QToolButton(fontSpin), tr("Larger file list font"));
    fontUp->setObjectName(QStringLiteral("bt_fontlist_up"));
    fontUp->setArrowType(Qt::UpArrow);
    fontUp->setFixedSize(18, 11);
    auto *fontDown = tipNamed(new QToolButton(fontSpin), tr("Smaller file list font"));
    fontDown->setObjectName(QStringLiteral("bt_fontlist_down"));
    fontDown->setArrowType(Qt::DownArrow);
    fontDown->setFixedSize(18, 11);
    fontColumn->addWidget(fontUp);
    fontColumn->addWidget(fontDown);
    filterLayout->addWidget(fontSpin);

    // --- the list and its letter tabs
    listArea_ = new QWidget(parentWidget);
    auto *listLayout = new QHBoxLayout(listArea_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    list_ = new FileListView(browser, cfg, listArea_);
    auto *listColumn = new QVBoxLayout;
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(list_, 1);
    problem_ = new QLabel(listArea_);
    problem_->setObjectName(QStringLiteral("lblFolderProblem"));
    problem_->setAccessibleName(tr("Folder problem"));
    problem_->setWordWrap(true);
    // A dark red strip that stays hidden until the browser reports a non-empty problem text.
    problem_->setStyleSheet(QStringLiteral("QLabel { background: #5a1010; color: white; padding: 4px; }"));
    problem_->hide();
    listColumn->addWidget(problem_);
    listLayout->addLayout(listColumn, 1);
    auto *tabColumn = new QWidget(listArea_);
    tabColumn->setObjectName(QStringLiteral("TabSet1"));
    tabColumn->setAccessibleName(tr("Filter by first letter"));
    // What a screen reader calls the letter tabs, under names a language file reaches.
    auto *allLetters = new NamedText("tx_all_letters", tr("All letters"), tabColumn);
    auto *noLetter = new NamedText("tx_no_letter", tr("No letter"), tabColumn);
    auto *letter = new NamedText("tx_letter", tr("Letter %1"), tabColumn);
    auto *tabLayout = new QVBoxLayout(tabColumn);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    tabs_ = new QButtonGroup(this);
    tabs_->setExclusive(true);
    // Tabs in order are "*", A to Z, 0 to 9 and an empty one, 38 in all; each passes its own
    // string to TabSet1Change.
    QStringList letters{QStringLiteral("*")};
    for (char c = 'A'; c <= 'Z'; ++c)
        letters << QString(QChar::fromLatin1(c));
    for (char c = '0'; c <= '9'; ++c)
        letters << QString(QChar::fromLatin1(c));
    letters << QString();
    for (const QString &l : letters) {
        auto *t = new QToolButton(tabColumn);
        t->setText(l);
        t->setCheckable(true);
        t->setAutoRaise(true);
        t->setFixedWidth(22);
        // An ignored vertical size with stretch 1 lets the 38 tabs share the column's height
        // evenly, however short it is.
        t->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        // Example: the text "Letter %1" and the tab "B" give "Letter B"; "*" and the empty tab
        // take the other two names.
        auto name = [l, allLetters, noLetter, letter] {
            return l == QLatin1String("*") ? allLetters->text() : l.isEmpty() ? noLetter->text() : letter->text().arg(l);
        };
        t->setAccessibleName(name());
        // With t as the context, the connection ends when the tab goes; a change to any of the
        // three texts renames each tab.
        for (NamedText *n : {allLetters, noLetter, letter})
            connect(n, &NamedText::textChanged, t, [t, name] { t->setAccessibleName(name()); });
        tabs_->addButton(t);
        tabLayout->addWidget(t, 1);
        connect(t, &QToolButton::clicked, this, [this, l] { browser_.TabSet1Change(l); });
    }
    listLayout->addWidget(tabColumn);
    // Restyled on each stateChanged, so the checked tab is lime or cream as tabSelectedLime says.
    auto paintTabs = [this, tabColumn] {
        tabColumn->setStyleSheet(browser_.tabSelectedLime
                                     ? QStringLiteral("QToolButton { font-size: 8pt; padding: 0; } QToolButton:checked { background: lime; color: black; }")
                                     : QStringLiteral("QToolButton { font-size: 8pt; padding: 0; } QToolButton:checked { background: #FFFBF0; color: black; }"));
    };
    paintTabs();

    // --- wiring
    connect(filter_, &QLineEdit::textEdited, this, [this](const QString &t) { browser_.FiltroChange(t); });
    connect(&browser, &FileBrowser::filterTextChanged, this, [this](const QString &t) {
        // Comparing first leaves the cursor where it is when the text already matches.
        if (filter_->text() != t)
            filter_->setText(t);
    });
    connect(all, &QPushButton::clicked, this, [this] { browser_.bt_showallClick(); });
    connect(today, &QPushButton::clicked, this, [this] { browser_.bt_todayClick(); });
    // setChecked does not emit clicked, so the browser's subChanged echo does not loop back.
    connect(sub_, &QCheckBox::clicked, this, [this](bool on) { browser_.ck_subClick(on); });
    connect(&browser, &FileBrowser::subChanged, sub_, [this](bool on) { sub_->setChecked(on); });
    connect(duration_, &QCheckBox::clicked, this, [this](bool on) { browser_.ck_durationClick(on); });
    connect(refresh, &QToolButton::clicked, this, [this] { browser_.bt_refreshClick(); });
    connect(files_, &QToolButton::clicked, this, [this] {
        browser_.bt_filesClick();
        files_->setChecked(browser_.showingScripts);
    });
    connect(&browser, &FileBrowser::countChanged, count_, [this](int n) { count_->setText(QString::number(n)); });
    connect(&browser, &FileBrowser::folderProblemChanged, problem_, [this](const QString &text) {
        problem_->setText(text);
        problem_->setAccessibleDescription(text);
        problem_->setVisible(!text.isEmpty());
    });
    // Each folder change rebuilds the combo.
    connect(&browser, &FileBrowser::folderChanged, this, &BrowserPanel::fillFolderCombo);
    connect(&browser, &FileBrowser::stateChanged, this, paintTabs);
    // activated fires for user choices only; the picker entry's data is an empty string, which is
    // handed on like any path.
    connect(combo_, &QComboBox::activated, this, [this](int i) {
        const QString path = combo_->itemData(i).toString();
        browser_.directorylistbox1Change(path);
    });
    connect(copy_, &QPushButton::clicked, this, &BrowserPanel::copyClicked);
    connect(fontUp, &QToolButton::clicked, list_, &FileListView::Font_maior_listboxClick);
    connect(fontDown, &QToolButton::clicked, list_, &FileListView::Font_menor_listboxClick);
    // The browser can ask for a copy too; that request leaves through the same copyClicked signal
    // as the button.
    connect(&browser, &FileBrowser::copyRequested, this, &BrowserPanel::copyClicked);
    connect(&browser, &FileBrowser::copyEnabled, copy_, &QPushButton::setEnabled);
    // selectionEmptied carries true when nothing is selected, hence the negation.
    connect(list_, &FileListView::selectionEmptied, copy_, [this](bool empty) { copy_->setEnabled(!empty); });

    seconds_ = new QTimer(this);
    seconds_->setObjectName(QStringLiteral("browserSeconds"));
    // Ticks once a second from construction; secondTimer lets the owner stop it.
    seconds_->setInterval(1000);
    connect(seconds_, &QTimer::timeout, this, [this] { browser_.secondTick(); });
    seconds_->start();
    // Filled once here for the folder shown at start; later fills follow folderChanged.
    fillFolderCombo(browser.currentFolder());
}

void BrowserPanel::fillFolderCombo(const QString &folder)
{
    // The folder and the folders above it, then the usual places, then the picker.
    combo_->clear();
    const QIcon dirIcon = combo_->style()->standardIcon(QStyle::SP_DirIcon);
    QStringList chain;
    // Walks up through parentFolder until it gives an empty string, prepending each step, so the
    // top folder comes first and the shown folder last.
    for (QString f = folder; !f.isEmpty(); f = parentFolder(f))
        chain.prepend(f);
    for (int i = 0; i < chain.size(); ++i) {
        // Each level is indented two more spaces; "/" keeps its own text because dirName gives an
        // empty name for the root.
        const QString label = QString(i * 2, u' ') + (chain[i] == QLatin1String("/") ? chain[i] : QDir(chain[i]).dirName());
        combo_->addItem(dirIcon, label, chain[i]);
    }
    // The shown folder is the last chain entry; with an empty folder this index is -1, and the
    // first entry is selected instead.
    const int current = combo_->count() - 1;
    for (const auto loc : {QStandardPaths::HomeLocation, QStandardPaths::MusicLocation, QStandardPaths::DesktopLocation}) {
        const QString p = QStandardPaths::writableLocation(loc);
        // Home, Music and Desktop are added only when the location exists as a folder.
        if (!p.isEmpty() && QFileInfo(p).isDir())
            combo_->addItem(dirIcon, QStandardPaths::displayName(loc), p);
    }
    // The picker entry carries no icon and an empty path, and must stay last for the rename in the
    // constructor.
    combo_->addItem(otherFolder_->text(), QString());
    combo_->setCurrentIndex(std::max(current, 0));
    // The tooltip shows the full path that the indented name shortens.
    combo_->setToolTip(folder);
}

} // namespace qv
