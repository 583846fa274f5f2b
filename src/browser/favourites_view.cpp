/*
 * Shows the favourite folders of Favourites as a tab bar and turns drops and mouse releases into
 * calls on Favourites and FileBrowser. Whenever Favourites emits changed, refresh rebuilds every
 * tab's caption, tip, spoken name, font and current index from it, and the refreshing_ flag keeps
 * the currentChanged signals that rebuild causes from being taken as the operator's choice. A drop
 * hands the decoded folder and the browser's dir_old to Favourites; a left release opens the
 * active favourite through the browser; a right release either clears a tab or shows the menu.
 * makeFavouritesRow puts the bar beside the buttons that add and remove tabs.
 */
#include "browser/favourites_view.h"

#include "browser/file_row_mime.h"
#include "core/drag_mime.h"
#include "i18n/named_text.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

FavouriteTabBar::FavouriteTabBar(Favourites &favourites, FileBrowser &browser, QWidget *parent)
    : QTabBar(parent), favourites_(favourites), browser_(browser)
{
    setObjectName(QStringLiteral("AdvPageControl1"));
    setAccessibleName(tr("Favourite folders"));
    // What a screen reader calls a tab, under names a language file reaches.
    freeTab_ = new NamedText("tx_favourite_free", tr("Favourite %1, free"), this);
    usedTab_ = new NamedText("tx_favourite", tr("Favourite %1: %2"), this);
    connect(freeTab_, &NamedText::textChanged, this, &FavouriteTabBar::refresh);
    connect(usedTab_, &NamedText::textChanged, this, &FavouriteTabBar::refresh);
    // The menu's entries live as long as the tabs, so that a language file renames them.
    clearAction_ = new QAction(tr("Clear"), this);
    clearAction_->setObjectName(QStringLiteral("Clear_item_tabset"));
    clearAction_->setCheckable(true);
    // The clear mode is kept in Favourites::clearArmed both ways: checking the entry sets it, and
    // showMenu sets the check mark from it before each showing.
    connect(clearAction_, &QAction::toggled, this, [this](bool on) { favourites_.clearArmed = on; });
    fontUp_ = new QAction(tr("Font +"), this);
    fontUp_->setObjectName(QStringLiteral("Font_maior_tabsheet"));
    connect(fontUp_, &QAction::triggered, &favourites_, &Favourites::Font_maior_tabsheetClick);
    fontDown_ = new QAction(tr("Font -"), this);
    fontDown_->setObjectName(QStringLiteral("Font_menor_tabsheet"));
    connect(fontDown_, &QAction::triggered, &favourites_, &Favourites::Font_menor_tabsheetClick);
    setAcceptDrops(true);
    setExpanding(false);
    setUsesScrollButtons(true);
    setDrawBase(false);
    setStyleSheet(QStringLiteral("QTabBar::tab { height: 20px; padding: 0 4px; }"
                                 "QTabBar::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 yellow, stop:1 orange); color: black; }"));
    connect(&favourites, &Favourites::changed, this, &FavouriteTabBar::refresh);
    // Adding the first tab, removing tabs and setCurrentIndex inside refresh all emit
    // currentChanged; only changes made outside refresh reach setActive.
    connect(this, &QTabBar::currentChanged, this, [this](int i) {
        if (!refreshing_)
            favourites_.setActive(i);
    });
    // A folder opened from the list itself leaves no favourite selected.
    connect(&browser, &FileBrowser::favouriteTabCleared, this, [this] { favourites_.setActive(-1); });
    refresh();
}

void FavouriteTabBar::refresh()
{
    refreshing_ = true;
    const auto &tabs = favourites_.tabs();
    // Tabs are added or removed only at the end, so the count matches Favourites before any tab is
    // filled in.
    while (count() > int(tabs.size()))
        removeTab(count() - 1);
    while (count() < int(tabs.size()))
        addTab(QString());
    for (int i = 0; i < count(); ++i) {
        setTabText(i, tabs[size_t(i)].caption);
        setTabToolTip(i, tabs[size_t(i)].hint);
        // The number is the tab's position from 1: a free third tab becomes "Favourite 3, free", a
        // used one "Favourite 3: " followed by its folder.
        setAccessibleTabName(i, tabs[size_t(i)].hint.isEmpty() ? freeTab_->text().arg(i + 1)
                                                                 : usedTab_->text().arg(i + 1).arg(tabs[size_t(i)].hint));
    }
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(favourites_.fontSize());
    setFont(f);
    setCurrentIndex(favourites_.active());
    update(); // the selected look follows the active favourite, not only the current tab
    refreshing_ = false;
}

