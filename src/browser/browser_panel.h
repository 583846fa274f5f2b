#pragma once
// The browser's controls around the file list: folder combo, scripts-folder and refresh
// buttons, filter box with its letter tabs, "Tudo", "Hoje", "Sub", "Duration", the counter
// and Copy. The main window places the three parts in its right-hand panels.
#include "browser/file_browser.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace qv {

class FileListView;

class BrowserPanel : public QObject {
    Q_OBJECT
public:
    // With `favourites`, its tabs sit above the folder combo.
    BrowserPanel(FileBrowser &browser, AppSettings &cfg, QWidget *parentWidget, class Favourites *favourites = nullptr);

    QWidget *folderRow() const { return folderRow_; }   // favourites, combo, scripts and refresh buttons
    QWidget *filterRow() const { return filterRow_; }   // filter, Tudo, Hoje, Sub, Duration, counter, Copy
    QWidget *listArea() const { return listArea_; }     // the list and the letter tabs
    FileListView *list() const { return list_; }
    QPushButton *copyButton() const { return copy_; }

    // The once-a-second check of the filter; runs on its own timer unless stopped.
    QTimer *secondTimer() const { return seconds_; }

signals:
    void copyClicked();

private:
    void fillFolderCombo(const QString &folder);

    FileBrowser &browser_;
    QWidget *folderRow_ = nullptr;
    QWidget *filterRow_ = nullptr;
    QWidget *listArea_ = nullptr;
    FileListView *list_ = nullptr;
    QComboBox *combo_ = nullptr;
    QLineEdit *filter_ = nullptr;
    QCheckBox *sub_ = nullptr;
    QCheckBox *duration_ = nullptr;
    QLabel *count_ = nullptr;
    QLabel *problem_ = nullptr; // why the folder shown could not be listed
    QPushButton *copy_ = nullptr;
    QToolButton *files_ = nullptr;
    QButtonGroup *tabs_ = nullptr;
    QTimer *seconds_ = nullptr;
    class NamedText *otherFolder_ = nullptr;
};

} // namespace qv
