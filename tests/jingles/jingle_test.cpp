// The jingle pad in simulated time: sets, firing and stopping on channel 3, its log lines,
// drops onto buttons and desktop drops.
#include "browser/file_row_mime.h"
#include "carts/script_file.h"
#include "core/drag_mime.h"
#include "core/ini_file.h"
#include "jingles/jingle_loading.h"
#include "pad_fixture.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QProcess>
#include <gtest/gtest.h>

// Lets gtest print a QString that fails a comparison as quoted UTF-8 text instead of as raw bytes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qv::test {
namespace {


TEST_F(Pad, AnotherJingleCutsTheFirstWithoutALineAndASecondClickStopsWithOne)
{
    load(7, "seven.wav", 5.0);
    load(3, "three & co.wav", 5.0);
    // Jingle 7 plays for a simulated second before 3 is fired, so the check below is about cutting
    // a jingle that is actually on air.
    player.AGB1Click(7);
    step(1000);
    EXPECT_TRUE(player.down(7));
    player.AGB1Click(3);
    EXPECT_EQ(player.playing, 3);
    EXPECT_TRUE(onAir());
    for (int n = 1; n <= kJingles; ++n)
        EXPECT_EQ(player.down(n), n == 3) << n;
    EXPECT_TRUE(lines.isEmpty()); // 7 was cut off
    // One stream in the engine shows that the cut jingle's stream was freed as well as stopped.
    EXPECT_EQ(s.engine.stream_count(), 1u);

    step(1000);
    // A second click on the jingle that is playing stops it, and only this stop writes a play-log
    // line.
    player.AGB1Click(3);
    EXPECT_EQ(player.playing, 0);
    EXPECT_EQ(s.channels.stream_ch3, 0u);
    EXPECT_EQ(player.pb_jingle, 0);
    ASSERT_EQ(lines.size(), 1);
    // Opened, started and stopped at 10:00:01 and 10:00:02; the caption as the button has it
    // ("&&" included), no duration field, the folder after column 110.
    const QString caption = set.button(3).caption;
    // The button shows a literal "&" doubled, because a Qt button label treats a single "&" as a
    // shortcut marker.
    EXPECT_EQ(caption, "[00:05] three && co");
    // Each step(1000) moves the clock one second, so the line reads open and play at 10:00:01 and
    // end at 10:00:02. leftJustified pads the text with spaces to column 110, and the folder
    // suffix starts there.
    EXPECT_EQ(lines[0].left(110), ("10:00:01 [CH3] - 10:00:01 - 10:00:02 - " + caption).leftJustified(110));
    EXPECT_EQ(lines[0].mid(110), " (" + folder() + ")");
    // The collected lines and the simulated day's log file must match line for line, so every line
    // reached the file through grava_log.
    EXPECT_EQ(s.logFile(QDate(2026, 12, 13)), lines);
}

TEST_F(Pad, ANaturalEndWritesOneLineAndFreesTheStream)
{
    load(1, "short.wav", 1.0);
    player.AGB1Click(1);
    // After 600 ms of a 1 s file the bar should be near 60. The wide bounds allow for the jingle
    // timer, which runs only every fourth 50 ms step, that is every 200 ms.
    step(600);
    EXPECT_GT(player.pb_jingle, 30);
    EXPECT_LT(player.pb_jingle, 80);
    // By 2000 ms the file has ended. The player clears playing and channel 3, stops its timer and
    // frees the stream.
    step(1400);
    EXPECT_EQ(player.playing, 0);
    EXPECT_EQ(s.channels.stream_ch3, 0u);
    EXPECT_FALSE(jingleTimer.isActive());
    EXPECT_EQ(s.engine.stream_count(), 0u);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("10:00:00 [CH3] - 10:00:00 - 10:00:01 - [00:01] short")) << lines[0].toStdString();

    // The fixture turned logging on with "1". "0" turns it off, so the same natural end writes
    // nothing.
    s.cfg.rec_log = "0";
    player.AGB1Click(1);
    step(2000);
    EXPECT_EQ(lines.size(), 1); // logging off: nothing
}

