#pragma once
// The MP3 tag editor without its widgets: which file it edits, what each box holds and
// may hold, the read-only facts of the audio, and what Save, Rename, the two
// "Artist - Title" buttons and Cancel do. Messages go through IOperatorDialogs.
#include "core/file_replace.h"
#include "core/operator_dialogs.h"

#include <QString>

#include <array>
#include <functional>

namespace qv {

class TagServices;

enum class TagBox { Title, Artist, Album, Track, Year, Comment, Composer, Filename };

struct TagBoxSpec {
    TagBox box;
    const char *objectName;
    const char *label; // empty: the box carries no caption of its own
    int limit;         // characters
};

// The eight edit boxes in the order they stand in the window.
const std::array<TagBoxSpec, 8> &tagBoxes();
const TagBoxSpec &tagBoxSpec(TagBox box);

class TagEditorModel {
public:
    TagEditorModel(TagServices &tags, IOperatorDialogs &dialogs);

    // The file list's "Mp3 Tag" on a row: remembers the file and, for an ".mp3" in any
    // letter case, fills the boxes and returns true (the window is to be shown). Any other
    // file closes an editor left open on another file.
    bool Mp3Tag1_listboxClick(const QString &folder, const QString &name);
    void mostra_tags();

    // Writes both tags; the window hides only when they are written. A track box that
    // is not a whole number from 0 to 99 is named in an error box and nothing is written.
    void bt_saveTagClick();
    // Renames the file to the name box, by way of "x" + the new name, so that a change of
    // letter case alone takes effect. Neither step replaces an existing file.
    void bt_renameClick();
    // Artist and title from the file's name ("Artist - Title.mp3").
    void bt_RebuildTagClick();
    // The name box from artist and title, with the extension of the file being edited.
    void bt_RebuildFileNameClick();
    void bt_cancelClick();

    const QString &text(TagBox box) const { return boxes_[static_cast<size_t>(box)]; }
    // Cuts the text to the box's limit, as the box itself would.
    void setText(TagBox box, const QString &text);

    bool visible() const { return visible_; }
    bool saveEnabled() const { return saveEnabled_; }
    const QString &durationText() const { return duration_; }
    const QString &kbpsText() const { return kbps_; }
    const QString &kHzText() const { return kHz_; }
    // Below 128 kbit/s or below 44100 Hz: shown in red.
    bool kbpsLow() const { return kbpsLow_; }
    bool kHzLow() const { return kHzLow_; }

    // The file being edited.
    QString SoNome; // name without folder
    QString SoDir;  // folder ending with '/'
    QString MP3Name;
    int cH = 0, cM = 0, cS = 0;

    // Rescans the browser's folder after a rename.
    std::function<void()> refresh_file_list;
    // Anything shown has changed (boxes, facts, visibility, Save's state).
    std::function<void()> changed;
    // The messages it gives; the window keeps them in the language last applied.
    QString badTrackText = QStringLiteral("'%1' is not a valid integer value");
    QString renameFailedText = QStringLiteral("Error on rename!");
    // The system calls the tag write goes through (tests make one fail).
    const FileCalls *fileCalls = &FileCalls::system();

private:
    void hide();
    void notify();

    TagServices &tags_;
    IOperatorDialogs &dialogs_;
    QString ext_; // of the file being edited, as found
    std::array<QString, 8> boxes_;
    bool visible_ = false;
    bool saveEnabled_ = false;
    QString duration_ = QStringLiteral("00:00");
    QString kbps_ = QStringLiteral(" kbps");
    QString kHz_ = QStringLiteral(" Hz");
    bool kbpsLow_ = false;
    bool kHzLow_ = false;
};

} // namespace qv
