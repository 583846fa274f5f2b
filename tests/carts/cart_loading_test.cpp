// Loading files into carts: list rows, other carts, the clock, Copy and desktop drops.
#include "carts/cart_loading.h"

#include "browser/file_list_view.h"
#include "browser/file_row_mime.h"
#include "browser/folder_scan.h"
#include "carts/script_file.h"
#include "core/drag_mime.h"
#include "support/fake_dialogs.h"
#include "support/tone_files.h"
#include "tags/mp3_builder.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <functional>
#include <numeric>
#include <set>

// googletest picks this overload to print QString values in failed expectations as quoted UTF-8
// text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qv::test {
namespace {

// Stands in for the file list's selection: rows sit in a vector and selected indexes in an ordered
// set, so selectedRecords gives rows in ascending row order whatever order they were selected in.
class FakeList final : public FileListSelection {
public:
    std::vector<TFileListData> rows;
    std::set<int> selected;
    int focused = -1;
    std::vector<int> selectedRows() const { return {selected.begin(), selected.end()}; }
    std::vector<TFileListData> selectedRecords() const override
    {
        std::vector<TFileListData> out;
        for (int row : selected)
            out.push_back(rows[size_t(row)]);
        return out;
    }
    void deselectPath(const QString &fullPath) override
    {
        // Removes every selected index whose row has that full path; the Copy tests read selected
        // afterwards to see which rows the loader let go of.
        std::erase_if(selected, [&](int row) { return rows[size_t(row)].fullPath() == fullPath; });
    }
    // Stays -1 unless a test sets it, and no test here does.
    int focusedRow() const override { return focused; }
};

class LoadingTest : public ::testing::Test {
protected:
    // The engine is set up before the channels; the loader's focused-row hook only counts calls,
    // so a test can check whether a load cleared the list's focused row.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path() + "/";
        engine.init(-1, 44100);
        channels.InicializaDevices();
        cfg.cue = 1;
        loader.deselectFocusedRow = [this] { ++focusedDeselected; };
    }

    // Writes a real tone first so the loader can open and measure it; the row carries the folder
    // with the trailing slash SetUp gives dir, and the audio kind.
    TFileListData audioRow(const QString &name, double seconds = 1.0)
    {
        makeTone(dir, name, seconds);
        TFileListData r;
        r.nome_sempath = name;
        r.dir = dir;
        r.ext = QStringLiteral(".wav");
        r.imgidx = kKindAudio;
        r.size = 1;
        return r;
    }
    // A loaded media cart as the loader sees it: a caption on the cart plus a file name and type
    // "M" in the shown page table.
    void fill(int n, const QString &caption)
    {
        wall.cart(n).caption = caption;
        wall.shownTable().setCell(kColFile, n, caption);
        wall.shownTable().setCell(kColType, n, "M");
    }
    // The old cart goes back to clBtnFace and the new one turns lime; the tests read a lime panel
    // as the selected cart.
    void select(int n)
    {
        wall.cart(wall.cur_cart).panelColour = clBtnFace;
        wall.cur_cart = n;
        wall.cart(n).panelColour = clLime;
    }
    // Reads the file cell of the current page, the cell that fill and the loader both write.
    QString file(int n) const { return wall.table(wall.page).cell(kColFile, n); }