TEST_F(Pad, APausedJingleKeepsItsBarAndNeverEnds)
{
    load(2, "bed.wav", 2.0);
    player.AGB1Click(2);
    step(800);
    // Pausing the engine's stream directly, not through the pad, must not be read as the end of
    // the jingle.
    s.engine.pause(s.channels.stream_ch3);
    const int frozen = player.pb_jingle;
    step(5000);
    EXPECT_EQ(player.playing, 2);
    EXPECT_EQ(player.pb_jingle, frozen);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(Pad, AJingleOnALostCardIsHeldNotEnded)
{
    load(2, "bed.wav", 2.0);
    player.AGB1Click(2);
    step(800);
    // 800 ms of 2 s have played when the card is lost. The player holds the jingle for as long as
    // the card is gone.
    ASSERT_TRUE(s.engine.simulate_device_loss(s.cfg.canal3));
    step(5000);
    EXPECT_EQ(player.playing, 2);
    EXPECT_TRUE(lines.isEmpty());
    ASSERT_TRUE(s.engine.simulate_device_return(s.cfg.canal3));
    // After the card returns, the 1200 ms that remain fit well inside 4000 ms, so the jingle ends
    // and writes one line.
    step(4000);
    EXPECT_EQ(player.playing, 0);
    EXPECT_EQ(lines.size(), 1);
}

TEST_F(Pad, TheVolumeBarTrimsOnlyThePlayingJingle)
{
    load(1, "a.wav", 3.0);
    load(2, "b.wav", 3.0);
    player.AGB1Click(1);
    step(200);
    // Setting 40 reaches the stream as a volume of 0.40. The extra 400 ms lets the change take
    // effect before it is read back.
    player.trackVolume3Change(40);
    step(400);
    EXPECT_FLOAT_EQ(volume(), 0.40f);
    EXPECT_EQ(player.trackVolume3, 40);
    // Firing another jingle resets both the bar and the stream to full, so a trim never carries
    // over to the next jingle.
    player.AGB1Click(2);
    EXPECT_FLOAT_EQ(volume(), 1.0f);
    EXPECT_EQ(player.trackVolume3, 100);
}

TEST_F(Pad, EmptyMissingAndVanishedFilesDoNotPlay)
{
    player.AGB1Click(5); // empty
    EXPECT_EQ(player.playing, 0);
    EXPECT_TRUE(s.dialogs.messages.isEmpty());

    const QString path = load(4, "gone.wav", 1.0);
    // The button still holds the row, but the file is gone from disk. The click must report it,
    // not play it.
    ASSERT_TRUE(QFile::remove(path));
    player.AGB1Click(4);
    EXPECT_EQ(player.playing, 0);
    EXPECT_EQ(s.channels.stream_ch3, 0u);
    ASSERT_EQ(s.dialogs.messages.size(), 1);
    // The message begins with the error code and ends with the button number and the full path.
    // The text in between is not checked.
    EXPECT_TRUE(s.dialogs.messages[0].startsWith("E5179[")) << s.dialogs.messages[0].toStdString();
    EXPECT_TRUE(s.dialogs.messages[0].endsWith("]- opening file[4]: " + path));
    EXPECT_FALSE(jingleTimer.isActive());
}

TEST_F(Pad, ToolModesActOnButtonsButNotOnThePlayingOne)
{
    load(1, "a.wav", 3.0);
    load(2, "b.wav", 3.0);
    load(3, "c.wav", 3.0);
    player.AGB1Click(1);
    // Cue mode marks every button that can be acted on with the tool border. The playing button
    // stays black.
    s.wall->bt_cueClick();
    EXPECT_EQ(player.borderColour(2), kJingleToolBorder);
    EXPECT_EQ(player.borderColour(1), clBlack);
    // In cue mode a click hands the file to the cueFile hook, which the fixture collects in cued,
    // and jingle 1 goes on playing.
    player.AGB1Click(2);
    EXPECT_EQ(cued, QStringList{folder() + "b.wav"});
    EXPECT_EQ(player.playing, 1);
    s.wall->bt_cueClick();
    EXPECT_EQ(player.borderColour(2), clBlack);

    // Colour mode takes its colour from the fake dialog's nextColour. It stores the colour on the
    // button and, as text, in the set's colour column.
    s.wall->bt_colorClick();
    s.dialogs.nextColour = 255;
    player.AGB1Click(3);
    EXPECT_EQ(set.button(3).colour, 255);
    EXPECT_EQ(set.table().cell(kColColour, 3), "255");
    s.wall->bt_colorClick();

    // Eject mode empties the row, which sets its duration to "0".
    s.wall->bt_ejectClick();
    player.AGB1Click(2);
    EXPECT_TRUE(set.isEmpty(2));
    EXPECT_EQ(set.row(2).durationMs, "0");
    player.AGB1Click(1); // the playing one: a second click, which stops it
    EXPECT_EQ(player.playing, 0);
    EXPECT_EQ(lines.size(), 1);
}

// A line break in a name would split the jingle set's cell and the play-log line: the
// pad refuses such a file, from the list and from the desktop, and says why.
TEST_F(Pad, AFileWhoseNameHoldsALineBreakIsRefusedWithTheReason)
{
    makeTone(s.dir.path(), "tmp.wav", 1.0);
    // The tone is made under a plain name and then renamed, so that the name on disk really holds
    // a line break.
    ASSERT_TRUE(QFile::rename(folder() + "tmp.wav", folder() + "two\nlines.wav"));
    TFileListData row;
    row.nome_sempath = "two\nlines.wav";
    row.dir = folder();
    row.ext = ".wav";
    row.imgidx = kKindAudio;
    // In the message the line break appears as the visible symbol U+240A, so the dialog stays on
    // one line.
    const QString why = "E2081- the name holds a control character (shown here as a symbol), which would break the "
                        "line of the script and of the play log; rename the file: " +
                        folder() + QStringLiteral("two\u240Alines.wav");
    loader.adiciona_dragdrop_jingle(3, DragSource{DragSource::FileRow, row, 0});
    loader.dropFiles(4, {folder() + "two\nlines.wav"});
    // The same message comes once from each route, the list row and the desktop drop, and neither
    // button is filled.
    EXPECT_EQ(s.dialogs.messages, (QStringList{why, why}));
    EXPECT_TRUE(set.isEmpty(3));
    EXPECT_TRUE(set.isEmpty(4));
}

TEST_F(Pad, DropsFromTheListTheWallAndOtherJingles)
{
    // A video from the list changes nothing.
    TFileListData video;
    video.nome_sempath = "clip.mp4";
    video.dir = folder();
    video.ext = ".mp4";
    video.imgidx = kKindVideo;
    // A row whose kind is video is dropped without any message.
    loader.adiciona_dragdrop_jingle(6, DragSource{DragSource::FileRow, video, 0});
    EXPECT_TRUE(set.isEmpty(6));
    EXPECT_TRUE(s.dialogs.messages.isEmpty());

    // A sound row from the list.
    makeTone(s.dir.path(), "id.wav", 2.0);
    TFileListData row;
    row.nome_sempath = "id.wav";
    row.dir = folder();
    row.ext = ".wav";
    row.imgidx = kKindAudio;
    QMimeData mime;
    // The row is packed into mime data the way the file list drags it, so dropOnJingle has to
    // decode it first.
    mime.setData(QString::fromLatin1(kMimeFileListRow), encodeFileRow(row));
    loader.dropOnJingle(2, mime);
    EXPECT_EQ(set.button(2).caption, "[00:02] id");
    EXPECT_EQ(set.row(2).folder, folder());
    EXPECT_EQ(s.engine.stream_count(), 0u); // the probe stream is freed

    // Jingle 2 onto 9: file and caption move, colours stay where they are.
    set.setColour(2, 255);
    set.setColour(9, 65280);
    // The Jingle source carries the index of the jingle being dragged, here 2, and the drop moves
    // it to button 9.
    loader.adiciona_dragdrop_jingle(9, DragSource{DragSource::Jingle, {}, 2});
    EXPECT_EQ(set.button(9).caption, "[00:02] id");
    // The row number is rewritten to the button it lands on.
    EXPECT_EQ(set.row(9).number, "9");
    EXPECT_EQ(set.row(9).file, "id.wav");
    EXPECT_TRUE(set.isEmpty(2));
    EXPECT_EQ(set.button(2).colour, 255);
    EXPECT_EQ(set.button(9).colour, 65280);

    // A cart: "[duration] caption"; a time entry and an empty cart hold nothing to play.
    s.putTone(5, 3.0);
    loader.adiciona_dragdrop_jingle(4, DragSource{DragSource::Cart, {}, 5});
    EXPECT_EQ(set.button(4).caption, "[00:03] " + s.wall->cart(5).caption);
    EXPECT_EQ(set.row(4).durationMs, s.wall->row(5).durationMs);
    // Cart 6 becomes a time entry. Cart 12 was never filled, so neither of the two drops that
    // follow gives button 7 anything.
    writeCartRow(s.wall->shownTable(), 6, CartRow::timeEntry(6, 0));
    loader.adiciona_dragdrop_jingle(7, DragSource{DragSource::Cart, {}, 6});
    loader.adiciona_dragdrop_jingle(7, DragSource{DragSource::Cart, {}, 12});
    EXPECT_TRUE(set.isEmpty(7));

    // Onto the playing jingle, or the clock: refused with a message.
    player.AGB1Click(9);
    loader.adiciona_dragdrop_jingle(9, DragSource{DragSource::Cart, {}, 5});
    // A drag from the clock is not a source the pad accepts.
    loader.adiciona_dragdrop_jingle(1, DragSource{DragSource::Clock, {}, 0});
    loader.adiciona_dragdrop_jingle(1, DragSource{DragSource::Jingle, {}, 9});
    EXPECT_EQ(s.dialogs.messages,
              (QStringList{"Este cartucho está tocando. Aguarde-o parar.", "Origem inválida",
                           "Este cartucho está tocando. Aguarde-o parar."}));
    // The refused drop left the playing button as it was.
    EXPECT_EQ(set.button(9).caption, "[00:02] id");
}

TEST_F(Pad, AJingleDraggedOntoACartCopiesItThere)
{
    // The cart loader reads the pad only through these two hooks, so the test wires them to this
    // set.
    carts.jingleCaption = [this](int j) { return set.button(j).caption; };
    carts.jingleRow = [this](int j) { return set.row(j); };
    load(2, "id & co.wav", 2.0);
    s.putTone(4, 1.0);
    const QString before = s.wall->cart(4).caption;
    carts.adiciona_dragdrop(4, DragSource{DragSource::Jingle, {}, 9}); // an empty jingle: nothing
    EXPECT_EQ(s.wall->cart(4).caption, before);
    carts.adiciona_dragdrop(4, DragSource{DragSource::Jingle, {}, 2});
    // The stored caption "[00:02] id && co" loses its first seven characters, "[00:02]", which
    // leaves " id && co".
    EXPECT_EQ(s.wall->cart(4).caption, " id && co"); // from the eighth character on
    EXPECT_EQ(s.wall->cart(4).duration, "00:02");
    const CartRow r = s.wall->row(4);
    EXPECT_EQ(r.number, "4");
    EXPECT_EQ(r.type, "M");
    EXPECT_EQ(r.fullPath(), folder() + "id & co.wav");
    EXPECT_EQ(set.row(2).file, "id & co.wav"); // a copy: the jingle stays
}

TEST_F(Pad, CaptionsFollowUseTag)
{
    const QString mp3 = folder() + "hino.mp3";
    QProcess ff;
    // ffmpeg must be on the PATH. It writes a 45 s sine as an MP3 whose ID3 tags hold the title
    // "Hino".
    ff.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=45", "-c:a", "libmp3lame", "-b:a",
                        "64k", "-metadata", "title=Hino", "-id3v2_version", "3", "-write_id3v1", "1", mp3});
    ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0) << ff.readAllStandardError().toStdString();
    struct Case {
        const char *useTag;
        const char *caption;
    };
    for (const Case &c : {Case{"1", "[00:45] Hino"}, Case{"0", "[00:45] hino"}}) {
        s.cfg.use_tag = c.useTag;
        // A desktop drop fills only an empty button, so the button is cleared before each case.
        set.clearButton(1);
        loader.dropFiles(1, {mp3});
        EXPECT_EQ(set.button(1).caption, c.caption) << c.useTag;
        // The tag's title is stored in the row whichever way use_tag shows the caption.
        EXPECT_EQ(set.row(1).title, "Hino");
    }
}

