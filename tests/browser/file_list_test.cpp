// What the list shows, how it sorts, reads durations, renames and deletes.
#include "browser_fixture.h"
#include "browser/file_list_view.h"
#include "browser/file_row_mime.h"
#include "browser_fixture.h"
#include "core/drag_mime.h"
#include "support/tone_files.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace qv::test {
namespace {

// A file row in "/m/" of the audio kind, with duration in microseconds: 205500000 shows as
// 03:25.500 below.
TFileListData fileRow(const char *name, qint64 size, const char *date, qint64 duration = 0)
{
    TFileListData r;
    r.tipo = 1;
    r.nome_sempath = QString::fromUtf8(name);
    r.imgidx = kKindAudio;
    r.size = size;
    r.data_mod = QString::fromLatin1(date);
    r.duration = duration;
    r.dir = QStringLiteral("/m/");
    return r;
}

// ".." gets the parent kind and a single blank as date text. Any other name gets the folder kind
// and "dir".
TFileListData folderRow(const char *name)
{
    TFileListData r;
    r.tipo = 0;
    r.nome_sempath = QString::fromUtf8(name);
    r.imgidx = QLatin1String(name) == QLatin1String("..") ? kKindParent : kKindFolder;
    r.data_mod = r.imgidx == kKindParent ? QStringLiteral(" ") : QStringLiteral("dir");
    r.dir = QStringLiteral("/m/");
    return r;
}

// Turns an order of row indices back into names, so an order can be compared as a list.
QStringList namesInOrder(const std::vector<TFileListData> &rows, const std::vector<int> &order)
{
    QStringList out;
    for (int i : order)
        out << rows[size_t(i)].nome_sempath;
    return out;
}

// In every case folder rows come first. Only the name column orders them, case-insensitively
// ("alpha" before "Zeta"), and reverses them when descending. The other columns keep them as
// given. Files by size: A 100, c 200, b 300. By date: c 2023, b 2024, A 2025. By duration,
// descending: A, b, then c, whose -1 marks an unreadable duration.
TEST(FileSort, ColumnRulesKeepFolderRowsOnTop)
{
    const std::vector<TFileListData> rows = {
        fileRow("b.mp3", 300, "2024/01/02 10:00:00", 2000000), folderRow(".."),
        fileRow("A.mp3", 100, "2025/06/01 09:00:00", 9000000), folderRow("Zeta"),
        fileRow("c.mp3", 200, "2023/12/31 23:59:59", -1),      folderRow("alpha"),
    };
    const std::atomic<bool> never{false};
    const struct {
        int column;
        bool ascending;
        QStringList want;
    } cases[] = {
        {kListName, true, {"..", "alpha", "Zeta", "A.mp3", "b.mp3", "c.mp3"}},
        {kListName, false, {"Zeta", "alpha", "..", "c.mp3", "b.mp3", "A.mp3"}},
        {kListSize, false, {"..", "Zeta", "alpha", "b.mp3", "c.mp3", "A.mp3"}},
        {kListSize, true, {"..", "Zeta", "alpha", "A.mp3", "c.mp3", "b.mp3"}},
        {kListDate, true, {"..", "Zeta", "alpha", "c.mp3", "b.mp3", "A.mp3"}},
        {kListDuration, false, {"..", "Zeta", "alpha", "A.mp3", "b.mp3", "c.mp3"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(namesInOrder(rows, sortedOrder(rows, c.column, c.ascending, never)), c.want)
            << "column " << c.column << (c.ascending ? " up" : " down");
    // A cancel flag already set makes sortedOrder return an empty order instead of a partial one.
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(sortedOrder(rows, kListSize, true, cancelled).empty());
}

// Rows the scan left unread are sorted by the sizes and dates of their files.
TEST(FileSort, UnreadSizesAndDatesAreReadForTheSort)
{
    QTemporaryDir dir;
    std::vector<TFileListData> rows;
    const std::pair<const char *, int> files[] = {{"mid.mp3", 5000}, {"big.mp3", 9000}, {"small.mp3", 1000}};
    // Each file's modification time is an hour before the previous one's: mid is newest, then big,
    // then small.
    qint64 when = 1700000000;
    for (const auto &[name, bytes] : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        f.close();
        // Dates in the opposite order of the sizes.
        f.setFileTime(QDateTime::fromSecsSinceEpoch(when -= 3600), QFileDevice::FileModificationTime);
        TFileListData r = fileRow(name, 0, "", 0);
        // kSizeUnread marks rows whose size and date the sort itself must read from disk.
        r.size = kSizeUnread;
        r.data_mod.clear();
        r.dir = dir.path() + u'/';
        rows.push_back(r);
    }
    // gone.mp3 has no file behind it. It sorts first by ascending size and last by descending
    // date.
    rows.push_back(fileRow("gone.mp3", 0, "", 0));
    rows.back().size = kSizeUnread;
    rows.back().dir = dir.path() + u'/';
    const std::atomic<bool> never{false};
    EXPECT_EQ(namesInOrder(rows, sortedOrder(rows, kListSize, true, never)),
              (QStringList{"gone.mp3", "small.mp3", "mid.mp3", "big.mp3"}));
    EXPECT_EQ(namesInOrder(rows, sortedOrder(rows, kListDate, false, never)),
              (QStringList{"mid.mp3", "big.mp3", "small.mp3", "gone.mp3"}));
}

// Durations are in microseconds: 205500000 is 205.5 s, which shows as "03:25.500". A duration of
// an hour or more gains an hours field, and -1 shows as "invalid". Date text stored as
// year/month/day shows as day/month/year. The directory cell stays empty unless the last argument
// is true. A folder row shows "dir" for its date and nothing for its size.
TEST(FileListCells, DurationDateAndSizeTexts)
{
    TFileListData r = fileRow("x.mp3", 1234, "2026/03/05 07:08:09", 205500000);
    EXPECT_EQ(cellText(r, kListDuration, true, false), "03:25.500");
    r.duration = (3600 + 2 * 60 + 3) * qint64(1000000);
    EXPECT_EQ(cellText(r, kListDuration, true, false), "01:02:03.000");
    r.duration = -1;
    EXPECT_EQ(cellText(r, kListDuration, true, false), "invalid");
    EXPECT_EQ(cellText(r, kListDate, false, false), "05/03/2026 07:08:09");
    EXPECT_EQ(cellText(r, kListSize, false, false), "1234");
    EXPECT_EQ(cellText(r, kListDirectory, false, false), "");
    EXPECT_EQ(cellText(r, kListDirectory, false, true), "/m/");
    r.size = -1;
    EXPECT_EQ(cellText(r, kListSize, false, false), "invalid");
    EXPECT_EQ(cellText(folderRow("Old"), kListDate, false, false), "dir");
    EXPECT_EQ(cellText(folderRow("Old"), kListSize, false, false), "");
}

// The duration column has not been switched on here. Its header click starts no sort and sends
// sortChanged once, with -1, which clears the sort column.
TEST_F(BrowserTest, DurationHeaderWithoutDurationsClearsTheSortMark)
{
    writeFile(root + "a.mp3");
    open(root);
    QSignalSpy marks(&browser, &FileBrowser::sortChanged);
    browser.vst_filelistboxHeaderClick(kListDuration);
    EXPECT_FALSE(browser.sorting);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0][0].toInt(), -1);
    EXPECT_EQ(browser.sortColumn(), -1);
}

// The fixture's "scripts" folder is listed with "Old", so mid(3) skips "..", "Old" and "scripts".
// A second click on the same column turns the order descending, while folder rows stay on top.
TEST_F(BrowserTest, HeaderClicksSortAndFlip)
{
    writeFile(root + "small.mp3", 1000);
    writeFile(root + "big.mp3", 9000);
    QDir().mkpath(root + "Old");
    open(root);
    QSignalSpy done(&browser, &FileBrowser::sortFinished);
    browser.vst_filelistboxHeaderClick(kListSize);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(names().mid(3), (QStringList{"small.mp3", "big.mp3"}));
    browser.vst_filelistboxHeaderClick(kListSize);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(names(), (QStringList{"..", "Old", "scripts", "big.mp3", "small.mp3"}));
    EXPECT_FALSE(browser.ascendente);
}

TEST_F(BrowserTest, DurationsAreReadOncePerDrawnRowAndUnreadableIsInvalid)
{
    makeTone(root, "two.wav", 2.0);
    writeFile(root + "broken.mp3", 4000); // not audio at all
    open(root);
    browser.ck_durationClick(true);
    FileListModel &m = browser.model();
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // Asking a cell's display text starts its duration read. The value arrives later through
    // dataChanged, one per file, hence the wait for two.
    for (int r = 0; r < m.rowCount(); ++r)
        m.data(m.index(r, kListDuration), Qt::DisplayRole); // drawing the cells asks for them
    while (changed.size() < 2)
        ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(rowNamed("two.wav")->duration, 2000000);
    // A file that cannot be decoded gets -1, which the cell shows as "invalid".
    EXPECT_EQ(rowNamed("broken.mp3")->duration, -1);
    const int broken = int(rowNamed("broken.mp3") - &m.rows()[0]);
    EXPECT_EQ(m.data(m.index(broken, kListDuration), Qt::DisplayRole).toString(), "invalid");
    // Once read, drawing again reads nothing more.
    changed.clear();
    for (int r = 0; r < m.rowCount(); ++r)
        m.data(m.index(r, kListDuration), Qt::DisplayRole);
    // No dataChanged within 300 ms shows that the values read before were kept.
    EXPECT_FALSE(changed.wait(300));
}

TEST_F(BrowserTest, TheLufsColumnAsksOncePerAudioRowAndShowsWhatComesLater)
{
    makeTone(root, "a.wav", 1.0);
    makeTone(root, "b.wav", 1.0);
    writeFile(root + "show.rot");
    QDir().mkpath(root + "Rock");
    open(root);
    FileListModel &m = browser.model();
    QStringList asked;
    Loudness known;
    known.integratedLufs = -14.24;
    known.truePeakDbtp = -0.8;
    // Stands in for the measurement. It records each file it is asked about and knows only a.wav.
    m.loudnessOf = [&](const QString &path) -> std::optional<Loudness> {
        asked << QFileInfo(path).fileName();
        return path.endsWith("a.wav") ? std::optional<Loudness>(known) : std::nullopt;
    };
    auto cell = [&](const char *name) {
        return m.data(m.index(int(rowNamed(name) - &m.rows()[0]), kListLoudness), Qt::DisplayRole).toString();
    };
    // Two passes over five rows. The folder rows, ".." and show.rot are never asked about, and
    // each audio row is asked once despite both passes.
    for (int pass = 0; pass < 2; ++pass)
        for (const char *name : {"a.wav", "b.wav", "show.rot", "Rock", ".."})
            cell(name);
    asked.sort();
    EXPECT_EQ(asked, QStringList({"a.wav", "b.wav"})); // audio rows only, once each
    // -14.24 shows with one decimal as "-14.2". b.wav, with no value yet, shows an empty cell.
    EXPECT_EQ(cell("a.wav"), "-14.2");
    EXPECT_EQ(cell("b.wav"), "");
    EXPECT_EQ(m.headerData(kListLoudness, Qt::Horizontal, Qt::DisplayRole).toString(), "LUFS");
    // The measurement ends later: the row that lists it shows it at once.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // A default-built Loudness shows as "silent". setLoudness sends one dataChanged, on the
    // loudness column of that file's row.
    Loudness silent;
    m.setLoudness(root + "b.wav", silent);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().column(), int(kListLoudness));
    EXPECT_EQ(cell("b.wav"), "silent");
    // A header click on it sorts nothing.
    browser.vst_filelistboxHeaderClick(kListLoudness);
    EXPECT_EQ(m.sortColumn, -1);
    EXPECT_FALSE(browser.sorting);
    // Hidden unless the settings show it, beside the duration when they do.
    FileListView hidden(browser, cfg);
    EXPECT_TRUE(hidden.isColumnHidden(kListLoudness));
    cfg.loudness.listColumn = true;
    FileListView shown(browser, cfg);
    EXPECT_FALSE(shown.isColumnHidden(kListLoudness));
    EXPECT_EQ(shown.header()->visualIndex(kListLoudness), kListDuration + 1);
}

TEST_F(BrowserTest, ClickOnAnUnreadableFileMarksItsSizeInvalid)
{
    makeTone(root, "one.wav", 1.0);
    writeFile(root + "junk.mp3", 3000);
    open(root);
    FileListModel &m = browser.model();
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // A click starts a read of that row. junk.mp3 cannot be decoded, so its size becomes -1 and
    // its duration stays 0, while one.wav gets 1000000.
    browser.vst_filelistboxClick(int(rowNamed("junk.mp3") - &m.rows()[0]));
    browser.vst_filelistboxClick(int(rowNamed("one.wav") - &m.rows()[0]));
    while (changed.size() < 2)
        ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(rowNamed("junk.mp3")->size, -1);
    EXPECT_EQ(rowNamed("junk.mp3")->duration, 0);
    EXPECT_EQ(rowNamed("one.wav")->duration, 1000000);
}

TEST_F(BrowserTest, PictureShowsItsPixelSizeWithDurations)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(root + "pic.png"));
    open(root);
    // With durations on, a picture's size cell is read in the background and shows width x height
    // instead of a byte count.
    browser.ck_durationClick(true);
    FileListModel &m = browser.model();
    const int row = int(rowNamed("pic.png") - &m.rows()[0]);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.data(m.index(row, kListSize), Qt::DisplayRole);
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(m.data(m.index(row, kListSize), Qt::DisplayRole).toString(), "64x48");
}