    QTemporaryDir tmp;
    QString dir;
    AppSettings cfg;
    ManualClock clock{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    FakeDialogs dialogs;
    Engine engine{EngineConfig{.manual = true, .manual_device_names = {}, .period_frames = 512, .decode_ahead_ms = 500}};
    AudioChannels channels{engine, [] { return std::string("10:00:00"); }};
    CartWall wall{cfg, clock, dialogs, QString()};
    TagServices tags;
    // Members are built in declaration order, so every object the loader takes by reference
    // already exists when it is constructed.
    CartLoader loader{wall, channels, engine, tags, cfg, dialogs};
    int focusedDeselected = 0;
};

TEST_F(LoadingTest, ListRowDropWritesTheRowAndFreesTheProbe)
{
    // The ampersand checks caption doubling, and 2 s of tone should read "00:02" and "2000.0" ms.
    const TFileListData row = audioRow(QStringLiteral("Spot & Co.wav"), 2.0);
    QMimeData mime;
    // The row travels in the file list's own MIME type, as when it is dragged out of the list.
    mime.setData(QString::fromLatin1(kMimeFileListRow), encodeFileRow(row));
    loader.dropOnCart(4, mime);
    const CartRow r = wall.row(4);
    EXPECT_EQ(r.number, "4");
    EXPECT_EQ(r.type, "M");
    EXPECT_EQ(r.file, "Spot & Co.wav");
    EXPECT_EQ(r.durationText, "00:02");
    EXPECT_EQ(r.durationMs, "2000.0");
    EXPECT_EQ(r.folder, dir);
    EXPECT_EQ(wall.cart(4).caption, "Spot && Co.wav");
    EXPECT_EQ(wall.cart(4).duration, "00:02");
    EXPECT_EQ(engine.stream_count(), 0u) << "the probe stream is freed";
    EXPECT_EQ(focusedDeselected, 1);
    // The selection moves to the first empty cart.
    EXPECT_EQ(wall.cur_cart, 1);
    EXPECT_EQ(wall.cart(1).panelColour, clLime);
}

TEST_F(LoadingTest, UnreadableRowIsReportedAndTheCartKept)
{
    TFileListData row;
    row.dir = dir;
    row.nome_sempath = "missing.mp3";
    row.imgidx = kKindAudio;
    fill(4, "keep.mp3");
    // The row names a file that was never written, so the load must fail with the full path in the
    // message, keep cart 4's file and leave the focused row alone.
    loader.adiciona_dragdrop(4, {DragSource::FileRow, row, 0});
    EXPECT_EQ(dialogs.messages, QStringList{"E3241[1]- invalid file: " + dir + "missing.mp3"});
    EXPECT_EQ(file(4), "keep.mp3");
    EXPECT_EQ(focusedDeselected, 0);
}

// Videos are measured in-process through FFmpeg, pictures not at all; a file FFmpeg
// cannot open is refused and the cart keeps what it had.
TEST_F(LoadingTest, VideoAndPictureRowsFromTheList)
{
    QProcess ff;
    // Makes a 2.5 s test-pattern clip; the assert also stops the test if ffmpeg cannot be started
    // or fails.
    ff.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=2.5:size=160x120:rate=25", "-c:v", "mpeg4",
                        dir + "clip & co.avi"});
    ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0);
    QFile broken(dir + "broken.mp4");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A file with a video extension but no content FFmpeg can read.
    broken.write(QByteArray(2048, 'x'));
    broken.close();
    // The extension is the lowercased suffix with a leading dot, the form the other rows use.
    auto row = [this](const QString &name, int kind) {
        TFileListData r;
        r.nome_sempath = name;
        r.dir = dir;
        r.ext = "." + QFileInfo(name).suffix().toLower();
        r.imgidx = kind;
        return r;
    };
    loader.adiciona_dragdrop(1, {DragSource::FileRow, row("clip & co.avi", kKindVideo), 0});
    // The container's length, about 2.5 s; the text rounds to whole seconds.
    EXPECT_NEAR(wall.row(1).durationMs.toDouble(), 2500, 60);
    EXPECT_EQ(wall.row(1).durationText, "00:03");
    EXPECT_EQ(wall.cart(1).duration, wall.row(1).durationText);
    EXPECT_EQ(wall.cart(1).caption, "clip && co.avi");
    EXPECT_EQ(wall.row(1).title, "");

    loader.adiciona_dragdrop(2, {DragSource::FileRow, row("slide.png", kKindPicture), 0});
    EXPECT_EQ(wall.row(2).durationText, "00:00");
    EXPECT_EQ(file(2), "slide.png");

    fill(3, "keep.mp3");
    loader.adiciona_dragdrop(3, {DragSource::FileRow, row("broken.mp4", kKindVideo), 0});
    EXPECT_EQ(dialogs.messages, QStringList{"E4330- invalid format file: " + dir + "broken.mp4"});
    EXPECT_EQ(file(3), "keep.mp3");
}

