#pragma once
// The favourite folders above the folder combo: numbered tabs, each holding one folder.
// Kept in section FAVORITES of the settings file: a folder as soon as it is stored or
// cleared, the tab count when a tab is added or removed; font size and selected tab at exit.
#include "browser/file_list_data.h"
#include "core/operator_dialogs.h"
#include "core/settings.h"

#include <QObject>
#include <functional>
#include <vector>

namespace qv {

class Favourites : public QObject {
    Q_OBJECT
public:
    Favourites(AppSettings &cfg, IOperatorDialogs &dialogs, QString settingsFile, QObject *parent = nullptr);

    struct Tab {
        QString caption;
        QString hint; // the folder; empty when the tab is free
    };
    static constexpr int kDesignedTabs = 10;

    // "3-Jingles " for a folder, "1-/ " for a short one (the root), "7" for none.
    static QString captionFor(int n, const QString &path);
    // The folder a file-list row names for a tab: a folder row other than "." and "..".
    static QString folderOfRow(const TFileListData &row);

    const std::vector<Tab> &tabs() const { return tabs_; }
    int active() const { return cfg_.active_page; }
    void setActive(int index);
    int fontSize() const { return cfg_.favorites_fontsize; }
    bool clearArmed = false;
    // Message texts by catalogue label (msg_remove_tab); none: the designed English.
    std::function<QString(const QString &key)> catalogue;

    // Reads the tabs from the settings as loaded at start.
    void load();
    void VrUpDown1UpClick();
    void VrUpDown1DownClick();
    // A folder dropped on tab `index` (from 0); an empty folder is ignored. The folder
    // becomes the remembered current folder (and `dirOld` unless it is the scripts folder).
    void AdvPageControl1DragDrop(int index, const QString &folder, QString *dirOld);
    // Left button released: the selected tab's folder to open, empty when free.
    QString folderToOpen() const;
    // Right button released over tab `index` (-1: none) after "Clear" was chosen.
    void rightRelease(int index);
    void Clear_item_tabsetClick() { clearArmed = true; }
    void Font_maior_tabsheetClick();
    void Font_menor_tabsheetClick();

signals:
    void changed();

private:
    void setTab(int index, const QString &path);
    void write(const QString &key, const QString &value);

    AppSettings &cfg_;
    IOperatorDialogs &dialogs_;
    QString settingsFile_;
    std::vector<Tab> tabs_;
};

} // namespace qv
