/*
 * Holds the folder being shown, its filter and the list model, and runs folder scans, sorts and
 * media probes on thread pools, handing each result back to the GUI thread with a queued call.
 * Each job notes the model's generation when it starts and its result is dropped if that
 * generation has changed, as a rescan does. procurando and sorting mark a running scan or sort;
 * abort, cancel_sort and discardScan_ are read by the workers to stop early. A refresh asked for
 * during a scan or a filter change only sets nova_busca, and secondTick starts the scan once the
 * filter has stayed the same for a whole tick.
 */
#include "browser/file_browser.h"

#include "core/file_names.h"
#include "browser/ascii_fold.h"
#include "browser/file_rename.h"
#include "browser/folder_scan.h"
#include "core/time_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>
#include <thread>

namespace qv {

QString parentFolder(const QString &dir)
{
    // The search starts two characters before the appended "..", past the slash in front of it,
    // and walks back to the previous slash: for the text "/a/b/.." it stops at index 2 and gives
    // "/a/". With no slash before it the result is empty, which callers take as having no parent.
    const QString text = addslash(dir) + QStringLiteral("..");
    const qsizetype dots = text.indexOf(QStringLiteral(".."));
    for (qsizetype i = dots - 2; i >= 0; --i) {
        if (text.at(i) == u'/')
            return text.left(i + 1);
    }
    return QString();
}

namespace {

QString desktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to the home folder when there is no desktop folder.
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

} // namespace

FileBrowser::FileBrowser(AppSettings &cfg, IClock &clock, IOperatorDialogs &dialogs, QObject *parent)
    : QObject(parent), cfg_(cfg), clock_(clock), dialogs_(dialogs)
{
    // At most three scans or sorts and two media probes run at a time; probes get their own pool
    // so they never wait behind a long scan.
    workers_.setMaxThreadCount(3);
    probes_.setMaxThreadCount(2);
    model_.needFacts = [this](int row, FileListModel::FactsFor why) { askFacts(row, why); };
    model_.renameRequested = [this](int row, const QString &name) { renameRow(row, name); };
}

FileBrowser::~FileBrowser()
{
    // Workers post their results to this object: stop them and wait before it goes.
    abort = true;
    cancel_sort = true;
    // Probes and duration reads that have not yet started compare generation_ with their own and
    // return at once.
    ++generation_;
    workers_.waitForDone();
    probes_.waitForDone();
}

bool FileBrowser::isScriptsFolder(const QString &folder) const
{
    // Both sides get a trailing slash and case is ignored, so "/x/Scripts" and "/x/scripts/"
    // match.
    return addslash(folder).compare(addslash(cfg_.scripts), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- scanning

void FileBrowser::refresh_file_list()
{
    if (procurando) {
        // Asked again from inside a running refresh: stop it; the clock check starts the next.
        nova_busca = true;
        renaming = false;
        abort = true;
        discardScan_ = true;
        if (sorting)
            cancel_sort = true;
        return;
    }
    procurando = true;
    model_.clear();
    // Worker threads read this copy of the generation instead of the model.
    generation_ = model_.generation();
    lblNumberFound = 0;
    emit countChanged(0);
    abort = false;
    discardScan_ = false;
    maskarq = filterMask(filtro_);
    startScan();
    emit stateChanged();
}

void FileBrowser::startScan()
{
    // Folder, mask and subfolder choice are copied when the scan starts, so changes made while it
    // runs do not reach it.
    auto req = std::make_shared<ScanRequest>(ScanRequest{cfg_.diretorio, maskarq, sub_});
    const int gen = model_.generation();
    workers_.start([this, req, gen, scanner = scan] {
        // Names and kinds of every row, for the closing sort by name.
        auto all = std::make_shared<std::vector<TFileListData>>();
        QString problem;
        // Each batch goes two ways: copied into all for the closing sort, and moved to the GUI
        // thread to be shown at once.
        scanner(*req, abort, [this, all, gen](RowBatch &&batch) {
            all->insert(all->end(), batch.begin(), batch.end());
            auto moved = std::make_shared<RowBatch>(std::move(batch));
            QMetaObject::invokeMethod(this, [this, moved, gen] {
                // Batches of a scan the list has since dropped are thrown away.
                if (gen != model_.generation())
                    return;
                model_.append(std::move(*moved));
                lblNumberFound = model_.rowCount();
                emit countChanged(lblNumberFound);
            }, Qt::QueuedConnection);
        }, &problem);
        // The rows found, also after an Esc, are sorted by name; a refresh asked for in the
        // meantime makes the sort pointless.
        std::vector<int> order = discardScan_ ? std::vector<int>{} : sortedOrder(*all, kListName, true, discardScan_);
        QMetaObject::invokeMethod(this, [this, gen, order = std::move(order), problem] { scanDone(gen, order, problem); },
                                  Qt::QueuedConnection);
    });
}

void FileBrowser::setFolderProblem(const QString &text)
{
    if (text == folderProblem_)
        return;
    folderProblem_ = text;
    emit folderProblemChanged(text);
}

void FileBrowser::scanDone(int generation, std::vector<int> order, const QString &problem)
{
    // The order is applied only when it covers every row shown; the empty order of a discarded
    // scan leaves the rows as they came.
    if (generation == model_.generation() && order.size() == size_t(model_.rowCount()))
        model_.reorder(order);
    if (generation == model_.generation())
        setFolderProblem(problem.isEmpty() ? QString() : tr("This folder cannot be read: %1").arg(problem));
    ascendente = true;
    model_.sortColumn = kListName;
    emit sortChanged(kListName, true);
    lblNumberFound = model_.rowCount();
    emit countChanged(lblNumberFound);
    // A stale scan also ends here, so procurando is cleared and secondTick can start the scan that
    // was waiting.
    procurando = false;
    emit scanFinished();
    emit stateChanged();
}

void FileBrowser::FiltroChange(const QString &text)
{
    // "*" means no filter: it is emptied, shown and handled as an empty filter.
    if (text == QLatin1String("*")) {
        filtro_.clear();
        emit filterTextChanged(filtro_);
        FiltroChange(filtro_);
        return;
    }
    filtro_ = text;
    // The rescan itself is left to secondTick.
    nova_busca = true;
    // The running scan lists what the old filter lets through: stop it; the clock check
    // scans again once the typing has stopped.
    if (procurando) {
        abort = true;
        discardScan_ = true;
    }
}

void FileBrowser::secondTick()
{
    // Debounce: while the filter differs from the one seen at the last tick nothing starts. Typing
    // "ab" between two ticks: the first tick stores "ab" and returns, the next finds it unchanged
    // and scans.
    if (filtro_ != oldfiltro) {
        oldfiltro = filtro_;
        return;
    }
    if (nova_busca && !procurando) {
        nova_busca = false;
        refresh_file_list();
    }
}

void FileBrowser::TabSet1Change(const QString &tabText)
{
    tabSelectedLime = true;
    // The "*" tab clears the filter; any other tab's text becomes the filter.
    filtro_ = tabText == QLatin1String("*") ? QString() : tabText;
    emit filterTextChanged(filtro_);
    FiltroChange(filtro_);
    emit stateChanged();
}

void FileBrowser::bt_showallClick()
{
    tabSelectedLime = false;
    filtro_.clear();
    emit filterTextChanged(filtro_);
    FiltroChange(filtro_);
    emit stateChanged();
}

void FileBrowser::bt_todayClick()
{
    // Emptied first, so a second click counts as a change too.
    FiltroChange(QString());
    // The filter becomes month and day, as "0307" for March 7.
    filtro_ = clock_.now().date().toString(QStringLiteral("MMdd"));
    emit filterTextChanged(filtro_);
    FiltroChange(filtro_);
}

void FileBrowser::setSub(bool checked)
{
    sub_ = checked;
    model_.setShowDirectory(checked);
    emit subChanged(checked);
}

void FileBrowser::ck_subClick(bool checked)
{
    setSub(checked);
    // A "*" filter is emptied when subfolders are turned on.
    if (checked && filtro_ == QLatin1String("*")) {
        filtro_.clear();
        emit filterTextChanged(filtro_);
    }
    // A running scan that includes subfolders is stopped when they are turned off; either way the
    // next tick scans again.
    if (!checked && procurando) {
        abort = true;
        discardScan_ = true;
    }
    nova_busca = true;
}

void FileBrowser::ck_durationClick(bool checked)
{
    le_duracao = checked;
    model_.setReadDurations(checked);
    if (checked)
        emit focusList();
    else if (sorting)
        cancel_sort = true;
}

// ---------------------------------------------------------------- folders

void FileBrowser::changedir(const QString &novodir)
{
    // dir_old is set twice: first to the folder being left, then to the new one, unless either is
    // the scripts folder. Going from /music into the scripts folder leaves dir_old at /music.
    if (!isScriptsFolder(cfg_.diretorio))
        dir_old = cfg_.diretorio;
    // An empty or missing folder opens the desktop instead.
    const QString shown = !novodir.isEmpty() && QFileInfo(novodir).isDir() ? novodir : desktopFolder();
    cfg_.diretorio = addslash(QDir::cleanPath(shown));
    if (!isScriptsFolder(cfg_.diretorio))
        dir_old = cfg_.diretorio;
    emit folderChanged(cfg_.diretorio);
    // Every folder change turns subfolders off before the scan starts.
    setSub(false);
    refresh_file_list();
}

void FileBrowser::directorylistbox1Change(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        cfg_.diretorio = addslash(QDir::cleanPath(path));
        if (!isScriptsFolder(cfg_.diretorio))
            dir_old = cfg_.diretorio;
        setSub(false);
        emit folderChanged(cfg_.diretorio);
        refresh_file_list();
        return;
    }
    // Not a folder of its own (the "other folder" entry): the operator picks one.
    setSub(false);
    // Without a picker, or when picking is cancelled, the current folder is sent again so the
    // combo shows it once more.
    const QString picked = pickFolder ? pickFolder(cfg_.diretorio) : QString();
    if (picked.isEmpty() || !QFileInfo(picked).isDir()) {
        emit folderChanged(cfg_.diretorio);
        return;
    }
    cfg_.diretorio = addslash(QDir::cleanPath(picked));
    if (!isScriptsFolder(cfg_.diretorio))
        dir_old = cfg_.diretorio;
    emit folderChanged(cfg_.diretorio);
    refresh_file_list();
}

void FileBrowser::bt_filesClick()
{
    // Toggles between the scripts folder and the folder that was shown before it.
    if (!showingScripts) {
        showingScripts = true;
        dir_old = cfg_.diretorio;
        changedir(cfg_.scripts);
    } else {
        showingScripts = false;
        if (!dir_old.isEmpty()) {
            cfg_.diretorio = dir_old;
            changedir(dir_old);
        }
    }
    emit stateChanged();
}

// ---------------------------------------------------------------- the list

void FileBrowser::vst_filelistboxClick(int row)
{
    // Copying is enabled even when the row is out of range.
    emit copyEnabled(true);
    if (row < 0 || row >= model_.rowCount())
        return;
    model_.ensureSizeAndDate(row);
    const TFileListData &r = model_.row(row);
    // In cue mode a click cues the file and no duration is read.
    if (cueActive && cueActive()) {
        if (r.nameUnreadable)
            dialogs_.message(unreadableNameMessage(r.fullPath()));
        else if (cueFile)
            cueFile(r.fullPath());
        return;
    }
    // A duration of 0 means not read yet (an unreadable file gets -1), so only a media file with a
    // size and no duration is probed.
    if (r.hasDuration() && r.size > 0 && r.duration == 0)
        askFacts(row, FileListModel::FactsFor::Click);
}

void FileBrowser::vst_filelistboxDblClick(int row)
{
    if (row < 0 || row >= model_.rowCount())
        return;
    // A copy: changedir below rescans and clears the model, which would leave a reference pointing
    // at a removed row.
    const TFileListData r = model_.row(row);
    if (r.nome_sempath == QLatin1String("."))
        return;
    // Its path as read names no file or folder, or another one.
    if (r.nameUnreadable) {
        dialogs_.message(unreadableNameMessage(r.fullPath()));
        return;
    }
    if (r.isFile()) {
        emit copyRequested();
        return;
    }
    // Leaving the folder from the list deselects any favourite.
    emit favouriteTabCleared();
    if (r.imgidx == kKindParent) {
        // The ".." row climbs from the folder it lists; at the root parentFolder is empty and
        // nothing happens.
        const QString up = parentFolder(r.dir);
        if (!up.isEmpty())
            changedir(up);
        return;
    }
    changedir(r.dir + r.nome_sempath);
}

void FileBrowser::enterKey()
{
    // The Enter that ends a rename does not copy.
    if (renaming) {
        renaming = false;
        return;
    }
    emit copyRequested();
}

void FileBrowser::escapeKey()
{
    renaming = false;
    // Stops a running scan, whose rows found so far are kept, and any sort.
    abort = true;
    if (sorting)
        cancel_sort = true;
}

void FileBrowser::vst_filelistboxHeaderClick(int column)
{
    if (column < 0)
        return;
    // A click during a sort only cancels it; another click starts the new sort.
    if (sorting) {
        cancel_sort = true;
        return;
    }
    // Columns that cannot be sorted (durations while they are not read, loudness, or beyond the
    // last column) clear the sort marker and keep the order.
    if ((column == kListDuration && !le_duracao) || column == kListLoudness || column >= kListColumns) {
        model_.sortColumn = -1;
        emit sortChanged(-1, ascendente);
        return;
    }
    // A new column sorts ascending; the same column again flips the direction.
    if (column != model_.sortColumn) {
        model_.sortColumn = column;
        ascendente = true;
    } else {
        ascendente = !ascendente;
    }
    emit sortChanged(column, ascendente);
    startSort(column, ascendente);
}

void FileBrowser::startSort(int column, bool ascending)
{
    sorting = true;
    cancel_sort = false;
    emit stateChanged();
    // The worker sorts a snapshot of the rows while the model stays on screen.
    auto rows = std::make_shared<std::vector<TFileListData>>(model_.rows());
    const int gen = model_.generation();
    workers_.start([this, rows, column, ascending, gen] {
        // A duration sort first reads every duration still unknown, on two threads.
        std::vector<std::pair<int, qint64>> read;
        if (column == kListDuration) {
            // Each index is taken from the shared counter by exactly one of the two threads, so no
            // file is probed twice.
            std::atomic<size_t> next{0};
            std::vector<std::vector<std::pair<int, qint64>>> found(2);
            auto readSome = [&](int worker) {
                for (size_t i = next++; i < rows->size(); i = next++) {
                    if (cancel_sort || generation_ != gen)
                        return;
                    TFileListData &r = (*rows)[i];
                    if (!r.isFile() || !r.hasDuration() || r.duration != 0 || r.nameUnreadable)
                        continue;
                    const MediaFacts f = probe(r.fullPath());
                    // A file that cannot be opened gets -1, so it is not probed again and still
                    // sorts.
                    if (!f.opened)
                        r.duration = -1;
                    else if (f.hasDuration)
                        r.duration = f.duration_us;
                    if (r.duration != 0)
                        found[size_t(worker)].emplace_back(int(i), r.duration);
                }
            };
            std::thread helper(readSome, 1);
            readSome(0);
            helper.join();
            for (auto &part : found)
                read.insert(read.end(), part.begin(), part.end());
        }
        // A cancelled sort gives an empty order, which the size check below turns into no change.
        std::vector<int> order = cancel_sort ? std::vector<int>{} : sortedOrder(*rows, column, ascending, cancel_sort);
        QMetaObject::invokeMethod(this, [this, gen, read = std::move(read), order = std::move(order)] {
            if (gen == model_.generation()) {
                for (const auto &[row, us] : read) {
                    // Only durations still unknown are written; a probe may have filled one in the
                    // meantime.
                    if (row < model_.rowCount() && model_.row(row).duration == 0)
                        model_.setDuration(row, us);
                }
                // Rows a running scan appended after the snapshot make the sizes differ, and then
                // the order is not applied.
                if (order.size() == size_t(model_.rowCount()))
                    model_.reorder(order);
            }
            // The flags are cleared even for a stale sort, so the next header click can sort
            // again.
            sorting = false;
            cancel_sort = false;
            emit sortFinished();
            emit stateChanged();
        }, Qt::QueuedConnection);
    });
}

void FileBrowser::askFacts(int row, FileListModel::FactsFor why)
{
    // Rows whose name cannot be read are never probed.
    if (row < 0 || row >= model_.rowCount() || model_.row(row).nameUnreadable)
        return;
    const QString path = model_.row(row).fullPath();
    const int gen = model_.generation();
    probes_.start([this, row, path, why, gen] {
        // The pool may start the job late; a rescan before then makes the probe pointless.
        if (generation_ != gen)
            return; // the list was rescanned meanwhile
        const MediaFacts f = probe(path);
        QMetaObject::invokeMethod(this, [this, gen, row, path, why, f] { applyFacts(gen, row, path, why, f); },
                                  Qt::QueuedConnection);
    });
}

void FileBrowser::applyFacts(int generation, int row, const QString &path, FileListModel::FactsFor why,
                             const MediaFacts &f)
{
    if (generation != model_.generation())
        return;
    // A sort may have moved the row: find it again by its path.
    if (row >= model_.rowCount() || model_.row(row).fullPath() != path) {
        row = -1;
        for (int i = 0; i < model_.rowCount(); ++i) {
            if (model_.row(i).fullPath() == path) {
                row = i;
                break;
            }
        }
        if (row < 0)
            return;
    }
    const TFileListData &r = model_.row(row);
    switch (why) {
    case FileListModel::FactsFor::Duration:
        // A failed or durationless probe stores -1, so the row is not asked about again.
        if (r.duration == 0)
            model_.setDuration(row, f.opened && f.hasDuration ? f.duration_us : -1);
        break;
    case FileListModel::FactsFor::Click:
        // For a click, a file that cannot be opened is marked by a size of -1.
        if (!f.opened)
            model_.setSize(row, -1);
        else if (f.hasDuration && r.duration == 0)
            model_.setDuration(row, f.duration_us);
        break;
    case FileListModel::FactsFor::PictureSize:
        if (!f.opened)
            model_.setSize(row, -1);
        else
            model_.setPixelSize(row, QStringLiteral("%1x%2").arg(f.width).arg(f.height));
        break;
    }
}

// ---------------------------------------------------------------- rename and delete

bool FileBrowser::renameRow(int row, const QString &newName)
{
    // Out-of-range rows and the ".." row are never renamed.
    if (row < 0 || row >= model_.rowCount())
        return false;
    const TFileListData r = model_.row(row);
    if (r.imgidx == kKindParent)
        return false;
    if (r.nameUnreadable) {
        dialogs_.message(unreadableNameMessage(r.fullPath()));
        return false;
    }
    // The new name is cut to 1023 characters; a name left unchanged counts as renamed.
    const QString name = newName.left(1023);
    if (name == r.nome_sempath)
        return true;
    switch (renameInFolder(r.dir, r.nome_sempath, name)) {
    case RenameOutcome::Renamed:
        model_.setName(row, name);
        return true;
    case RenameOutcome::LeftIntermediate:
        dialogs_.error(message("msg_rename_failed", QStringLiteral("Unable to rename file.")));
        // The row then shows the name with an "x" in front, as "xsong.mp3" for "song.mp3".
        model_.setName(row, u'x' + name);
        return false;
    case RenameOutcome::Refused:
        // A refusal falls through to the same error as an unknown outcome.
        break;
    }
    dialogs_.error(message("msg_rename_failed", QStringLiteral("Unable to rename file.")));
    return false;
}

QString FileBrowser::message(const char *key, const QString &fallback) const
{
    // The catalogue text wins; with no catalogue, or an empty text, the built-in fallback is used.
    const QString text = catalogue ? catalogue(QString::fromLatin1(key)) : QString();
    return text.isEmpty() ? fallback : text;
}

void FileBrowser::deleteRows(const std::vector<int> &rows)
{
    // The files are taken before asking: while the question is open the events run, and a
    // scan that ends re-sorts the list or a rescan empties it.
    QStringList paths;
    for (int row : rows) {
        // Folders and out-of-range rows are skipped; a single unreadable name stops the whole
        // delete before the question is asked.
        if (row < 0 || row >= model_.rowCount() || !model_.row(row).isFile())
            continue;
        // Its path as read names another file, or none: deleting by it could lose the other.
        if (model_.row(row).nameUnreadable) {
            dialogs_.message(unreadableNameMessage(model_.row(row).fullPath()));
            return;
        }
        paths << model_.row(row).fullPath();
    }
    const QString question = catalogue ? catalogue(QStringLiteral("msg11")) : QString();
    if (!dialogs_.question(question.isEmpty() ? QStringLiteral("Deseja apagar o(s) arquivo(s) selecionado(s)?") : question))
        return;
    for (const QString &path : paths) {
        // To the desktop's trash; removed for good only where there is none.
        if (QFile::moveToTrash(path))
            continue;
        if (QFileInfo::exists(path) && QFile::remove(path))
            continue;
        dialogs_.error(message("msg_delete_failed", QStringLiteral("Unable to delete file: %1")).arg(path));
        // The first failure stops the loop: the files after it stay, and the list is not
        // rescanned.
        return;
    }
    // After every file is gone, the folder is scanned again so the list matches the disk.
    refresh_file_list();
}

} // namespace qv