// The caption shows the file's name without its extension, however long the extension is.
TEST(JingleCaption, TheNameLosesItsWholeExtension)
{
    const struct {
        const char *file, *useTag, *title, *caption;
    } cases[] = {
        {"Bed & Drum.flac", "0", "", "[00:08] Bed && Drum"},
        {"Sweep.aiff", "0", "", "[00:08] Sweep"},
        {"id.mp3", "0", "", "[00:08] id"},
        {"ID.opus", "0", "", "[00:08] ID"},
        {"Morning.Show.wv", "0", "", "[00:08] Morning.Show"},
        {"Sting", "0", "", "[00:08] Sting"},
        {"Bed & Drum.flac", "1", "", "[00:08] Bed && Drum"},
        {"Bed & Drum.flac", "1", "Hino", "[00:08] Hino"},
    };
    // jingleCaption takes the duration, use_tag, the tag title and the file name. Only the last
    // dot's suffix is dropped ("Morning.Show.wv" gives "Morning.Show"), a name with no dot stays
    // whole, and use_tag "1" with an empty title falls back to the name.
    for (const auto &c : cases)
        EXPECT_EQ(jingleCaption("00:08", c.useTag, QString::fromUtf8(c.title), {}, QString::fromUtf8(c.file)),
                  QString::fromUtf8(c.caption))
            << c.file << " use_tag " << c.useTag;
}

