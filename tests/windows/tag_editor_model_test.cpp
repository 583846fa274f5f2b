/*
 * Tests TagEditorModel against real MP3 files that ffmpeg encodes once per suite: a 128 kbit/s
 * tone and a 64 kbit/s, 22050 Hz one. Each test gets its own temporary folder, and the fixture's
 * model is wired to TagServices and FakeDialogs. Every test first opens a file with
 * Mp3Tag1_listboxClick, then drives the button handlers. It checks the outcome through box texts,
 * the errors and messages FakeDialogs records, the refresh count, and the bytes left on disk.
 * ffprobe serves as an independent reader of what a save wrote.
 */
#include "audio/tags/mp3_file_info.h"
#include "audio/tags/tag_services.h"
#include "support/fake_dialogs.h"
#include "support/ffprobe_tags.h"
#include "tags/mp3_builder.h"
#include "windows/tag_editor_model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qv {
namespace {

using namespace qv::test;

class TagEditor : public ::testing::Test {
protected:
    // Runs once for the whole suite. When ffmpeg or ffprobe is missing it returns early and leaves
    // the pointers null, which makes SetUp skip every test.
    static void SetUpTestSuite()
    {
        if (ffmpegPath().isEmpty() || !haveFfprobe())
            return;
        // Held on the heap so the encoded bytes outlive single tests and are shared by all of
        // them.
        s_dir = new QTemporaryDir;
        s_good = new QByteArray(encodeTone(*s_dir, {"-b:a", "128k"}));
        s_low = new QByteArray(encodeTone(*s_dir, {"-b:a", "64k", "-ar", "22050"}));
    }
    static void TearDownTestSuite()
    {
        // Deleting null pointers does nothing, so this also works after SetUpTestSuite returned
        // early. Resetting to null keeps a later run of the suite from seeing freed memory.
        delete s_good;
        delete s_low;
        delete s_dir;
        s_good = s_low = nullptr;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        // s_good and s_low are set together, so once s_good is non-null s_low is too. An empty
        // encoding counts as missing tools.
        if (!s_good || s_good->isEmpty() || s_low->isEmpty())
            GTEST_SKIP() << "the ffmpeg and ffprobe commands are needed";
        // Counts list refresh requests, so the rename tests can require exactly one refresh after
        // a successful rename and none after a refused one.
        editor.refresh_file_list = [this] { ++refreshes; };
    }
    // Ends in a slash because the model takes folder and name apart and joins them, as the MP3Name
    // checks show.
    QString folder() const { return dir.path() + u'/'; }
    QString make(const QString &name, const QByteArray &bytes)
    {
        // EXPECT rather than ASSERT: a failed write is reported, but the path is still returned.
        EXPECT_TRUE(writeFile(folder() + name, bytes));
        return folder() + name;
    }
    // Hidden files are listed too, so any stray file a save or rename leaves behind would break
    // the comparisons. entryList sorts by name.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline QByteArray *s_good = nullptr;
    static inline QByteArray *s_low = nullptr;
    QTemporaryDir dir;
    TagServices tags;
    FakeDialogs dialogs;
    // Declared after tags and dialogs because members are built in declaration order, and the
    // model is handed both.
    TagEditorModel editor{tags, dialogs};
    int refreshes = 0;
};

TEST_F(TagEditor, OpensForMp3FilesOnly)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool opens;
        bool saveEnabled;
    };
    // The extension decides, in any letter case: a .wav holding MP3 audio never opens. Bytes that
    // are not audio still open, but with saving disabled and every box but the name empty.
    const Case cases[] = {
        {"Artist - Title.mp3", *s_good, true, true},
        {"LOUD.MP3", *s_good, true, true},
        {"mp3 audio named.wav", *s_good, false, false},
        {"broken.mp3", "not audio at all", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every file gets an ID3v1 tag titled "T", so only a readable file shows that title.
        make(c.name, c.bytes + id3v1Block("T", "A", "", "", ""));
        // A fresh model per case keeps one case's state out of the next.
        TagEditorModel e(tags, dialogs);
        EXPECT_EQ(e.Mp3Tag1_listboxClick(folder(), c.name), c.opens);
        EXPECT_EQ(e.visible(), c.opens);
        EXPECT_EQ(e.saveEnabled(), c.saveEnabled);
        // MP3Name is set even for a file that does not open.
        EXPECT_EQ(e.MP3Name, folder() + c.name);
        // An unreadable MP3 shows its name and nothing else.
        EXPECT_EQ(e.text(TagBox::Filename), c.opens ? QString(c.name) : QString());
        EXPECT_EQ(e.text(TagBox::Title), c.saveEnabled ? "T" : "");
        // The one-second tone reads 00:00:01; a file without readable audio keeps the shorter
        // 00:00.
        EXPECT_EQ(e.durationText(), c.saveEnabled ? "00:00:01" : "00:00");
    }
}