TEST_F(LoadingTest, NothingLandsOnACartOnAir)
{
    fill(6, "onair.mp3");
    wall.cart(6).panelColour = clRed;
    // A red panel marks a cart on air; the file row and the clock are each refused with one
    // message, two in all, and the file stays.
    loader.adiciona_dragdrop(6, {DragSource::FileRow, audioRow("new.wav"), 0});
    loader.adiciona_dragdrop(6, {DragSource::Clock, {}, 0});
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0], QStringLiteral("Este cartucho está tocando. Aguarde-o parar."));
    EXPECT_EQ(file(6), "onair.mp3");
    // An unknown drag source gets its own message.
    loader.adiciona_dragdrop(7, {DragSource::Other, {}, 0});
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("Origem inválida"));
}

TEST_F(LoadingTest, CopyFillsTheSelectedCartAndTheEmptyOnesAfterIt)
{
    FakeList list;
    for (const char *n : {"a.wav", "b.wav", "c.wav"})
        list.rows.push_back(audioRow(n));
    list.selected = {0, 1, 2};
    fill(6, "taken.mp3");
    select(5);
    // Three files start at the selected cart 5, pass over 6, which holds a file, fill 7 and 8, and
    // the selection moves on to 9, the next empty cart; false means nothing is left selected.
    EXPECT_FALSE(loader.bt_copyClick(list));
    EXPECT_EQ(file(5), "a.wav");
    EXPECT_EQ(file(6), "taken.mp3");
    EXPECT_EQ(file(7), "b.wav");
    EXPECT_EQ(file(8), "c.wav");
    EXPECT_EQ(wall.cur_cart, 9);
    EXPECT_EQ(wall.cart(9).panelColour, clLime);
    EXPECT_EQ(wall.cart(5).panelColour, clBtnFace);
}

TEST_F(LoadingTest, CopyAtTheLastCartLeavesTheRestSelected)
{
    FakeList list;
    list.rows = {audioRow("a.wav"), audioRow("b.wav")};
    list.selected = {0, 1};
    select(24);
    // Cart 24 takes a.wav; b.wav has no cart after it, is not wrapped round to cart 1 and stays
    // selected, so Copy returns true.
    EXPECT_TRUE(loader.bt_copyClick(list)) << "Copy stays enabled";
    EXPECT_EQ(file(24), "a.wav");
    EXPECT_EQ(list.selectedRows(), std::vector<int>{1});
    EXPECT_EQ(file(1), "");
}

TEST_F(LoadingTest, CopyWithAllCartsFullAndNoneSelectedDoesNothing)
{
    for (int n = 1; n <= kCartsPerPage; ++n)
        fill(n, QStringLiteral("full%1.mp3").arg(n));
    // Clearing the lime panel leaves no cart selected; with every cart full the Copy changes
    // nothing and shows no message.
    wall.cart(wall.cur_cart).panelColour = clBtnFace;
    FakeList list;
    list.rows = {audioRow("a.wav")};
    list.selected = {0};
    EXPECT_TRUE(loader.bt_copyClick(list));
    for (int n = 1; n <= kCartsPerPage; ++n)
        EXPECT_EQ(file(n), QStringLiteral("full%1.mp3").arg(n));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LoadingTest, CopySkipsFoldersAndReportsUnreadableRows)
{
    FakeList list;
    TFileListData folder;
    folder.tipo = 0;
    folder.imgidx = kKindFolder;
    folder.nome_sempath = "Old";
    folder.dir = dir;
    TFileListData bad = audioRow("x.wav");
    // The tone is written as x.wav but the row names gone.wav, so this row cannot be read.
    bad.nome_sempath = "gone.wav";
    list.rows = {folder, bad, audioRow("ok.wav")};
    list.selected = {0, 1, 2};
    select(3);
    loader.bt_copyClick(list);
    // The folder row is passed over without a message; the unreadable row is reported, ok.wav
    // still goes to the selected cart 3, and all three rows end up deselected.
    EXPECT_EQ(dialogs.messages, QStringList{"E2079[1]- invalid file: " + dir + "gone.wav"});
    EXPECT_EQ(file(3), "ok.wav");
    EXPECT_TRUE(list.selected.empty());
}