TEST_F(Pad, DesktopDropsFillEmptyButtonsWithSoundOnly)
{
    makeTone(s.dir.path(), "x.wav", 1.0);
    makeTone(s.dir.path(), "y.wav", 1.0);
    load(3, "taken.wav", 1.0);
    // Opening a temporary QFile for writing leaves an empty notes.txt on disk.
    QFile(folder() + "notes.txt").open(QIODevice::WriteOnly);
    const QStringList files{folder() + "x.wav", folder() + "page.rot", folder() + "clip.mp4",
                            folder() + "notes.txt", folder() + "broken.wav", folder() + "y.wav"};
    // x.wav fills 2. The .rot, .mp4 and .txt files are skipped. Button 3 is taken, so broken.wav,
    // which is never created, fails on 4, and y.wav then fills 4.
    loader.dropFiles(2, files);
    EXPECT_EQ(set.row(2).file, "x.wav");
    EXPECT_EQ(set.row(3).file, "taken.wav");
    // The failed file leaves its button empty for the next one; the others are skipped.
    EXPECT_EQ(s.dialogs.messages, QStringList{"E4273- invalid file: " + folder() + "broken.wav"});
    EXPECT_EQ(set.row(4).file, "y.wav");
    EXPECT_TRUE(set.isEmpty(5));

    // Onto a button that holds a jingle: nothing.
    loader.dropFiles(3, {folder() + "y.wav"});
    EXPECT_EQ(set.row(3).file, "taken.wav");
}