TEST_F(BrowserTest, DurationSortReadsDurationsOffTheWindowThread)
{
    makeTone(root, "three.wav", 3.0);
    makeTone(root, "one.wav", 1.0);
    makeTone(root, "two.wav", 2.0);
    open(root);
    browser.ck_durationClick(true);
    QSignalSpy done(&browser, &FileBrowser::sortFinished);
    // The duration sort runs off the window thread, so `sorting` is already true when the click
    // returns. A Name click during it only sets cancel_sort, and both flags are clear after
    // sortFinished.
    browser.vst_filelistboxHeaderClick(kListDuration);
    EXPECT_TRUE(browser.sorting);
    browser.vst_filelistboxHeaderClick(kListName); // during a sort a header click only cancels...
    EXPECT_TRUE(browser.cancel_sort);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(browser.sorting);
    EXPECT_FALSE(browser.cancel_sort);
    browser.vst_filelistboxHeaderClick(kListName); // ...so the column is still Duration: this is a new sort
    ASSERT_TRUE(done.wait(10000));
    browser.vst_filelistboxHeaderClick(kListDuration);
    ASSERT_TRUE(done.wait(10000));
    // mid(2) skips ".." and the fixture's "scripts" folder. An ascending sort by duration gives 1
    // s, 2 s, 3 s.
    EXPECT_EQ(names().mid(2), (QStringList{"one.wav", "two.wav", "three.wav"}));
}