TEST_F(TagEditor, AnotherFileThatIsNoMp3ClosesTheEditorAndIsLeftAlone)
{
    make("song.mp3", *s_good);
    const QString wav = make("clip.wav", *s_good);
    ASSERT_TRUE(editor.Mp3Tag1_listboxClick(folder(), "song.mp3"));
    // If the model still pointed at song.mp3, this typed name would rename it below.
    editor.setText(TagBox::Filename, "renamed.mp3");
    EXPECT_FALSE(editor.Mp3Tag1_listboxClick(folder(), "clip.wav"));
    EXPECT_FALSE(editor.visible());
    editor.bt_saveTagClick();
    editor.bt_renameClick();
    // Save and Rename after a refused open must touch neither the .wav nor the earlier MP3.
    EXPECT_EQ(readAll(wav), *s_good);
    EXPECT_EQ(files(), (QStringList{"clip.wav", "song.mp3"}));
}

TEST_F(TagEditor, ShowsId3v2OverId3v1WithinTheBoxLimits)
{
    const QByteArray v1 = id3v1Block("V1 Title", "V1 Artist", "V1 Album", "1999", "V1 Comment", 4);
    // The ID3v2 tag has an empty title, a 300-character artist, track "02/10" and a full date.
    // Expected: the empty title wins over V1 Title, album and comment stay empty rather than taken
    // from ID3v1, the artist is cut to 250 characters, the track becomes 2 and the year 2005.
    const QByteArray v2 = id3v2Block({latin1Frame("TIT2", ""), latin1Frame("TPE1", QByteArray(300, 'a')),
                                      latin1Frame("TRCK", "02/10"), latin1Frame("TYER", "2005-09-05"),
                                      latin1Frame("TCOM", "Composer")});
    // ID3v2 goes before the audio and ID3v1 after it, where readers look for each.
    make("both.mp3", v2 + *s_good + v1);
    make("v1.mp3", *s_good + v1);
    ASSERT_TRUE(editor.Mp3Tag1_listboxClick(folder(), "v1.mp3"));
    EXPECT_EQ(editor.text(TagBox::Title), "V1 Title");
    EXPECT_EQ(editor.text(TagBox::Track), "4");
    EXPECT_EQ(editor.text(TagBox::Year), "1999");
    EXPECT_EQ(editor.text(TagBox::Comment), "V1 Comment");

    ASSERT_TRUE(editor.Mp3Tag1_listboxClick(folder(), "both.mp3"));
    EXPECT_EQ(editor.text(TagBox::Title), "");
    EXPECT_EQ(editor.text(TagBox::Artist), QString(250, u'a'));
    EXPECT_EQ(editor.text(TagBox::Album), "");
    EXPECT_EQ(editor.text(TagBox::Track), "2");
    EXPECT_EQ(editor.text(TagBox::Year), "2005");
    EXPECT_EQ(editor.text(TagBox::Comment), "");
    EXPECT_EQ(editor.text(TagBox::Composer), "Composer");
    EXPECT_EQ(editor.text(TagBox::Filename), "both.mp3");
}