// --- sets

QString writeSet(const QString &path, const QList<CartRow> &rows)
{
    // Each row is written into a fresh cart page at its own number before the page is saved as a
    // script file.
    PageTable t = createCartPage();
    for (const CartRow &r : rows)
        writeCartRow(t, r.number.toInt(), r);
    EXPECT_TRUE(writeScriptFile(path, t).ok);
    return path;
}

TEST_F(Pad, LoadingASetMarksMissingFilesAndReadsColours)
{
    makeTone(s.dir.path(), "Vinheta & Co.mp3.wav", 1.0);
    // The file holds WAV data but ends in .mp3. Only the file's presence matters for the set, not
    // its content.
    QFile::rename(folder() + "Vinheta & Co.mp3.wav", folder() + "Vinheta & Co.mp3");
    CartRow four = CartRow::media(4, folder(), "Vinheta & Co.mp3", "00:07", 7000, {}, {}, 0);
    // "purple" is not a number, so loading falls back to the default jingle colour, while "255" is
    // read as it stands.
    four.colour = "purple";
    CartRow five = CartRow::media(5, folder(), "missing.mp3", "00:03", 3000, {}, {}, 0);
    five.colour = "255";
    const QString path = writeSet(folder() + "set.rot", {four, five});
    ASSERT_TRUE(set.Carrega_Jingles(path));
    // A set loaded from disk keeps the stored duration "00:07", not the tone's 1 s, and shows the
    // name with its extension.
    EXPECT_EQ(set.button(4).caption, "[00:07] Vinheta && Co.mp3");
    EXPECT_EQ(set.button(4).colour, kJingleColour);
    EXPECT_EQ(set.button(5).caption, "<NOK> " + folder() + "missing.mp3");
    EXPECT_EQ(set.button(5).colour, 255);
    EXPECT_EQ(set.tabHint, "set.rot");
    // A button marked <NOK> does nothing when clicked, and it shows no dialog either.
    player.AGB1Click(5);
    EXPECT_EQ(player.playing, 0);
    EXPECT_TRUE(s.dialogs.messages.isEmpty());
}