// Copy lets the window's events run between two files. Meanwhile the scan that listed the
// files ends, which sorts the list by name, and the clock's second starts a rescan, which
// empties it: the files loaded are still the ones selected when Copy was pressed.
TEST_F(LoadingTest, CopyLoadsTheSelectedFilesWhileTheListIsSortedAndRescanned)
{
    for (const char *n : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"})
        makeTone(dir, n, 1.0);
    cfg.diretorio = dir;
    // The scan below runs the real folder scan, gathers its batches, sorts them by name in reverse
    // and delivers them as one batch.
    FileBrowser browser{cfg, clock, dialogs};
    // The file system gives the names in reverse order, and the first scan ends only when
    // the test lets it.
    QSemaphore firstScanMayEnd;
    std::atomic<bool> firstScan{true};
    browser.scan = [&](const ScanRequest &request, const std::atomic<bool> &abort,
                       const std::function<void(RowBatch &&)> &deliver, QString *problem) {
        RowBatch rows;
        const qsizetype n = scan_folder(request, abort, [&rows](RowBatch &&b) { rows.insert(rows.end(), b.begin(), b.end()); },
                                        problem);
        std::sort(rows.begin(), rows.end(), [](const TFileListData &x, const TFileListData &y) {
            return x.nome_sempath > y.nome_sempath;
        });
        deliver(std::move(rows));
        // exchange lets only the first scan wait on the semaphore; later rescans return at once.
        if (firstScan.exchange(false))
            firstScanMayEnd.acquire();
        return n;
    };
    // Declared after the browser, so it is destroyed first and frees a scan still waiting even
    // when an assertion ends the test early.
    struct LetItEnd {
        QSemaphore &s;
        ~LetItEnd() { s.release(); } // before the browser waits for its workers
    } letItEnd{firstScanMayEnd};
    FileListView view(browser, cfg);
    browser.refresh_file_list();
    // Six rows are the five files plus the "..." row; the first scan is still held, so the browser
    // is still searching.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.model().rowCount() == 6; }, 20000));
    ASSERT_TRUE(browser.procurando);
    auto rowOf = [&](const QString &name) {
        for (int r = 0; r < browser.model().rowCount(); ++r)
            if (browser.model().row(r).nome_sempath == name)
                return r;
        return -1;
    };
    ASSERT_EQ(rowOf("e.wav"), 0); // e, d, c, b, a, ".."
    // The selection is not contiguous and not in name order.
    for (const char *n : {"e.wav", "d.wav", "a.wav"})
        view.selectionModel()->select(browser.model().index(rowOf(n), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);

    int pumps = 0;
    // First pump: let the first scan end, wait for its signal and see the list sorted by name with
    // a.wav after "..". Second pump: a filter change and two clock seconds start a rescan that
    // empties the list. Every pump then runs the queued events, excluding user input.
    loader.processEvents = [&] {
        if (++pumps == 1) {
            QSignalSpy ended(&browser, &FileBrowser::scanFinished);
            firstScanMayEnd.release();
            ASSERT_TRUE(ended.wait(20000));
            EXPECT_EQ(rowOf("a.wav"), 1) << "sorted by name";
        } else if (pumps == 2) {
            // A filter typed a moment ago; the clock's seconds start the rescan.
            browser.FiltroChange(QString());
            browser.secondTick();
            browser.secondTick();
            EXPECT_TRUE(browser.procurando);
            EXPECT_EQ(browser.model().rowCount(), 0) << "emptied";
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    select(5);
    EXPECT_FALSE(loader.bt_copyClick(view)) << "nothing is left selected";
    // The hook ran three times while the three selected files were loaded.
    EXPECT_EQ(pumps, 3);
    // The carts get e, d and a, the selection in the order shown when Copy was pressed, though the
    // list was re-sorted and then emptied in between.
    EXPECT_EQ(file(5), "e.wav");
    EXPECT_EQ(file(6), "d.wav");
    EXPECT_EQ(file(7), "a.wav");
    EXPECT_EQ(file(8), "");
    EXPECT_EQ(wall.cur_cart, 8);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Waits for a rescan still running, so the test never ends mid-scan.
    if (browser.procurando) {
        QSignalSpy rescanned(&browser, &FileBrowser::scanFinished);
        ASSERT_TRUE(rescanned.wait(20000));
    }
}


TEST_F(LoadingTest, FiveFilesDroppedOnCart22FillTheLastThree)
{
    QStringList paths;
    for (int i = 1; i <= 5; ++i)
        paths << makeTone(dir, QStringLiteral("f%1.wav").arg(i), 1.0);
    // Only carts 22 to 24 exist from here, so f4 and f5 are not loaded.
    loader.dropFiles(22, paths);
    EXPECT_EQ(file(22), "f1.wav");
    EXPECT_EQ(file(23), "f2.wav");
    EXPECT_EQ(file(24), "f3.wav");
    // A desktop drop captions the cart with the name without its extension, unlike a list row.
    EXPECT_EQ(wall.cart(22).caption, "f1"); // without its extension
    // As after a list drop, the selection ends on the first empty cart.
    EXPECT_EQ(wall.cur_cart, 1);
    EXPECT_EQ(engine.stream_count(), 0u);
}

TEST_F(LoadingTest, DesktopDropPassesOverCartsThePlayersHold)
{
    fill(2, "onair.mp3");
    fill(3, "waiting.mp3");
    wall.cart(2).panelColour = clRed;
    wall.cart(3).panelColour = clYellow;
    // Cart 2 is on air (red) and cart 3 is held by a player (yellow); the drop passes over both
    // without a message, keeps their panel colours and fills carts 4 and 5.
    loader.dropFiles(2, {makeTone(dir, "one.wav", 1.0), makeTone(dir, "two.wav", 1.0)});
    EXPECT_EQ(file(2), "onair.mp3");
    EXPECT_EQ(file(3), "waiting.mp3");
    EXPECT_EQ(wall.cart(2).panelColour, clRed);
    EXPECT_EQ(wall.cart(3).panelColour, clYellow);
    EXPECT_EQ(file(4), "one.wav");
    EXPECT_EQ(file(5), "two.wav");
}

TEST_F(LoadingTest, DroppedScriptLoadsThePageAndEndsTheDrop)
{
    PageTable page = wall.shownTable();
    page.setCell(kColFile, 1, "fromscript.mp3");
    page.setCell(kColType, 1, "M");
    page.setCell(kColFolder, 1, dir);
    const QString script = dir + "page.rot";
    // The script carries a page whose cart 1 holds fromscript.mp3 in the test folder.
    ASSERT_TRUE(writeScriptFile(script, page).ok);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(script), QUrl::fromLocalFile(makeTone(dir, "after.wav", 1.0))});
    // Dropping the script with an audio file on cart 17 replaces the whole page with the script;
    // the drop ends there, so neither 17 nor 18 gets after.wav, and the page's selection name
    // becomes the script path.
    loader.dropOnCart(17, mime);
    EXPECT_EQ(file(1), "fromscript.mp3");
    EXPECT_EQ(file(17), "");
    EXPECT_EQ(file(18), "");
    EXPECT_EQ(wall.nome_selecao[wall.page], script);
}

TEST_F(LoadingTest, AwkwardFileNamesLoadFromTheDesktop)
{
    // A name with a line break is refused: NamesACartCannotKeepAreRefusedWithTheReason.
    const QStringList names = {QStringLiteral("quo\"te' #1 & 2.wav"),
                               QStringLiteral("ação 日本.wav"), QString(250, u'n') + QStringLiteral(".wav")};
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &n : names)
        urls << QUrl::fromLocalFile(makeTone(dir, n, 1.0));
    mime.setUrls(urls);
    loader.dropOnCart(1, mime);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(file(i + 1), names[i]);
        EXPECT_EQ(wall.row(i + 1).durationMs, "1000.0");
    }
    // The caption drops the extension and doubles the ampersand.
    EXPECT_EQ(wall.cart(1).caption, QStringLiteral("quo\"te' #1 && 2"));
}