TEST_F(BrowserTest, RenameNeverOverwritesAndGoesThroughTheXName)
{
    // Each rename goes through an intermediate name, the new name with an "x" prefix. That is how
    // a change of case alone can work, and why an existing "xd.mp3" blocks d.mp3. An existing
    // target, a path leading out of the folder, or an empty name is also refused, with one error
    // each.
    struct Case {
        const char *from, *to;
        QStringList existing; // files besides `from`, with their contents
        bool renamed;
    } cases[] = {
        {"Song.mp3", "song.mp3", {}, true},
        {"a.mp3", "b.mp3", {"b.mp3"}, false},   // the target exists
        {"c.mp3", "d.mp3", {"xd.mp3"}, false},  // the intermediate name exists
        {"e.mp3", "../e.mp3", {}, false},       // no moving out of the folder
        {"f.mp3", "", {}, false},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh folder, so files from an earlier case cannot block a later one.
        QTemporaryDir d;
        const QString dir = d.path() + "/";
        writeFile(dir + c.from, 11);
        for (const QString &e : c.existing)
            writeFile(dir + e, 22);
        open(dir);
        dialogs.errors.clear();
        const int row = int(rowNamed(c.from) - &browser.model().rows()[0]);
        EXPECT_EQ(browser.renameRow(row, QString::fromUtf8(c.to)), c.renamed) << c.to;
        if (c.renamed) {
            EXPECT_TRUE(dialogs.errors.isEmpty());
            // The renamed file keeps its 11 bytes and any other file keeps 22, so an overwrite
            // would show in the sizes.
            EXPECT_EQ(QFileInfo(dir + c.to).size(), 11);
            EXPECT_EQ(browser.model().row(row).nome_sempath, c.to);
            EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{c.to});
        } else {
            EXPECT_EQ(dialogs.errors, QStringList{"Unable to rename file."}) << c.to;
            EXPECT_EQ(QFileInfo(dir + c.from).size(), 11) << c.to;
            for (const QString &e : c.existing)
                EXPECT_EQ(QFileInfo(dir + e).size(), 22) << c.to;
            EXPECT_EQ(browser.model().row(row).nome_sempath, c.from);
        }
    }
}

