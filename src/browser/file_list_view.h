#pragma once
// The file list on screen: a tree view over the browser's model, the source of drags onto
// carts, with the keys, the header sorts, the in-place rename and the pop-up menu.
#include "browser/file_browser.h"
#include "browser/file_list_selection.h"

#include <QTreeView>

#include <functional>
#include <vector>

class QAction;
class QMimeData;

namespace qv {

class FileListView : public QTreeView, public FileListSelection {
    Q_OBJECT
public:
    FileListView(FileBrowser &browser, AppSettings &cfg, QWidget *parent = nullptr);

    // FileListSelection
    std::vector<TFileListData> selectedRecords() const override;
    void deselectPath(const QString &fullPath) override;
    int focusedRow() const override;

    // Selected rows in list order, as they are now.
    std::vector<int> selectedRows() const;
    void deselect(int row);

    // What a drag of the list carries: the focused row.
    QMimeData *dragData() const;

    // The pop-up menu's items.
    void rename_listboxClick();
    // "Mp3 Tag": hands the focused row to the tag editor (offered only when one is set).
    void Mp3Tag1_listboxClick();
    std::function<void(const TFileListData &row)> openTagEditor;
    void Font_maior_listboxClick();
    void Font_menor_listboxClick();
    void delete_listboxClick();

    // The LUFS column shown or hidden, as [Loudness] list_column says.
    void showLoudnessColumn();

signals:
    void selectionEmptied(bool empty);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyFontSize(int points);
    // The saved widths of the first four columns, each within its range and, once the list
    // has a width, within the list.
    void applyStoredWidths(int treeWidth);
    void showHeaderTexts();
    std::vector<QAction *> menuActions_;
    void showSortMark(int column, bool ascending);

    FileBrowser &browser_;
    AppSettings &cfg_;
    bool widthsFitted_ = false;
};

} // namespace qv