// A line break in a name would split the script cell and the play-log line (after a Save
// and a reload the cart was "file missing" and the spin report lost the play); bytes that
// are not UTF-8 reach us as U+FFFD and the path names no file. Every way of loading a
// file refuses both with the reason and leaves the cart as it was.
TEST_F(LoadingTest, NamesACartCannotKeepAreRefusedWithTheReason)
{
    makeTone(dir, "tmp-a.wav", 1.0);
    // QFile renames through QString, which can hold the line break.
    ASSERT_TRUE(QFile::rename(dir + "tmp-a.wav", dir + "new\nline.wav"));
    makeTone(dir, "tmp-b.wav", 1.0);
    // A name with a byte that is not valid UTF-8 cannot be written through QString, so the POSIX
    // rename works on the encoded bytes directly.
    const QByteArray rawName = QFile::encodeName(dir) + "bad\xff name.wav";
    ASSERT_EQ(::rename(QFile::encodeName(dir + "tmp-b.wav").constData(), rawName.constData()), 0);
    struct Unlink {
        const QByteArray &path;
        ~Unlink() { ::unlink(path.constData()); } // the temporary folder's clean-up cannot name it
    } unlinkRaw{rawName};

    // The rows as the folder scan gives them.
    std::vector<TFileListData> rows;
    std::atomic<bool> abort{false};
    // The real folder scan gives both rows exactly as the file list would; folder rows are
    // dropped.
    scan_folder({dir, "*.*", false}, abort, [&](RowBatch &&b) {
        for (TFileListData &r : b)
            if (r.isFile())
                rows.push_back(r);
    });
    ASSERT_EQ(rows.size(), 2u);
    // Sorting by name puts the "bad..." row first and the "new..." row second.
    std::sort(rows.begin(), rows.end(), [](auto &a, auto &b) { return a.nome_sempath < b.nome_sempath; });
    const TFileListData &undecodable = rows[0], &lineBreak = rows[1];
    ASSERT_EQ(lineBreak.nome_sempath, "new\nline.wav");
    ASSERT_EQ(undecodable.nome_sempath, QStringLiteral("bad\uFFFD name.wav"));

    const QString lineBreakMessage =
        "E2081- the name holds a control character (shown here as a symbol), which would break the line of the "
        "script and of the play log; rename the file: " + dir + QStringLiteral("new\u240Aline.wav");
    const QString undecodableMessage =
        "E2082- the name is not valid UTF-8 text, so the file cannot be opened by it (the unreadable part is shown "
        "as \uFFFD); rename the file: " + dir + QStringLiteral("bad\uFFFD name.wav");
    const struct {
        const TFileListData &row;
        QUrl url; // as a desktop drop carries it
        QString message;
    } files[] = {
        {lineBreak, QUrl::fromLocalFile(dir + "new\nline.wav"), lineBreakMessage},
        {undecodable, QUrl::fromEncoded(QUrl::fromLocalFile(dir).toEncoded() + "bad%FF%20name.wav"),
         undecodableMessage},
    };
    // The three ways of loading: a list row dropped on cart 1, Copy of a one-row selection with
    // cart 1 selected, and a desktop URL drop on cart 1; each uses only the argument it needs.
    const std::function<void(const TFileListData &, const QUrl &)> ways[] = {
        [&](const TFileListData &row, const QUrl &) { loader.adiciona_dragdrop(1, {DragSource::FileRow, row, 0}); },
        [&](const TFileListData &row, const QUrl &) {
            FakeList list;
            list.rows = {row};
            list.selected = {0};
            select(1);
            loader.bt_copyClick(list);
        },
        [&](const TFileListData &, const QUrl &url) {
            QMimeData mime;
            mime.setUrls({url});
            loader.dropOnCart(1, mime);
        },
    };
    // Two names by three ways makes six runs; each must show exactly its one message, leave cart 1
    // empty and leave no stream open.
    for (const auto &f : files) {
        for (size_t way = 0; way < std::size(ways); ++way) {
            dialogs.messages.clear();
            ways[way](f.row, f.url);
            EXPECT_EQ(dialogs.messages, QStringList{f.message}) << "way " << way;
            EXPECT_TRUE(file(1).isEmpty()) << "way " << way;
            EXPECT_TRUE(wall.cart(1).caption.isEmpty()) << "way " << way;
            EXPECT_EQ(engine.stream_count(), 0u);
        }
    }
}