TEST_F(Pad, NewKeepsThePlayingJingleAndOpenIsRefusedWhileOnePlays)
{
    for (int n : {1, 5, 9})
        load(n, QStringLiteral("j%1.wav").arg(n), 4.0);
    set.setColour(1, 255);
    player.AGB1Click(5);
    // New empties every button except the playing one, resets their colours and clears the stored
    // set path in the settings file.
    set.bt_jinglenewClick();
    for (int n = 1; n <= kJingles; ++n) {
        EXPECT_EQ(set.isEmpty(n), n != 5) << n;
        if (n != 5) {
            EXPECT_EQ(set.button(n).colour, kJingleColour) << n;
        }
    }
    EXPECT_EQ(set.row(5).file, "j5.wav");
    EXPECT_TRUE(onAir());
    EXPECT_EQ(IniFile(settingsFile()).readString("Config", "pagejingle", "x"), "");

    s.dialogs.nextFile = folder() + "other.rot";
    // Open is refused before any file is asked for, because jingle 5 still plays.
    set.bt_jingleopenClick();
    EXPECT_EQ(s.dialogs.messages, QStringList{"O cartucho nº  5 ainda está tocando. Aguarde-o parar."});
    EXPECT_TRUE(s.dialogs.fileRequests.isEmpty());
}

TEST_F(Pad, SaveAsThenARestartBringsThePadBack)
{
    load(2, "id.wav", 2.0);
    set.setColour(2, 65280);
    s.dialogs.nextFile = folder() + "morning";
    set.bt_jinglesaveasClick();
    // Save As appends ".rot" when the chosen name has no extension.
    EXPECT_EQ(set.selecao_jingles, folder() + "morning.rot");

    // A second set on the same settings file reads the saved path back at start, as a restart of
    // the program would.
    JingleSet again(s.cfg, s.dialogs, settingsFile());
    again.loadAtStart();
    EXPECT_EQ(again.button(2).caption, "[00:02] id.wav"); // the file name with its extension now
    EXPECT_EQ(again.button(2).colour, 65280);
    EXPECT_EQ(again.row(2).folder, folder());
    EXPECT_TRUE(again.isEmpty(1));
    EXPECT_EQ(again.button(1).colour, kJingleColour);
}