QString FavouriteTabBar::folderOf(const QMimeData &mime)
{
    // A list row is checked before the combo's folder; a row that does not decode gives an empty
    // folder, which the drop ignores.
    if (mime.hasFormat(QString::fromLatin1(kMimeFileListRow))) {
        TFileListData row;
        if (decodeFileRow(mime.data(QString::fromLatin1(kMimeFileListRow)), &row))
            return Favourites::folderOfRow(row);
        return QString();
    }
    if (mime.hasFormat(QString::fromLatin1(kMimeFavouriteFolder))) {
        QString folder = QString::fromUtf8(mime.data(QString::fromLatin1(kMimeFavouriteFolder)));
        // A trailing slash is dropped unless the folder is the root alone: "/music/" gives
        // "/music", "/" stays "/".
        if (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        return folder;
    }
    return QString();
}

void FavouriteTabBar::dragEnterEvent(QDragEnterEvent *e)
{
    // Every drag is accepted while it moves over the bar; whether it carries a folder is decided
    // only at the drop.
    e->acceptProposedAction();
}

void FavouriteTabBar::dragMoveEvent(QDragMoveEvent *e)
{
    e->acceptProposedAction();
}

void FavouriteTabBar::dropEvent(QDropEvent *e)
{
    const int index = tabAt(e->position().toPoint());
    // A drop beside the tabs, or one without data, is left unaccepted and changes nothing.
    if (index < 0 || !e->mimeData())
        return;
    e->acceptProposedAction();
    // dir_old is passed so that the dropped folder can also become the browser's previous folder.
    favourites_.AdvPageControl1DragDrop(index, folderOf(*e->mimeData()), &browser_.dir_old);
}

void FavouriteTabBar::initStyleOption(QStyleOptionTab *option, int tabIndex) const
{
    QTabBar::initStyleOption(option, tabIndex);
    // A tab bar always keeps a current tab, but after a navigation in the file list no
    // favourite is the selected one, and none may look it.
    if (tabIndex != favourites_.active())
        option->state &= ~QStyle::State_Selected;
}

void FavouriteTabBar::mouseReleaseEvent(QMouseEvent *e)
{
    // The base class runs first, so a click on another tab has already changed the current tab
    // and, through currentChanged, the active favourite before the folder is asked for.
    QTabBar::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) {
        // A press on the bar's current tab changes nothing in the bar, so the click itself
        // selects that favourite again.
        const int index = tabAt(e->position().toPoint());
        if (index >= 0 && index == currentIndex() && index != favourites_.active())
            favourites_.setActive(index);
        const QString folder = favourites_.folderToOpen();
        // A free tab gives an empty folder, and then the browser stays where it is.
        if (!folder.isEmpty())
            browser_.changedir(folder);
    } else if (e->button() == Qt::RightButton) {
        const int index = tabAt(e->position().toPoint());
        // With clear mode on, a right release over a tab clears it; away from the tabs, or with
        // the mode off, the menu opens.
        if (favourites_.clearArmed && index >= 0)
            favourites_.rightRelease(index);
        else
            showMenu(e->globalPosition().toPoint());
    }
}

void FavouriteTabBar::showMenu(const QPoint &globalPos)
{
    // The menu lives only while exec runs; its actions belong to the bar, so they survive it.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu_tabsheet"));
    menu.setAccessibleName(tr("Favourite folders menu"));
    clearAction_->setChecked(favourites_.clearArmed);
    menu.addActions({clearAction_, fontUp_, fontDown_});
    menu.exec(globalPos);
}

QWidget *makeFavouritesRow(Favourites &favourites, FileBrowser &browser, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    // The tab bar takes all spare width; the up/down pair keeps its fixed size.
    h->addWidget(new FavouriteTabBar(favourites, browser, row), 1);
    auto *updown = new QWidget(row);
    updown->setObjectName(QStringLiteral("VrUpDown1"));
    auto *v = new QVBoxLayout(updown);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Arrows say nothing to a screen reader: named by their tips, which a language file renames.
    auto *up = new QToolButton(updown);
    up->setObjectName(QStringLiteral("bt_favourite_add"));
    up->setArrowType(Qt::UpArrow);
    up->setToolTip(QObject::tr("Add a favourite tab"));
    up->setAccessibleName(up->toolTip());
    up->setFixedSize(18, 11);
    auto *down = new QToolButton(updown);
    down->setObjectName(QStringLiteral("bt_favourite_remove"));
    down->setArrowType(Qt::DownArrow);
    down->setToolTip(QObject::tr("Remove the last favourite tab"));
    down->setAccessibleName(down->toolTip());
    down->setFixedSize(18, 11);
    v->addWidget(up);
    v->addWidget(down);
    h->addWidget(updown);
    QObject::connect(up, &QToolButton::clicked, &favourites, &Favourites::VrUpDown1UpClick);
    QObject::connect(down, &QToolButton::clicked, &favourites, &Favourites::VrUpDown1DownClick);
    return row;
}

} // namespace qv