// Tag texts become the caption, the script's title and artist cells and the play log's
// name: a line break in them would split those lines just as one in a file name does.
TEST_F(LoadingTest, LineBreaksInTagTextsBecomeBlanks)
{
    const QByteArray tone = encodeTone(tmp, {});
    ASSERT_FALSE(tone.isEmpty());
    // The title holds a carriage return and a line feed, the artist a tab; the tag block goes in
    // front of the tone bytes.
    const QByteArray tag = id3v2Block({latin1Frame("TIT2", "Line one\r\nLine two"), latin1Frame("TPE1", "The\tBand")});
    ASSERT_TRUE(writeFile(dir + "tagged.mp3", tag + tone));
    // With the tag flag on, the caption is built from the title and artist.
    cfg.use_tag = "1";
    TFileListData row;
    row.dir = dir;
    row.nome_sempath = "tagged.mp3";
    row.ext = ".mp3";
    row.imgidx = kKindAudio;
    loader.adiciona_dragdrop(2, {DragSource::FileRow, row, 0});
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    // Each control character becomes one blank, so the CR LF pair leaves two blanks between the
    // words.
    EXPECT_EQ(wall.row(2).title, "Line one  Line two");
    EXPECT_EQ(wall.row(2).artist, "The Band");
    EXPECT_EQ(wall.cart(2).caption, "Line one  Line two-The Band");
}