TEST_F(Pad, SetsThatCannotBeReadAreReportedAndKeepTheStoredSet)
{
    load(1, "keep.wav", 1.0);
    IniFile(settingsFile()).writeString("Config", "pagejingle", folder() + "good.rot");
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // The cases are an empty file, 300 copies of one control byte, and a path that is never
    // written.
    const QList<Case> cases{{"empty.rot", ""}, {"garbage.rot", QByteArray(300, '\x07')}, {"missing.rot", {}}};
    for (const Case &c : cases) {
        const QString path = folder() + c.name;
        if (QString(c.name) != "missing.rot") {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        // At start: the pad stays as it is, with an error.
        JingleSet fresh(s.cfg, s.dialogs, settingsFile());
        s.dialogs.errors.clear();
        // Loading at start fails with exactly one error and leaves no tab hint.
        EXPECT_FALSE(fresh.Carrega_Jingles(path)) << c.name;
        EXPECT_EQ(s.dialogs.errors.size(), 1) << c.name;
        EXPECT_TRUE(fresh.tabHint.isEmpty());
        // Open: the pad was emptied first; the stored set stays.
        s.dialogs.nextFile = path;
        // Open empties the pad before it reads the file. A failed read therefore leaves button 1
        // empty, but the stored path still points at good.rot.
        set.bt_jingleopenClick();
        EXPECT_TRUE(set.isEmpty(1)) << c.name;
        EXPECT_EQ(IniFile(settingsFile()).readString("Config", "pagejingle", ""), folder() + "good.rot");
    }

    // A set cut short keeps what could be read and says it looks damaged.
    load(1, "keep.wav", 1.0);
    s.dialogs.nextFile = folder() + "whole";
    set.bt_jinglesaveasClick();
    QFile whole(folder() + "whole.rot");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(folder() + "cut.rot");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Only the first 20 bytes of a good save are kept, which gives a file that is cut short, not
    // one that is unreadable.
    cut.write(bytes.left(20));
    cut.close();
    s.dialogs.messages.clear();
    s.dialogs.nextFile = cut.fileName();
    set.bt_jingleopenClick();
    EXPECT_EQ(s.dialogs.messages.size(), 1);
}

} // namespace
} // namespace qv::test

namespace {

// Two sets with their own dialogs and settings files share one set file, the way two studios
// would.
TEST(JingleSetShared, SavingOverASetAnotherStudioChangedAsksAndNeverReloadsUnderAPlayingJingle)
{
    QTemporaryDir dir;
    qv::AppSettings cfg;
    cfg.scripts = dir.path() + "/";
    const QString file = dir.path() + "/ids.rot";
    auto fill = [&](qv::JingleSet &set, int n, const QString &name) {
        // Creates an empty file under the name and puts a media row for it on button n.
        QFile(dir.path() + "/" + name).open(QIODevice::WriteOnly);
        set.putRow(n, qv::CartRow::media(n, dir.path() + "/", name, "00:08", 8000, {}, {}, qv::kJingleColour), name);
    };
    const struct {
        const char *what;
        int choice, playing;
        const char *button3; // what button 3 holds afterwards
        bool fileIsOurs;
    } cases[] = {
        {"overwrite", 0, 0, "", true},
        {"reload", 1, 0, "theirs.mp3", false},
        {"reload refused while a jingle plays", 1, 4, "", false},
        {"cancel", 2, 0, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qv::test::FakeDialogs ours, theirs;
        qv::JingleSet a(cfg, ours, dir.path() + "/a.ini"), b(cfg, theirs, dir.path() + "/b.ini");
        fill(a, 1, "common.mp3");
        ours.nextFile = file;
        a.bt_jinglesaveasClick();
        // The hook tells the set which jingle plays. A value other than 0 must block a reload.
        a.playingIndex = [&] { return c.playing; };
        a.stillPlayingText = [](int n) { return QString("jingle %1 still playing").arg(n); };
        ASSERT_TRUE(b.Carrega_Jingles(file));
        fill(b, 3, "theirs.mp3");
        theirs.nextFile = file;
        b.bt_jinglesaveasClick();
        // b loaded the file and then saved it, so its copy matches the disk and it is not asked.
        EXPECT_TRUE(theirs.questions.isEmpty());

        fill(a, 5, "ours.mp3");
        // a loaded the file before b's save, so its save asks. Choice 0 overwrites the file, 1
        // reloads from it and 2 cancels.
        ours.choices = {c.choice};
        a.bt_jinglesaveasClick();
        ASSERT_EQ(ours.questions.size(), 1);
        EXPECT_TRUE(ours.questions[0].contains("changed by another studio since it was loaded"));
        qv::PageTable onDisk;
        ASSERT_TRUE(qv::readScriptFile(file, onDisk).ok);
        // Only an overwrite puts a's new row 5 into the file.
        EXPECT_EQ(onDisk.cell(qv::kColFile, 5) == "ours.mp3", c.fileIsOurs);
        EXPECT_EQ(a.row(3).file, QString::fromUtf8(c.button3));
        // A refused reload tells the user which jingle is still playing.
        EXPECT_EQ(ours.messages, c.playing ? QStringList{"jingle 4 still playing"} : QStringList{});
    }
}

} // namespace
