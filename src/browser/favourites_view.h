#pragma once
// The favourite-folder tabs on screen, with the up/down button that adds and removes tabs.
#include "browser/favourites.h"
#include "browser/file_browser.h"

#include <QTabBar>

class QAction;

namespace qv {

class NamedText;

class FavouriteTabBar : public QTabBar {
    Q_OBJECT
public:
    FavouriteTabBar(Favourites &favourites, FileBrowser &browser, QWidget *parent = nullptr);
    void refresh();
    // The folder a drop on the tabs carries: a folder row of the list or the folder combo's folder.
    static QString folderOf(const class QMimeData &mime);

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void initStyleOption(QStyleOptionTab *option, int tabIndex) const override;

private:
    void showMenu(const QPoint &globalPos);

    Favourites &favourites_;
    FileBrowser &browser_;
    bool refreshing_ = false;
    NamedText *freeTab_ = nullptr, *usedTab_ = nullptr;
    QAction *clearAction_ = nullptr, *fontUp_ = nullptr, *fontDown_ = nullptr;
};

// The tabs and the up/down button in one row.
QWidget *makeFavouritesRow(Favourites &favourites, FileBrowser &browser, QWidget *parent);

} // namespace qv