TEST_F(LoadingTest, MovingACartLeavesColoursWhereTheyAre)
{
    fill(3, "song.mp3");
    wall.shownTable().setCell(kColColour, 3, "255");
    // Cart 9 already has its own colour, which the move must not carry away.
    wall.shownTable().setCell(kColColour, 9, "65280");
    wall.shownTable().setCell(kColDurationMs, 3, "1234");
    QMimeData mime;
    mime.setData(QString::fromLatin1(kMimeCart), "3");
    // The cart MIME data holds the source cart number as text.
    loader.dropOnCart(9, mime);
    EXPECT_EQ(file(9), "song.mp3");
    EXPECT_EQ(wall.row(9).number, "9");
    EXPECT_EQ(wall.row(9).durationMs, "1234");
    EXPECT_EQ(wall.cart(9).caption, "song.mp3");
    // File, duration and caption move to cart 9 and it is renumbered, but each position keeps its
    // colour; cart 3 is emptied with a duration of "0".
    EXPECT_EQ(wall.row(9).colour, "65280");
    EXPECT_EQ(file(3), "");
    EXPECT_EQ(wall.row(3).durationMs, "0");
    EXPECT_EQ(wall.row(3).colour, "255");
    EXPECT_EQ(wall.cart(3).caption, "");
    // A time entry stays one when moved.
    loader.adiciona_dragdrop(5, {DragSource::Clock, {}, 0});
    // A Cart source names the cart it comes from, here the time entry on cart 5.
    loader.adiciona_dragdrop(12, {DragSource::Cart, {}, 5});
    EXPECT_TRUE(wall.row(12).isTimeEntry());
    EXPECT_EQ(wall.cart(12).caption, "=== TIME ===");
}

TEST_F(LoadingTest, ClockMakesATimeEntryButNotOnALoadedCart)
{
    // A yellow cart still has a file loaded and refuses the clock.
    fill(8, "waiting.mp3");
    wall.cart(8).panelColour = clYellow;
    loader.adiciona_dragdrop(8, {DragSource::Clock, {}, 0});
    EXPECT_EQ(file(8), "waiting.mp3");
    loader.adiciona_dragdrop(10, {DragSource::Clock, {}, 0});
    const CartRow r = wall.row(10);
    EXPECT_EQ(r.type, "H");
    EXPECT_EQ(r.file, "=== TIME ===");
    EXPECT_EQ(r.title, "=== TIME ===");
    // A time entry's durations use their own forms, "0:03" and "3000", unlike the "00:02" and
    // "2000.0" of a measured file.
    EXPECT_EQ(r.durationText, "0:03");
    EXPECT_EQ(r.durationMs, "3000");
    EXPECT_EQ(wall.cart(10).duration, "0:03");
}