TEST_F(BrowserTest, TheParentRowIsNeverRenamed)
{
    QDir().mkpath(root + "inner");
    open(root + "inner");
    // The parent row is neither editable in the model nor renamed directly. No "xmoved" appears,
    // so the intermediate step never began either.
    const int up = int(rowNamed("..") - &browser.model().rows()[0]);
    EXPECT_FALSE(browser.model().flags(browser.model().index(up, kListName)) & Qt::ItemIsEditable);
    EXPECT_FALSE(browser.renameRow(up, "moved"));
    EXPECT_TRUE(QFileInfo(root + "inner").isDir());
    EXPECT_FALSE(QFileInfo::exists(root + "inner/xmoved"));
}

// The desktop's trash of a test, not the user's: deleted files go below `root`.
struct PrivateTrash {
    // Saves XDG_DATA_HOME, then points it at root/share, below which the desktop trash lies. The
    // destructor restores the old value, or unsets the variable if it was empty.
    explicit PrivateTrash(const QString &root) : before(qgetenv("XDG_DATA_HOME"))
    {
        QDir().mkpath(root + "share");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + "share"));
    }
    ~PrivateTrash() { before.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", before); }
    QByteArray before;
};

TEST_F(BrowserTest, DeleteAsksThenRemovesSelectedFilesOnlyAndRescans)
{
    const PrivateTrash trash(root);
    writeFile(root + "d/one.mp3");
    writeFile(root + "d/two.mp3");
    writeFile(root + "d/keep.mp3");
    QDir().mkpath(root + "d/Folder");
    open(root + "d");
    auto rowOf = [&](const char *n) { return int(rowNamed(n) - &browser.model().rows()[0]); };
    // The folder row is among those picked, yet only the files are deleted and the folder stays.
    const std::vector<int> picked = {rowOf("Folder"), rowOf("one.mp3"), rowOf("two.mp3")};
    // The first answer is no, so nothing is deleted. The second is yes.
    dialogs.answers = {false};
    browser.deleteRows(picked);
    EXPECT_TRUE(QFile::exists(root + "d/one.mp3"));
    dialogs.answers = {true};
    browser.deleteRows(picked);
    EXPECT_EQ(dialogs.questions.last(), "Deseja apagar o(s) arquivo(s) selecionado(s)?");
    EXPECT_FALSE(QFile::exists(root + "d/one.mp3"));
    EXPECT_FALSE(QFile::exists(root + "d/two.mp3"));
    EXPECT_TRUE(QFileInfo(root + "d/Folder").isDir());
    // A rescan starts as soon as the files are gone.
    EXPECT_TRUE(browser.procurando); // the list is scanned again
    waitScan();
    EXPECT_EQ(names(), (QStringList{"..", "Folder", "keep.mp3"}));
}