TEST_F(TagEditor, BitRateAndSampleRateBelowBroadcastQualityShowLow)
{
    struct Case {
        const char *name;
        const QByteArray *bytes;
        int kbps; // as encoded; one second of audio averages a few kbit/s more
        const char *hz;
        bool low;
    };
    const Case cases[] = {{"good.mp3", s_good, 128, "44100 Hz", false}, {"low.mp3", s_low, 64, "22050 Hz", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(c.name, *c.bytes);
        ASSERT_TRUE(editor.Mp3Tag1_listboxClick(folder(), c.name));
        ASSERT_TRUE(editor.kbpsText().endsWith(" kbps"));
        // chopped(5) drops " kbps". The tolerance is a twentieth of the encoded rate: 6 for 128
        // and 3 for 64.
        EXPECT_NEAR(editor.kbpsText().chopped(5).toInt(), c.kbps, c.kbps / 20) << editor.kbpsText().toStdString();
        EXPECT_EQ(editor.kHzText(), c.hz);
        EXPECT_EQ(editor.kbpsLow(), c.low);
        EXPECT_EQ(editor.kHzLow(), c.low);
        EXPECT_EQ(editor.durationText(), "00:00:01");
        EXPECT_EQ(editor.cS, 1);
    }
}

TEST_F(TagEditor, ArtistAndTitleFromTheFileName)
{
    struct Case {
        const char *name;
        const char *artist;
        const char *title;
    };
    // The split is at the first "-", not at " - ", and both sides are trimmed: "A-B - C" gives A
    // and "B - C". These files are never created; only the opened name matters.
    const Case cases[] = {
        {"Artist - Title.mp3", "Artist", "Title"},
        {"Artist - Title.MP3", "Artist", "Title"},
        {"Song.mp3", "before", "Song"},  // no "-": the artist box is left alone
        {"A-B - C.mp3", "A", "B - C"},
        {"  Spaced  -  Out  .mp3", "Spaced", "Out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor.Mp3Tag1_listboxClick(folder(), c.name);
        editor.setText(TagBox::Artist, "before");
        // A different typed name shows the split uses the name the file was opened with, not the
        // Filename box.
        editor.setText(TagBox::Filename, "typed but not used.mp3");
        editor.bt_RebuildTagClick();
        EXPECT_EQ(editor.text(TagBox::Artist), c.artist);
        EXPECT_EQ(editor.text(TagBox::Title), c.title);
    }
}

TEST_F(TagEditor, FileNameFromArtistAndTitleKeepsTheFilesExtension)
{
    struct Case {
        const char *name;
        QString artist, title;
        QString expected;
    };
    // Artist and title are trimmed and joined with " - ", and the opened file's extension is kept
    // in its letter case. In the long case, 300 a's plus " - T" is cut so that the whole name is
    // 250 characters: 246 a's and ".mp3".
    const Case cases[] = {
        {"x.mp3", " Ana ", QString::fromUtf8(" Canção "), QString::fromUtf8("Ana - Canção.mp3")},
        {"LOUD.MP3", "A", "T", "A - T.MP3"},
        {"x.mp3", QString(300, u'a'), "T", QString(246, u'a') + ".mp3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor.Mp3Tag1_listboxClick(folder(), c.name);
        editor.setText(TagBox::Artist, c.artist);
        editor.setText(TagBox::Title, c.title);
        // A player's VBR test of another file meanwhile moves the shared extension on.
        tags.eh_vbr(folder() + "jingle.wav");
        // The expected names keep the opened file's extension even though eh_vbr just ran on a
        // .wav.
        editor.bt_RebuildFileNameClick();
        EXPECT_EQ(editor.text(TagBox::Filename), c.expected);
        EXPECT_EQ(QFileInfo::exists(folder() + c.name), false) << "nothing is renamed before Rename";
    }
}

TEST_F(TagEditor, SaveWritesBothTagsAndHides)
{
    const QString path = make("song.mp3", *s_good);
    ASSERT_TRUE(editor.Mp3Tag1_listboxClick(folder(), "song.mp3"));
    editor.setText(TagBox::Title, QString::fromUtf8("Título"));
    editor.setText(TagBox::Artist, "Artist");
    editor.setText(TagBox::Composer, "Composer");
    editor.setText(TagBox::Year, "2024");
    // An empty track box is saved as no track: the box then reads 0 and ffprobe finds no track
    // tag.
    editor.setText(TagBox::Track, "");
    editor.bt_saveTagClick();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    EXPECT_FALSE(editor.visible());
    EXPECT_EQ(editor.text(TagBox::Track), "0");

    const QMap<QString, QString> probe = ffprobeTags(path);
    EXPECT_EQ(probe.value("title"), QString::fromUtf8("Título"));
    EXPECT_EQ(probe.value("artist"), "Artist");
    EXPECT_EQ(probe.value("composer"), "Composer");
    EXPECT_FALSE(probe.contains("track"));
    // A second model reading the saved file shows the saved values round-trip, including year and
    // the 0 track.
    TagEditorModel again(tags, dialogs);
    ASSERT_TRUE(again.Mp3Tag1_listboxClick(folder(), "song.mp3"));
    EXPECT_EQ(again.text(TagBox::Title), QString::fromUtf8("Título"));
    EXPECT_EQ(again.text(TagBox::Year), "2024");
    EXPECT_EQ(again.text(TagBox::Track), "0");
}

TEST_F(TagEditor, ATrackThatIsNoNumberWritesNothing)
{
    const QString path = make("song.mp3", id3v1Block("Old", "", "", "", "") + *s_good);
    const QByteArray before = readAll(path);
    // Letters, a negative number and trailing letters are each refused. Errors are cleared per
    // round so each save must report exactly one message, keep the editor open and leave the
    // file's bytes as they were.
    for (const char *track : {"ab", "-1", "1x"}) {
        SCOPED_TRACE(track);
        dialogs.errors.clear();
        ASSERT_TRUE(editor.Mp3Tag1_listboxClick(folder(), "song.mp3"));
        editor.setText(TagBox::Title, "New");
        editor.setText(TagBox::Track, track);
        editor.bt_saveTagClick();
        EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("'%1' is not a valid integer value").arg(track)});
        EXPECT_TRUE(editor.visible());
        EXPECT_EQ(readAll(path), before);
    }
}

TEST_F(TagEditor, AFailedWriteIsReportedAndTheFileIsUnchanged)
{
    // Making rename fail leaves the file's bytes unchanged and no second file in the folder, so
    // the save depends on this call succeeding.
    struct NoRename : FileCalls {
        int rename(const char *, const char *) const override
        {
            errno = EROFS;
            return -1;
        }
    } noRename;
    const QString path = make("song.mp3", id3v1Block("Old", "", "", "", "") + *s_good);
    const QByteArray before = readAll(path);
    editor.fileCalls = &noRename;
    ASSERT_TRUE(editor.Mp3Tag1_listboxClick(folder(), "song.mp3"));
    editor.setText(TagBox::Title, "New");
    editor.bt_saveTagClick();
    ASSERT_EQ(dialogs.errors.size(), 1);
    // The error text must name the file being saved.
    EXPECT_TRUE(dialogs.errors[0].contains(path)) << dialogs.errors[0].toStdString();
    EXPECT_TRUE(editor.visible());
    // The typed title stays in the box so the operator can retry.
    EXPECT_EQ(editor.text(TagBox::Title), "New");
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(files(), QStringList{"song.mp3"});
}

TEST_F(TagEditor, RenameNeverReplacesAFile)
{
    struct Case {
        const char *what;
        QStringList present; // besides "Song.mp3"
        QString newName;
        QStringList after;
        bool renamed;
    };
    // A change of letter case alone is allowed. An existing target is never replaced, and a name
    // leading into a subfolder is refused. An existing xOther.mp3 also blocks renaming to
    // Other.mp3 and is kept unchanged.
    const Case cases[] = {
        {"letter case only", {}, "song.mp3", {"song.mp3"}, true},
        {"new name", {}, "Artist - Song.mp3", {"Artist - Song.mp3"}, true},
        {"the new name exists", {"Other.mp3"}, "Other.mp3", {"Other.mp3", "Song.mp3"}, false},
        {"the passing name exists", {"xOther.mp3"}, "Other.mp3", {"Song.mp3", "xOther.mp3"}, false},
        {"a name that leaves the folder", {}, "sub/Song.mp3", {"Song.mp3"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir d;
        const QString f = d.path() + u'/';
        // Plain bytes are enough, since renaming needs no readable audio; the content check below
        // proves the same file was moved.
        ASSERT_TRUE(writeFile(f + "Song.mp3", "song"));
        for (const QString &other : c.present)
            ASSERT_TRUE(writeFile(f + other, other.toUtf8()));
        // The dialogs and the refresh count belong to the fixture, so they are reset for each
        // case.
        dialogs.messages.clear();
        refreshes = 0;
        editor.Mp3Tag1_listboxClick(f, "Song.mp3");
        editor.setText(TagBox::Filename, c.newName);
        editor.bt_renameClick();
        EXPECT_EQ(QDir(d.path()).entryList(QDir::Files | QDir::Hidden), c.after);
        for (const QString &other : c.present)
            EXPECT_EQ(readAll(f + other), other.toUtf8());
        EXPECT_EQ(readAll(f + (c.renamed ? c.newName : QStringLiteral("Song.mp3"))), "song");
        EXPECT_EQ(dialogs.messages, c.renamed ? QStringList{} : QStringList{"Error on rename!"});
        EXPECT_EQ(refreshes, c.renamed ? 1 : 0);
        // The editor hides after Rename whether or not the rename happened.
        EXPECT_FALSE(editor.visible());
    }
}

TEST_F(TagEditor, CancelHidesAndWritesNothing)
{
    const QString path = make("song.mp3", *s_good);
    ASSERT_TRUE(editor.Mp3Tag1_listboxClick(folder(), "song.mp3"));
    editor.setText(TagBox::Title, "Typed");
    editor.bt_cancelClick();
    EXPECT_FALSE(editor.visible());
    EXPECT_EQ(readAll(path), *s_good);
}

} // namespace
} // namespace qv
