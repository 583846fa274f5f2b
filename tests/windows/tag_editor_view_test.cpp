/*
 * Tests Tform_tag, the widget over the tag model. It checks object names, window title, box
 * lengths against the tagBoxes() table, button texts and tooltip, accessible names and label
 * buddies. With a real low-rate MP3 in a host widget, it checks that a non-MP3 leaves the window
 * hidden. An MP3 opens it inside the host at the position the callback gives, with file name,
 * readings and red low-quality marks. Clicks and typed keys reach the model through the buttons
 * and line edits.
 */
#include "audio/tags/tag_services.h"
#include "support/fake_dialogs.h"
#include "tags/mp3_builder.h"
#include "windows/tag_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace qv::test;

TEST(TagEditorView, EveryControlIsNamedAndEveryBoxHasItsLimit)
{
    FakeDialogs dialogs;
    // No tag services are needed because no file is loaded; only the built widget tree is
    // inspected.
    Tform_tag window(nullptr, dialogs);
    EXPECT_EQ(window.objectName(), "form_tag");
    EXPECT_EQ(window.windowTitle(), "Tag Edition");
    ASSERT_NE(window.findChild<QWidget *>("Painel_Aux_TAG"), nullptr);
    for (const TagBoxSpec &spec : tagBoxes()) {
        const auto *edit = window.findChild<QLineEdit *>(spec.objectName);
        ASSERT_NE(edit, nullptr) << spec.objectName;
        // Each box's maxLength must equal the limit listed for it in tagBoxes().
        EXPECT_EQ(edit->maxLength(), spec.limit) << spec.objectName;
    }
    const std::pair<const char *, const char *> buttons[] = {
        {"bt_saveTag", "Save Tag"}, {"bt_rename", "Rename"}, {"bt_RebuildTag", "Artist - Title"},
        {"bt_RebuildFileName", "Artist - Title"}, {"bt_cancel", "Cancel"}};
    for (const auto &[name, text] : buttons) {
        const auto *b = window.findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), text);
    }
    EXPECT_EQ(window.findChild<QPushButton *>("bt_RebuildTag")->toolTip(), "ARTISTA - TITULO.MP3");
    // The two "Artist - Title" buttons must be told apart by a screen reader.
    EXPECT_NE(window.findChild<QPushButton *>("bt_RebuildTag")->accessibleName(),
              window.findChild<QPushButton *>("bt_RebuildFileName")->accessibleName());
    // Checks line edits, buttons and labels named lbl_tag*, but only those visible within the
    // window, for a non-empty accessible name.
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        const bool control = qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractButton *>(w) ||
                             w->objectName().startsWith("lbl_tag");
        if (control && w->isVisibleTo(&window)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    for (const char *label : {"Title:", "Artist:", "Album:", "Track:", "Year:", "Comment:", "Composer:"}) {
        const auto labels = window.findChildren<QLabel *>();
        // A label counts only if it has the exact text and a buddy, so it points to its box.
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel *l) { return l->text() == label && l->buddy(); }))
            << label;
    }
}

TEST(TagEditorView, OpensInsideItsHostShowsTheFileAndHandsTypingToTheModel)
{
    if (ffmpegPath().isEmpty())
        GTEST_SKIP() << "the ffmpeg command is needed";
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    ASSERT_TRUE(writeFile(folder + "Artist - Low.mp3", encodeTone(dir, {"-b:a", "64k", "-ar", "22050"})));
    // Four bytes under a .wav name: refused by its name before any reading.
    ASSERT_TRUE(writeFile(folder + "clip.wav", "RIFF"));

    FakeDialogs dialogs;
    TagServices tags;
    QWidget host;
    host.resize(1000, 700);
    host.show();
    Tform_tag window(&tags, dialogs);
    window.setHost(&host, [] { return QPoint(470, 30); });

    window.Mp3Tag1_listboxClick(folder, "clip.wav");
    EXPECT_FALSE(window.isVisible());

    window.Mp3Tag1_listboxClick(folder, "Artist - Low.mp3");
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.parentWidget(), &host);
    // The position returned by the setHost callback is used as is, relative to the host that
    // became the parent.
    EXPECT_EQ(window.pos(), QPoint(470, 30));
    // The shared extension follows the opened MP3.
    EXPECT_EQ(tags.SoExt(), ".mp3");
    EXPECT_EQ(window.findChild<QLineEdit *>("ed_tagFilename")->text(), "Artist - Low.mp3");
    EXPECT_TRUE(window.findChild<QPushButton *>("bt_saveTag")->isEnabled());
    const auto *kbps = window.findChild<QLabel *>("lbl_tagkbps");
    EXPECT_TRUE(kbps->text().endsWith(" kbps")) << kbps->text().toStdString();
    // 64 kbit/s and 22050 Hz are both shown in red.
    EXPECT_EQ(kbps->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(window.findChild<QLabel *>("lbl_tagkHz")->text(), "22050 Hz");
    EXPECT_EQ(window.findChild<QLabel *>("lbl_tagkHz")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(window.findChild<QLabel *>("lbl_tagduration")->text(), "00:00:01");

    QTest::mouseClick(window.findChild<QPushButton *>("bt_RebuildTag"), Qt::LeftButton);
    // The title comes from the part after "-" in "Artist - Low.mp3".
    EXPECT_EQ(window.findChild<QLineEdit *>("ed_tagTitle")->text(), "Low");
    auto *artist = window.findChild<QLineEdit *>("ed_tagArtist");
    artist->clear();
    // Keys typed into the line edit reach the model, so the rebuilt name below uses "Band".
    QTest::keyClicks(artist, "Band");
    QTest::mouseClick(window.findChild<QPushButton *>("bt_RebuildFileName"), Qt::LeftButton);
    EXPECT_EQ(window.findChild<QLineEdit *>("ed_tagFilename")->text(), "Band - Low.mp3");

    QTest::mouseClick(window.findChild<QPushButton *>("bt_cancel"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace qv