// The question box runs the window's events: a sort may end or a rescan start before the
// answer, and the files deleted are still the ones selected when Delete was pressed.
TEST_F(BrowserTest, DeleteRemovesTheFilesSelectedWhenAskedWhateverTheListDidMeanwhile)
{
    const PrivateTrash trash(root);
    // whileAsking runs each case inside the question box. After the descending name sort, rows 1
    // and 2 hold d.mp3 and c.mp3, yet a.mp3 and b.mp3, the files selected at the time, are the
    // ones deleted.
    const struct {
        const char *what;
        std::function<void()> meanwhile;
    } cases[] = {
        {"a sort by name, descending, ends",
         [this] {
             QSignalSpy sorted(&browser, &FileBrowser::sortFinished);
             browser.vst_filelistboxHeaderClick(kListName);
             ASSERT_TRUE(sorted.wait(20000));
         }},
        {"a rescan starts", [this] { browser.refresh_file_list(); }},
    };
    for (const auto &c : cases) {
        const QString d = root + c.what + "/";
        // Each case lists its own folder, named after its text, so one case's deletions cannot
        // affect the other.
        for (const char *n : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
            writeFile(d + n);
        open(d);
        ASSERT_EQ(names(), (QStringList{"..", "a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
        dialogs.whileAsking = c.meanwhile;
        dialogs.answers = {true};
        browser.deleteRows({1, 2});
        dialogs.whileAsking = nullptr;
        EXPECT_FALSE(QFile::exists(d + "a.mp3")) << c.what;
        EXPECT_FALSE(QFile::exists(d + "b.mp3")) << c.what;
        EXPECT_TRUE(QFile::exists(d + "c.mp3")) << c.what;
        EXPECT_TRUE(QFile::exists(d + "d.mp3")) << c.what;
        waitScan();
        if (browser.nova_busca) { // the rescan asked for from inside the running one
            browser.secondTick();
            // Two ticks are needed to start it, as in the deferred-scan tests.
            browser.secondTick();
            waitScan();
        }
        EXPECT_EQ(names(), (QStringList{"..", "c.mp3", "d.mp3"})) << c.what;
    }
}

TEST_F(BrowserTest, DoubleClicksAndKeys)
{
    writeFile(root + "Music/Rock/a.mp3");
    open(root + "Music/Rock");
    QSignalSpy copies(&browser, &FileBrowser::copyRequested);
    QSignalSpy tabs(&browser, &FileBrowser::favouriteTabCleared);
    // A file row double-clicked asks for a copy. ".." goes up and sends favouriteTabCleared once,
    // and a folder row goes into that folder.
    browser.vst_filelistboxDblClick(int(rowNamed("a.mp3") - &browser.model().rows()[0]));
    EXPECT_EQ(copies.size(), 1);
    browser.vst_filelistboxDblClick(int(rowNamed("..") - &browser.model().rows()[0]));
    waitScan();
    EXPECT_EQ(browser.currentFolder(), root + "Music/");
    EXPECT_EQ(tabs.size(), 1);
    browser.vst_filelistboxDblClick(int(rowNamed("Rock") - &browser.model().rows()[0]));
    waitScan();
    EXPECT_EQ(browser.currentFolder(), root + "Music/Rock/");
    // Enter right after a rename only ends it; otherwise it copies.
    browser.renaming = true;
    browser.enterKey();
    EXPECT_EQ(copies.size(), 1);
    browser.enterKey();
    EXPECT_EQ(copies.size(), 2);
    browser.escapeKey();
    // Escape sets the scan's abort flag.
    EXPECT_TRUE(browser.abort);
}

TEST_F(BrowserTest, DragOfSeveralRowsCarriesTheFocusedOne)
{
    writeFile(root + "a.mp3");
    writeFile(root + "b.mp3");
    writeFile(root + "c.mp3");
    open(root);
    FileListView view(browser, cfg);
    auto rowOf = [&](const char *n) { return int(rowNamed(n) - &browser.model().rows()[0]); };
    // The current row is set to b.mp3 without selecting it, and then all three rows are selected.
    view.selectionModel()->setCurrentIndex(browser.model().index(rowOf("b.mp3"), 0), QItemSelectionModel::NoUpdate);
    for (const char *n : {"a.mp3", "b.mp3", "c.mp3"})
        view.selectionModel()->select(browser.model().index(rowOf(n), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(view.selectedRows().size(), 3u);
    // The drag carries the focused row, b.mp3, not the first selected one. Decoding it gives back
    // the path, kind and extension.
    std::unique_ptr<QMimeData> mime(view.dragData());
    ASSERT_TRUE(mime);
    TFileListData back;
    ASSERT_TRUE(decodeFileRow(mime->data(QString::fromLatin1(kMimeFileListRow)), &back));
    EXPECT_EQ(back.fullPath(), root + "b.mp3");
    EXPECT_EQ(back.imgidx, kKindAudio);
    EXPECT_EQ(back.ext, ".mp3");
}

// Font - stops where the window's layout would hold the font anyway, and a stored size
// below that comes back up to it.
TEST_F(BrowserTest, TheListFontNeverFallsBelowTen)
{
    writeFile(root + "a.mp3");
    open(root);
    // A stored 6 comes up to 10 when the view is built. Larger adds 2, giving 12, and each Smaller
    // afterwards stays at 10. Every step is written back to cfg.flb_font_size.
    cfg.flb_font_size = 6;
    FileListView view(browser, cfg);
    EXPECT_EQ(view.font().pointSize(), 10);
    const std::pair<void (FileListView::*)(), int> steps[] = {
        {&FileListView::Font_maior_listboxClick, 12},
        {&FileListView::Font_menor_listboxClick, 10},
        {&FileListView::Font_menor_listboxClick, 10},
        {&FileListView::Font_menor_listboxClick, 10},
    };
    for (const auto &[step, size] : steps) {
        (view.*step)();
        waitScan();
        EXPECT_EQ(view.font().pointSize(), size);
        EXPECT_EQ(cfg.flb_font_size, size);
    }
}

// Stored column widths are taken within each column's range, and within the list once it
// shows: a settings file from a wider screen, or a damaged one, leaves every column in reach.
TEST_F(BrowserTest, StoredColumnWidthsAreCappedWhenTheListFirstShows)
{
    struct Case {
        // The four stored widths are flb_name_width, flb_size_width, flb_date_width and
        // flb_dir_width, read into columns 0 to 3 in that order.
        std::array<int, 4> stored; // Name, Duration, Size, Date Modified
        int listWidth;
        std::array<int, 4> shown;
    };
    // Worked numbers: 30000 in every field becomes 1000, 210, 210 and 150. A 400-pixel list turns
    // 900, 300, 300 into 200, 68, 136, while the last column keeps 250. -5, 0 and 7 come up to
    // 100, 50 and 50, and 99999 becomes 150.
    const Case cases[] = {
        {{225, 75, 75, 150}, 800, {225, 75, 75, 150}},          // the defaults stay
        {{30000, 30000, 30000, 30000}, 2000, {1000, 210, 210, 150}},
        {{900, 300, 300, 250}, 400, {200, 68, 136, 250}},       // wider than the list: its share of it
        {{-5, 0, 7, 99999}, 800, {100, 50, 50, 150}},
    };
    for (const Case &c : cases) {
        cfg.flb_name_width = c.stored[0];
        cfg.flb_size_width = c.stored[1];
        cfg.flb_date_width = c.stored[2];
        cfg.flb_dir_width = c.stored[3];
        FileListView view(browser, cfg);
        view.resize(c.listWidth, 300);
        view.show();
        // The limits tied to the list's width apply when it first shows, so events are run before
        // the widths are read.
        QApplication::processEvents();
        const std::array<int, 4> shown = {view.columnWidth(0), view.columnWidth(1), view.columnWidth(2),
                                          view.columnWidth(3)};
        EXPECT_EQ(shown, c.shown) << c.listWidth;
        // What the list shows is what is saved at exit.
        EXPECT_EQ((std::array<int, 4>{cfg.flb_name_width, cfg.flb_size_width, cfg.flb_date_width, cfg.flb_dir_width}),
                  c.shown)
            << c.listWidth;
    }
}

} // namespace
} // namespace qv::test
