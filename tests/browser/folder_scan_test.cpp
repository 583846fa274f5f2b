// The folder scan, the filter and the deferred re-scan of the file list.
#include "browser/ascii_fold.h"
#include "browser/folder_scan.h"
#include "browser_fixture.h"

#include <QSignalSpy>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {
namespace {

// Runs scan_folder on this thread with an abort flag that is never set, and appends each batch as
// it is delivered, so the rows keep the scan's order.
std::vector<TFileListData> scanNow(const QString &folder, const QString &mask, bool recursive)
{
    std::atomic<bool> abort{false};
    std::vector<TFileListData> rows;
    scan_folder({folder, mask, recursive}, abort, [&](RowBatch &&b) {
        rows.insert(rows.end(), b.begin(), b.end());
    });
    return rows;
}

// Accented Latin letters lose their accents. Each character with no ASCII form becomes one '?',
// and plain ASCII is unchanged.
TEST(AsciiFold, FoldsEachCharacterToAscii)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Éte"), QStringLiteral("Ete")},
        {QStringLiteral("ação"), QStringLiteral("acao")},
        {QStringLiteral("Ñandú"), QStringLiteral("Nandu")},
        {QStringLiteral("日本"), QStringLiteral("??")},
        {QStringLiteral("plain-ASCII 01"), QStringLiteral("plain-ASCII 01")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ascii_fold(c.in), c.out) << c.in.toStdString();
}