TEST_F(LoadingTest, DoubleClickOnTheClockMakesATimeEntryAndSelectsTheNextEmptyCart)
{
    struct Case {
        const char *what;
        int selected;            // 0: nothing selected
        std::vector<int> filled; // carts with a caption before
        int entry;               // the cart that becomes a time entry; 0: none
        int selectedAfter;       // 0: nothing selected
    };
    std::vector<int> all(kCartsPerPage);
    std::iota(all.begin(), all.end(), 1);
    // A selected cart becomes the entry even when it already has a caption, then the next empty
    // cart after it is selected; with nothing selected the first empty cart becomes the entry and
    // the next empty one is selected; with nothing after cart 24, or no empty cart at all, nothing
    // ends up selected.
    const Case cases[] = {
        {"cart 3 selected, 4 to 24 empty", 3, {1, 2, 3}, 3, 4},
        {"nothing selected: the first empty cart", 0, {1, 2, 4}, 3, 5},
        {"cart 24 selected: nothing after it", 24, {1}, 24, 0},
        {"nothing selected, no cart empty", 0, all, 0, 0},
    };
    for (const Case &c : cases) {
        AppSettings withFolder = cfg;
        withFolder.pasta_time = "/times/"; // time entries then count in the total
        CartWall w{withFolder, clock, dialogs, QString()};
        CartLoader l{w, channels, engine, tags, withFolder, dialogs};
        for (int n : c.filled) {
            w.cart(n).caption = "song.mp3";
            w.shownTable().setCell(kColFile, n, "song.mp3");
        }
        // A colour is set on the cart expected to become the entry, or on cart 1 when none is
        // expected, to check that the entry keeps the colour already in its cell.
        w.shownTable().setCell(kColColour, c.entry == 0 ? 1 : c.entry, "255");
        w.cart(w.cur_cart).panelColour = clBtnFace;
        // With nothing selected cur_cart still points at cart 7, but no panel is lime.
        w.cur_cart = c.selected == 0 ? 7 : c.selected;
        if (c.selected != 0)
            w.cart(c.selected).panelColour = clLime;

        l.lbl_clockDblClick();

        int entries = 0;
        for (int n = 1; n <= kCartsPerPage; ++n)
            entries += w.row(n).isTimeEntry() ? 1 : 0;
        EXPECT_EQ(entries, c.entry == 0 ? 0 : 1) << c.what;
        if (c.entry != 0) {
            EXPECT_TRUE(w.row(c.entry).isTimeEntry()) << c.what;
            EXPECT_EQ(w.row(c.entry).number, QString::number(c.entry)) << c.what;
            EXPECT_EQ(w.row(c.entry).colour, "255") << c.what;
            EXPECT_EQ(w.cart(c.entry).caption, "=== TIME ===") << c.what;
            EXPECT_EQ(w.cart(c.entry).duration, "0:03") << c.what;
            EXPECT_EQ(w.cart(c.entry).panelColour, clBtnFace) << c.what;
            // Captions alone add no duration to the page, so with pasta_time set the total is just
            // the entry's 3 s.
            EXPECT_EQ(w.lbl_total, "00:00:03") << c.what;
        }
        int lime = 0;
        // Keeps the highest lime cart, or 0 when no panel is lime.
        for (int n = 1; n <= kCartsPerPage; ++n)
            lime = w.cart(n).panelColour == clLime ? n : lime;
        EXPECT_EQ(lime, c.selectedAfter) << c.what;
        if (c.selectedAfter != 0) {
            EXPECT_EQ(w.cur_cart, c.selectedAfter) << c.what;
        }
    }
}

TEST_F(LoadingTest, ReplacingALoadedCartReloadsItsPlayer)
{
    fill(5, "old.mp3");
    wall.cart(5).panelColour = clYellow;
    QStringList calls;
    // Channel 2 shows old.mp3, the file of cart 5, so that player holds this cart.
    loader.playerFileLabel = [](int ch) { return ch == 2 ? QStringLiteral("old.mp3") : QStringLiteral("other"); };
    loader.ejectPlayer = [&](int ch) { calls << QStringLiteral("eject%1").arg(ch); };
    loader.loadNextPlayer = [&](int ch) { calls << QStringLiteral("next%1").arg(ch); };
    loader.adiciona_dragdrop(5, {DragSource::FileRow, audioRow("new.wav"), 0});
    EXPECT_EQ(file(5), "new.wav");
    // A list row, unlike a desktop drop, replaces a yellow cart; the player showing the old file
    // is ejected and then loads the next cart, in that order.
    EXPECT_EQ(calls, (QStringList{"eject2", "next2"}));
}

} // namespace
} // namespace qv::test
