#pragma once
// The browser of the audio folders: the current folder, the filter, the scan that fills
// the file list and the operator's actions on the list. Widgets show its state and call
// its handlers; everything here runs on the user-interface thread except the folder
// scan, sorts and file reads, which run on worker threads and hand their results back.
#include "browser/file_list_model.h"
#include "browser/folder_scan.h"
#include "browser/media_probe.h"
#include "core/clock.h"
#include "core/operator_dialogs.h"
#include "core/settings.h"

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>

namespace qv {

// The folder above `dir` ("/a/b/" gives "/a/"); empty when there is none.
QString parentFolder(const QString &dir);

class FileBrowser : public QObject {
    Q_OBJECT
public:
    // `cfg` holds the current folder (`diretorio`) and the scripts folder.
    FileBrowser(AppSettings &cfg, IClock &clock, IOperatorDialogs &dialogs, QObject *parent = nullptr);
    ~FileBrowser() override;

    FileListModel &model() { return model_; }
    const FileListModel &model() const { return model_; }

    // --- hooks set by the window ---
    std::function<QString(const QString &key)> catalogue;      // message texts (msg11, msg_rename_failed, ...)
    std::function<QString(const QString &start)> pickFolder;    // folder picker; empty when cancelled
    std::function<bool()> cueActive;                            // the cue tool is on
    std::function<void(const QString &path)> cueFile;           // hand a file to the cue player
    // Reads a file's facts; any thread. The real reader unless a test replaces it.
    std::function<MediaFacts(const QString &path)> probe = probeMedia;
    // Lists a folder; runs on a worker thread. The real scan unless a test replaces it.
    // `problem` receives why the folder could not be read (empty when it could).
    using FolderScan = std::function<qsizetype(const ScanRequest &request, const std::atomic<bool> &abort,
                                               const std::function<void(RowBatch &&)> &deliver, QString *problem)>;
    FolderScan scan = [](const ScanRequest &request, const std::atomic<bool> &abort,
                         const std::function<void(RowBatch &&)> &deliver,
                         QString *problem) { return scan_folder(request, abort, deliver, problem); };

    // --- browser state, under the program's names ---
    QString maskarq;
    QString oldfiltro = QStringLiteral("vazio");
    std::atomic<bool> abort{false};        // ask a running scan to stop
    bool nova_busca = false;               // a new scan has been requested
    bool procurando = false;               // a refresh is running
    bool renaming = false;                 // an in-place rename is active
    bool ascendente = true;
    bool le_duracao = false;               // durations and picture sizes are read
    bool sorting = false;
    std::atomic<bool> cancel_sort{false};
    QString dir_old;
    int lblNumberFound = 0;
    bool tabSelectedLime = false;          // the letter tabs' selected colour: lime, else cream
    bool showingScripts = false;           // the scripts-folder button's state

    QString filtro() const { return filtro_; }
    bool sub() const { return sub_; }
    QString currentFolder() const { return cfg_.diretorio; }
    // Why the folder shown could not be listed ("This folder cannot be read: Permission
    // denied"); empty when it was. An unreadable folder otherwise looks like an empty one.
    QString folderProblem() const { return folderProblem_; }

    // --- Part handlers ---
    void refresh_file_list();
    void changedir(const QString &novodir);
    void FiltroChange(const QString &text);   // the filter box's text changed
    void secondTick();                        // once a second: the debounced filter check
    void TabSet1Change(const QString &tabText);
    void bt_showallClick();
    void bt_todayClick();
    void ck_subClick(bool checked);
    void ck_durationClick(bool checked);
    void bt_refreshClick() { refresh_file_list(); }
    void bt_filesClick();
    void directorylistbox1Change(const QString &path);

    // --- the list (rows are model rows) ---
    void vst_filelistboxClick(int row);
    void vst_filelistboxDblClick(int row);
    void enterKey();
    void escapeKey();
    // Left click on a header section. Returns nothing; sortChanged() tells the view.
    void vst_filelistboxHeaderClick(int column);
    int sortColumn() const { return model_.sortColumn; }
    // Renames row `row` to `newName` in its folder; false (and the operator told) when refused.
    bool renameRow(int row, const QString &newName);
    // Deletes the file rows among `rows` (in list order) after the operator's Yes.
    void deleteRows(const std::vector<int> &rows);

signals:
    void filterTextChanged(const QString &text);  // the program changed the filter box
    void subChanged(bool checked);
    void folderChanged(const QString &folder);
    void countChanged(int count);
    void scanFinished();
    void folderProblemChanged(const QString &text);
    void sortChanged(int column, bool ascending); // column -1: no sort mark
    void sortFinished();
    void copyRequested();                         // Copy the selected rows into the carts
    void copyEnabled(bool on);
    void favouriteTabCleared();
    void focusList();
    void stateChanged();

private:
    // The catalogue's text for `key`, or `fallback` without one.
    QString message(const char *key, const QString &fallback) const;
    void startScan();
    void scanDone(int generation, std::vector<int> order, const QString &problem);
    void setFolderProblem(const QString &text);
    void startSort(int column, bool ascending);
    void askFacts(int row, FileListModel::FactsFor why);
    void applyFacts(int generation, int row, const QString &path, FileListModel::FactsFor why, const MediaFacts &f);
    void setSub(bool checked);
    bool isScriptsFolder(const QString &folder) const;

    AppSettings &cfg_;
    IClock &clock_;
    IOperatorDialogs &dialogs_;
    FileListModel model_;
    QString filtro_;
    QString folderProblem_;
    bool sub_ = false;
    QThreadPool workers_;
    QThreadPool probes_;
    std::atomic<int> generation_{0};
    std::atomic<bool> discardScan_{false}; // the running scan's rows will be replaced
};

} // namespace qv