// A one-character filter matches only the folded first letter, ignoring case, so "ç" passes
// "Cancao". A longer filter matches anywhere in the folded name, and '*' inside it is a literal
// character. filterMask folds, lowercases and wraps the text in stars, and an empty filter gives
// "*.*".
TEST(AsciiFold, FilterRules)
{
    const struct {
        const char *filter;
        const char *name;
        bool passes;
    } cases[] = {
        {"e", "Éte.wav", true},     // one character: the folded first letter
        {"e", "Abc.mp3", false},
        {"E", "éte.wav", true},
        {"te", "Éte.wav", true},    // more: anywhere in the folded name
        {"te", "Abc.mp3", false},
        {"ab*", "Abc.mp3", false},  // no wildcards
        {"ab*", "xab*y.mp3", true},
        {"0305", "spot 20260305.mp3", true},
        {"ç", "Cancao.mp3", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(passesFilter(QString::fromUtf8(c.name), filterMask(QString::fromUtf8(c.filter))), c.passes)
            << c.filter << " / " << c.name;
    EXPECT_EQ(filterMask(QString()), QStringLiteral("*.*"));
    EXPECT_EQ(filterMask(QStringLiteral("Ét")), QStringLiteral("*et*"));
}

TEST_F(BrowserTest, ListsListedFilesAndFolderRows)
{
    writeFile(root + "Abc.mp3");
    writeFile(root + QStringLiteral("Éte.wav"));
    writeFile(root + "notes.txt");
    writeFile(root + "noext");
    writeFile(root + ".hidden.mp3");
    QDir().mkpath(root + "Old");
    open(root);
    // Folder rows sort above the files; text files, names without extension and hidden files are not listed.
    EXPECT_EQ(names(), (QStringList{"..", "Old", "scripts", "Abc.mp3", QStringLiteral("Éte.wav")}));
    EXPECT_EQ(browser.lblNumberFound, 5);
    const TFileListData *up = rowNamed("..");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->imgidx, kKindParent);
    EXPECT_EQ(up->tipo, 0);
    EXPECT_EQ(up->data_mod, " ");
    EXPECT_EQ(rowNamed("Old")->imgidx, kKindFolder);
    EXPECT_EQ(rowNamed("Old")->data_mod, "dir");
    // A folder row's dir is the listed folder, not the folder itself.
    EXPECT_EQ(rowNamed("Old")->dir, root);
}

TEST_F(BrowserTest, FilterKeepsFolderRowsAndStarIsCleared)
{
    writeFile(root + "Abc.mp3");
    writeFile(root + QStringLiteral("Éte.wav"));
    writeFile(root + "xab*y.mp3");
    QDir().mkpath(root + "Old");
    const struct {
        const char *filter;
        QStringList files;
    } cases[] = {
        {"e", {QStringLiteral("Éte.wav")}},
        {"te", {QStringLiteral("Éte.wav")}},
        {"ab*", {"xab*y.mp3"}},
        {"*", {"Abc.mp3", "xab*y.mp3", QStringLiteral("Éte.wav")}},
    };
    cfg.diretorio = root;
    for (const auto &c : cases) {
        // Each filter is set through FiltroChange and then scanned at once with refresh_file_list,
        // without waiting for ticks.
        browser.FiltroChange(QString::fromUtf8(c.filter));
        browser.refresh_file_list();
        waitScan();
        QStringList files;
        for (const TFileListData &r : browser.model().rows()) {
            if (r.isFile())
                files << r.nome_sempath;
        }
        files.sort();
        QStringList want = c.files;
        want.sort();
        EXPECT_EQ(files, want) << c.filter;
        // The folder row "Old" stays under every filter, since filters apply to files only.
        EXPECT_TRUE(rowNamed("Old")) << c.filter;
    }
    EXPECT_EQ(browser.filtro(), QString()); // "*" alone was cleared
}

TEST_F(BrowserTest, KindsAndSizesFromTheFile)
{
    const struct {
        const char *name;
        qint64 bytes;
        const char *ext;
        qint32 kind;
        qint64 size;
    } cases[] = {
        {"x.MP3", 1999, ".mp3", kKindAudio, 1},
        {"y.png", 999, ".png", kKindPicture, 0},
        {"z.mp4", 1000, ".mp4", kKindVideo, 1},
        {"s.rot", 2500, ".rot", kKindOther, 2},
        {"o.opus", 0, ".opus", kKindAudio, 0},
    };
    for (const auto &c : cases)
        writeFile(root + c.name, c.bytes);
    open(root);
    const FileListModel &model = browser.model();
    for (const auto &c : cases) {
        const TFileListData *r = rowNamed(c.name);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->ext, c.ext) << c.name;
        EXPECT_EQ(r->imgidx, c.kind) << c.name;
        // The scan leaves size and date to the moment the row is drawn.
        EXPECT_FALSE(r->statRead()) << c.name;
        const int i = int(r - model.rows().data());
        // Asking for the Date cell's text reads that row's size and date. The date text is 19
        // characters long, as in "2026/03/05 07:08:09".
        model.data(model.index(i, kListDate), Qt::DisplayRole);
        EXPECT_EQ(r->size, c.size) << c.name;
        EXPECT_EQ(r->tipo, 1);
        EXPECT_EQ(r->dir, root);
        EXPECT_EQ(r->data_mod.size(), 19) << r->data_mod.toStdString();
    }
    // A size of 0 shows as an empty cell.
    EXPECT_EQ(cellText(*rowNamed("y.png"), kListSize, false, false), QString());
    EXPECT_EQ(cellText(*rowNamed("x.MP3"), kListSize, false, false), QStringLiteral("1"));
}

TEST_F(BrowserTest, SubListsFilesOfEveryFolderAndNoFolderRows)
{
    writeFile(root + "a/top.mp3");
    writeFile(root + "a/b/mid.mp3");
    writeFile(root + "a/b/c/deep.mp3");
    writeFile(root + "a/z/other.wav");
    browser.changedir(root + "a");
    waitScan();
    // After Sub is switched on, the first tick records the filter and the second starts the scan.
    browser.ck_subClick(true);
    browser.secondTick(); // records the filter
    browser.secondTick(); // starts the scan
    ASSERT_TRUE(browser.procurando);
    waitScan();
    for (const TFileListData &r : browser.model().rows())
        EXPECT_TRUE(r.isFile()) << r.nome_sempath.toStdString();
    ASSERT_TRUE(rowNamed("deep.mp3"));
    EXPECT_EQ(rowNamed("deep.mp3")->dir, root + "a/b/c/");
    // With sub() true, the directory column shows each file's own folder. The four rows are the
    // four files; no folder rows and no ".." are listed.
    EXPECT_EQ(cellText(*rowNamed("deep.mp3"), kListDirectory, false, browser.sub()), root + "a/b/c/");
    EXPECT_EQ(browser.model().rowCount(), 4);
}

TEST_F(BrowserTest, ScanOrderIsFolderFilesBeforeSubFolderFiles)
{
    writeFile(root + "t/1.mp3");
    writeFile(root + "t/2.mp3");
    writeFile(root + "t/s/3.mp3");
    writeFile(root + "t/s/u/4.mp3");
    writeFile(root + "t/s/5.mp3");
    const auto rows = scanNow(root + "t", "*.*", true);
    ASSERT_EQ(rows.size(), 5u);
    // The depth of a row is the number of slashes in its folder. A depth that never falls means
    // each folder's files come before its sub-folders' files.
    auto depth = [](const TFileListData &r) { return r.dir.count(u'/'); };
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(depth(rows[i - 1]), depth(rows[i])) << "files of a folder come before those of its sub-folders";
}

TEST_F(BrowserTest, SymlinkLoopUnderSubEnds)
{
    writeFile(root + "loop/a.mp3");
    // The link "again" points back at its own folder. The recursive scan still ends and lists
    // a.mp3 once.
    ASSERT_EQ(::symlink(QFile::encodeName(root + "loop").constData(), QFile::encodeName(root + "loop/again").constData()), 0);
    const auto rows = scanNow(root + "loop", "*.*", true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].nome_sempath, "a.mp3");
}

// Reads the file system as an unprivileged user on this thread while it lives, so a
// folder without read permission is refused under root too (the file-system uid is per
// thread, and leaving uid 0 drops the capability that skips permission checks).
struct AsNobody {
    AsNobody()
    {
        // Only a process running as root needs to switch. An unprivileged run is already refused
        // by the permissions.
        if (::geteuid() == 0) {
            ::setfsgid(65534); // else the root group's bits would still apply
            ::setfsuid(65534);
        }
    }
    ~AsNobody()
    {
        if (::geteuid() == 0) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
};

TEST_F(BrowserTest, AFolderThatCannotBeReadKeepsItsParentRowAndSaysWhy)
{
    // The root folder gets read and search for others so the switched id can reach the folders
    // inside it, while "locked" gets no permissions at all.
    ASSERT_TRUE(QFile::setPermissions(root, QFile::permissions(root) | QFileDevice::ExeOther | QFileDevice::ReadOther));
    writeFile(root + "locked/a.mp3");
    QDir().mkpath(root + "empty");
    ASSERT_TRUE(QFile::setPermissions(root + "locked", QFileDevice::Permissions()));
    // An unreadable or missing folder still gets its ".." row and reports the system's error text.
    // In Sub mode, which lists no folder rows, nothing is listed. A readable empty folder reports
    // an empty problem, replacing "not set", so the problem is written even on success.
    const struct {
        QString folder;
        bool recursive;
        QStringList rows;
        QString problem;
    } cases[] = {
        {root + "locked", false, {".."}, "Permission denied"},
        {root + "locked", true, {}, "Permission denied"}, // "Sub" lists files only
        {root + "missing", false, {".."}, "No such file or directory"},
        {root + "empty", false, {".."}, ""},
    };
    for (const auto &c : cases) {
        std::atomic<bool> abort{false};
        QStringList rows;
        QString problem = "not set";
        {
            AsNobody nobody;
            scan_folder({c.folder, "*.*", c.recursive}, abort, [&](RowBatch &&b) {
                for (const TFileListData &r : b) {
                    rows << r.nome_sempath;
                    // Every row, ".." included, has as dir the requested folder plus a slash.
                    EXPECT_EQ(r.dir, c.folder + "/");
                }
            }, &problem);
        }
        EXPECT_EQ(rows, c.rows) << c.folder.toStdString() << " recursive " << c.recursive;
        EXPECT_EQ(problem, c.problem) << c.folder.toStdString();
    }
    // Owner permissions are given back so the temporary folder can be removed.
    QFile::setPermissions(root + "locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(BrowserTest, TheBrowserShowsWhyAFolderIsNotListedUntilOneIs)
{
    ASSERT_TRUE(QFile::setPermissions(root, QFile::permissions(root) | QFileDevice::ExeOther | QFileDevice::ReadOther));
    writeFile(root + "locked/a.mp3");
    ASSERT_TRUE(QFile::setPermissions(root + "locked", QFileDevice::Permissions()));
    // The scan runs on another thread and the file-system uid is per thread, so the switch is made
    // inside the scanning function.
    browser.scan = [](const ScanRequest &request, const std::atomic<bool> &abort,
                      const std::function<void(RowBatch &&)> &deliver, QString *problem) {
        AsNobody nobody; // on the scanning thread
        return scan_folder(request, abort, deliver, problem);
    };
    QSignalSpy told(&browser, &FileBrowser::folderProblemChanged);
    open(root + "locked");
    EXPECT_EQ(names(), QStringList{".."});
    // The reason appears with a prefix and is announced once. It is cleared once a readable folder
    // is listed.
    EXPECT_EQ(browser.folderProblem(), "This folder cannot be read: Permission denied");
    EXPECT_EQ(told.count(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()); // shown beside the list, not in a box to dismiss

    browser.vst_filelistboxDblClick(0); // ".." leads back out
    waitScan();
    EXPECT_EQ(browser.currentFolder(), root);
    EXPECT_TRUE(rowNamed("locked"));
    EXPECT_TRUE(browser.folderProblem().isEmpty());
    QFile::setPermissions(root + "locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(BrowserTest, RootHasNoParentRow)
{
    // "/" has no parent, so no row of the parent kind appears there.
    for (const TFileListData &r : scanNow("/", "*.*", false))
        EXPECT_NE(r.imgidx, kKindParent);
}

TEST_F(BrowserTest, AwkwardNamesAreListedAsTheyAre)
{
    // A newline, quotes, a hash and ampersand, non-Latin letters, and a name of 251 + 4 = 255
    // characters. Each must resolve back to its file on disk.
    const QStringList awkward = {
        QStringLiteral("new\nline.mp3"), QStringLiteral("quote \"'.mp3"), QStringLiteral("hash #1 & co.mp3"),
        QStringLiteral("ação 日本.mp3"), QString(251, u'n') + QStringLiteral(".mp3"),
    };
    for (const QString &n : awkward)
        writeFile(root + "odd/" + n);
    open(root + "odd");
    for (const QString &n : awkward) {
        const TFileListData *r = rowNamed(n);
        ASSERT_TRUE(r) << n.toStdString();
        EXPECT_TRUE(QFile::exists(r->fullPath())) << n.toStdString();
    }
}

// A name whose bytes are no UTF-8 reads as U+FFFD, which may be another file's real name.
// Its row is listed but never opened, cued, renamed or deleted by that reading, and a folder
// of such a name is not entered: each says why. The other file is untouched.
TEST_F(BrowserTest, ANameThatIsNoUtf8NeverActsOnTheFileItsReadingNames)
{
    QDir().mkpath(root + "odd");
    const QByteArray folder = QFile::encodeName(root + "odd/");
    // Creates a file or folder by its raw bytes and fails the test if that cannot be done.
    const auto makeRaw = [](const QByteArray &path, qint64 bytes, bool dir) {
        if (dir)
            ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
        else {
            // By its bytes: a QString of the name would be the lossy reading.
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            const QByteArray data(bytes, 'x');
            EXPECT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
            ::close(fd);
        }
    };
    makeRaw(folder + "bad\xff\xfe.mp3", 3000, false);
    // A real file whose name holds the replacement characters, so both files read the same. The
    // 5000 bytes tell it apart from the raw file's 3000.
    const QString lookalike = root + "odd/bad\uFFFD\uFFFD.mp3";
    writeFile(lookalike, 5000);
    makeRaw(folder + "dir\xff", 0, true);
    open(root + "odd");

    const TFileListData *bad = nullptr, *good = nullptr, *dir = nullptr;
    for (const TFileListData &r : browser.model().rows()) {
        if (r.nome_sempath == "dir\uFFFD")
            dir = &r;
        else if (r.nome_sempath == "bad\uFFFD\uFFFD.mp3")
            (r.nameUnreadable ? bad : good) = &r;
    }
    ASSERT_TRUE(bad && good && dir);
    EXPECT_FALSE(good->nameUnreadable);
    EXPECT_TRUE(dir->nameUnreadable);
    const int badRow = int(bad - browser.model().rows().data());
    const int dirRow = int(dir - browser.model().rows().data());
    // The unreadable row's size becomes -1 rather than the 5000 bytes of the file its reading
    // names.
    browser.model().ensureSizeAndDate(badRow);
    EXPECT_EQ(browser.model().row(badRow).size, -1) << "not the other file's size";

    QSignalSpy copies(&browser, &FileBrowser::copyRequested);
    browser.vst_filelistboxDblClick(badRow);
    EXPECT_TRUE(copies.isEmpty());
    browser.vst_filelistboxDblClick(dirRow);
    EXPECT_EQ(browser.currentFolder(), root + "odd/") << "the folder is not left for another";
    EXPECT_FALSE(browser.renameRow(badRow, "renamed.mp3"));
    dialogs.answers = {true};
    browser.deleteRows({badRow});
    // Four messages, one each for the file double-click, the folder double-click, the rename and
    // the delete.
    ASSERT_EQ(dialogs.messages.size(), 4);
    for (const QString &m : dialogs.messages)
        EXPECT_TRUE(m.startsWith("E2082- ")) << m.toStdString();
    EXPECT_TRUE(QFile::exists(lookalike));
    EXPECT_EQ(QFileInfo(lookalike).size(), 5000);
    EXPECT_FALSE(QFile::exists(root + "odd/renamed.mp3"));
    // The temporary folder cannot remove what it cannot name.
    ::unlink((folder + "bad\xff\xfe.mp3").constData());
    ::rmdir((folder + "dir\xff").constData());
}

TEST_F(BrowserTest, TodaySetsMonthAndDayAndAgainRescans)
{
    writeFile(root + "spot 0305 a.mp3");
    writeFile(root + "spot 0306 b.mp3");
    open(root);
    // The filter becomes the month and day of the fixture's clock as four digits. Two ticks then
    // run the scan, which keeps only the matching spot file.
    browser.bt_todayClick();
    EXPECT_EQ(browser.filtro(), "0305");
    browser.secondTick();
    browser.secondTick();
    waitScan();
    EXPECT_TRUE(rowNamed("spot 0305 a.mp3"));
    EXPECT_FALSE(rowNamed("spot 0306 b.mp3"));
    EXPECT_FALSE(browser.nova_busca);
    // Pressing Today again with the same text still sets nova_busca.
    browser.bt_todayClick(); // the same text again still asks for a scan
    EXPECT_TRUE(browser.nova_busca);
}

TEST_F(BrowserTest, LetterTabsAndShowAll)
{
    writeFile(root + "Abc.mp3");
    writeFile(root + "Bcd.mp3");
    open(root);
    // A letter tab sets the filter and lights the tab. "*" clears the filter, and Show All clears
    // the lit tab.
    browser.TabSet1Change("B");
    EXPECT_EQ(browser.filtro(), "B");
    EXPECT_TRUE(browser.tabSelectedLime);
    browser.secondTick();
    browser.secondTick();
    waitScan();
    EXPECT_FALSE(rowNamed("Abc.mp3"));
    EXPECT_TRUE(rowNamed("Bcd.mp3"));
    browser.TabSet1Change("*");
    EXPECT_EQ(browser.filtro(), "");
    browser.bt_showallClick();
    EXPECT_FALSE(browser.tabSelectedLime);
}

TEST_F(BrowserTest, TypingDuringAScanGivesOneNewScan)
{
    // 300 files keep the scan running long enough for the typing below to catch it.
    for (int i = 0; i < 300; ++i)
        writeFile(root + QStringLiteral("many/f%1.mp3").arg(i));
    writeFile(root + "many/abc.mp3");
    browser.changedir(root + "many");
    ASSERT_TRUE(browser.procurando);
    // Typing while the scan runs stops it...
    browser.FiltroChange("a");
    EXPECT_TRUE(browser.abort);
    waitScan();
    // ...the burst of typing is waited out...
    browser.secondTick();
    // Each change restarts the wait, so the ticks after "ab" and "abc" start nothing.
    browser.FiltroChange("ab");
    browser.secondTick();
    EXPECT_FALSE(browser.procurando);
    browser.FiltroChange("abc");
    browser.secondTick();
    EXPECT_FALSE(browser.procurando);
    // ...and the first quiet second starts exactly one scan.
    browser.secondTick();
    EXPECT_TRUE(browser.procurando);
    // Starting the scan clears nova_busca. A further tick, with no change since, starts no other
    // scan.
    EXPECT_FALSE(browser.nova_busca);
    waitScan();
    browser.secondTick();
    EXPECT_FALSE(browser.procurando);
    EXPECT_EQ(names(), QStringList{".."} << "abc.mp3");
}

TEST_F(BrowserTest, RefreshDuringRefreshStopsTheFirst)
{
    for (int i = 0; i < 50; ++i)
        writeFile(root + QStringLiteral("r/f%1.mp3").arg(i));
    browser.changedir(root + "r");
    browser.refresh_file_list();
    // A second refresh during a scan aborts the running one and marks another as wanted.
    EXPECT_TRUE(browser.abort);
    EXPECT_TRUE(browser.nova_busca);
    waitScan();
    browser.secondTick(); // the filter ("") differs from the start value
    browser.secondTick();
    EXPECT_TRUE(browser.procurando);
    waitScan();
    // 51 rows: the 50 files plus "..".
    EXPECT_EQ(browser.model().rowCount(), 51);
}

TEST_F(BrowserTest, ChangeDirFallsBackAndScriptsToggle)
{
    writeFile(root + "music/a.mp3");
    open(root + "music");
    EXPECT_EQ(browser.currentFolder(), root + "music/");
    EXPECT_EQ(browser.dir_old, root + "music/");
    // The files button switches to the scripts folder and back to the remembered folder.
    browser.bt_filesClick();
    waitScan();
    EXPECT_EQ(browser.currentFolder(), cfg.scripts);
    EXPECT_EQ(browser.dir_old, root + "music/"); // the scripts folder is never remembered
    browser.bt_filesClick();
    waitScan();
    EXPECT_EQ(browser.currentFolder(), root + "music/");
    open(root + "does-not-exist");
    // A folder that does not exist is not entered, and the browser stays in a folder that does
    // exist.
    EXPECT_NE(browser.currentFolder(), root + "does-not-exist/");
    EXPECT_TRUE(QFileInfo(browser.currentFolder()).isDir());
}

TEST(ParentFolder, WalksBackToTheSlashBeforeTheLastFolder)
{
    // The last folder is removed and the trailing slash kept. "/" gives an empty string, which
    // matches root having no ".." row.
    EXPECT_EQ(parentFolder("/music/rock/"), "/music/");
    EXPECT_EQ(parentFolder("/music/"), "/");
    EXPECT_EQ(parentFolder("/"), "");
}

} // namespace
} // namespace qv::test
