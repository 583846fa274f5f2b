/*
 * Holds the tag editor's state apart from any widget. That state is the box texts; the chosen
 * file's folder, name and extension; and the duration, bit rate and sample rate that readMp3File
 * reports. Mp3Tag1_listboxClick picks a file, and for an MP3 mostra_tags reads it into the boxes.
 * The buttons then write the tags, rename the file, or rebuild one box from others, and every
 * change that the window must show is announced through changed. Every box text passes through
 * setText, which cuts it to its box's limit. The save writes through fileCalls, and a rename calls
 * refresh_file_list when one is set.
 */
#include "windows/tag_editor_model.h"

#include "audio/tags/mp3_file_info.h"
#include "audio/tags/mp3_tag_writer.h"
#include "audio/tags/tag_services.h"
#include "browser/file_rename.h"

#include <QRegularExpression>

namespace qv {

namespace {

// tagBoxSpec indexes this table by the TagBox number, so the rows must stay in the order of that
// enum. Track holds 2 characters and Year holds 4. The file name has no label.
const std::array<TagBoxSpec, 8> kBoxes = {{
    {TagBox::Title, "ed_tagTitle", "Title:", 250},
    {TagBox::Artist, "ed_tagArtist", "Artist:", 250},
    {TagBox::Album, "ed_tagAlbum", "Album:", 250},
    {TagBox::Track, "ed_tagTrack", "Track:", 2},
    {TagBox::Year, "ed_tagYear", "Year:", 4},
    {TagBox::Comment, "ed_tagComment", "Comment:", 250},
    {TagBox::Composer, "ed_tagComposer", "Composer:", 250},
    {TagBox::Filename, "ed_tagFilename", "", 250},
}};

bool isMp3(const QString &ext)
{
    return ext.toLower() == QLatin1String(".mp3");
}

// "02/10" is track 2; a track frame without a number is no track.
QString leadingNumber(const QString &track)
{
    // Only leading digits count. "02/10" gives "2", " 7" gives "7", and "A1" gives "0". A digit
    // run too long for an int also gives 0, because toInt fails.
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch m = digits.match(track);
    return QString::number(m.hasMatch() ? m.captured(1).toInt() : 0);
}

QString twoDigits(int n)
{
    // Pads to at least two digits, so 5 gives "05" and 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

const std::array<TagBoxSpec, 8> &tagBoxes()
{
    return kBoxes;
}

const TagBoxSpec &tagBoxSpec(TagBox box)
{
    return kBoxes[static_cast<size_t>(box)];
}

TagEditorModel::TagEditorModel(TagServices &tags, IOperatorDialogs &dialogs) : tags_(tags), dialogs_(dialogs) {}

void TagEditorModel::setText(TagBox box, const QString &text)
{
    // The text is cut to the box's limit, so a year typed as "19999" is kept as "1999".
    boxes_[static_cast<size_t>(box)] = text.left(tagBoxSpec(box).limit);
}

void TagEditorModel::notify()
{
    if (changed)
        changed();
}

void TagEditorModel::hide()
{
    visible_ = false;
    notify();
}

bool TagEditorModel::Mp3Tag1_listboxClick(const QString &folder, const QString &name)
{
    SoNome = name;
    // The folder is made to end in '/' unless it is empty. For example, "music" becomes "music/",
    // and an empty folder leaves MP3Name as the bare name.
    SoDir = folder.endsWith(u'/') || folder.isEmpty() ? folder : folder + u'/';
    ext_ = extractFileExt(name);
    tags_.setSoExt(ext_);
    MP3Name = SoDir + SoNome;
    if (!isMp3(ext_)) {
        // An editor still open on the previous file would now save into and rename this one.
        saveEnabled_ = false;
        if (visible_)
            hide();
        return false;
    }
    // visible_ is set before mostra_tags, so the notify at its end shows the editor rather than
    // hiding it.
    visible_ = true;
    mostra_tags();
    return true;
}

void TagEditorModel::mostra_tags()
{
    for (QString &b : boxes_)
        b.clear();
    saveEnabled_ = false;
    duration_ = QStringLiteral("00:00");
    kbps_ = QStringLiteral(" kbps");
    kHz_ = QStringLiteral(" Hz");
    kbpsLow_ = kHzLow_ = false;
    cH = cM = cS = 0;
    if (!isMp3(ext_))
        return notify();
    setText(TagBox::Filename, SoNome);

    const Mp3FileInfo info = readMp3File(MP3Name);
    // With no valid frame, only the file-name box is filled. Saving stays off, and the facts stay
    // "00:00", " kbps" and " Hz".
    if (!info.frame.valid)
        return notify();

    kbpsLow_ = info.frame.bitrateKbps < 128;
    kHzLow_ = info.frame.sampleRateHz < 44100;
    // For example, 3725.4 seconds rounds to 3725, which gives cH 1, cM 125/60 = 2 and cS 5, shown
    // as "01:02:05".
    const int seconds = qRound(info.frame.durationSeconds());
    cH = seconds / 3600;
    cM = seconds % 3600 / 60;
    cS = seconds % 60;
    duration_ = twoDigits(cH) + u':' + twoDigits(cM) + u':' + twoDigits(cS);
    kbps_ = QString::number(info.frame.bitrateKbps) + QStringLiteral(" kbps");
    kHz_ = QString::number(info.frame.sampleRateHz) + QStringLiteral(" Hz");
    saveEnabled_ = true;

    if (const Id3v1Fields &v1 = info.id3v1; v1.present) {
        setText(TagBox::Title, v1.title);
        setText(TagBox::Artist, v1.artist);
        setText(TagBox::Album, v1.album);
        setText(TagBox::Track, QString::number(v1.track));
        setText(TagBox::Year, v1.year);
        setText(TagBox::Comment, v1.comment);
    }
    // ID3v2 is applied after ID3v1, so each of its fields replaces v1's, even with an empty text.
    // Composer comes only from v2.
    if (const Id3v2Fields &v2 = info.id3v2; v2.present) {
        setText(TagBox::Title, v2.title);
        setText(TagBox::Artist, v2.artist);
        setText(TagBox::Album, v2.album);
        setText(TagBox::Track, leadingNumber(v2.track));
        setText(TagBox::Year, v2.year);
        setText(TagBox::Comment, v2.comment);
        setText(TagBox::Composer, v2.composer);
    }
    notify();
}

void TagEditorModel::bt_saveTagClick()
{
    // Nothing is saved unless the editor is open and the frame was valid.
    if (!visible_ || !saveEnabled_)
        return;
    // An empty track box is saved as track 0. Text such as "x" or "-3" fails the check. The box
    // then shows what was kept, and badTrackText is given the text with %1 filled in.
    if (text(TagBox::Track).isEmpty())
        setText(TagBox::Track, QStringLiteral("0"));
    const QString trackText = text(TagBox::Track).trimmed();
    bool number = false;
    const int track = trackText.toInt(&number);
    if (!number || track < 0) {
        notify();
        dialogs_.error(QString(badTrackText).arg(text(TagBox::Track)));
        return;
    }
    Mp3TagWrite w;
    w.title = text(TagBox::Title);
    w.artist = text(TagBox::Artist);
    w.album = text(TagBox::Album);
    w.year = text(TagBox::Year);
    w.comment = text(TagBox::Comment);
    w.composer = text(TagBox::Composer);
    w.track = track;
    const ReplaceResult r = writeMp3Tags(MP3Name, w, *fileCalls);
    if (!r.ok) {
        // The window stays, with what was typed, so the operator can try again or cancel.
        notify();
        dialogs_.error(r.error);
        return;
    }
    hide();
}

void TagEditorModel::bt_renameClick()
{
    if (!visible_)
        return;
    const QString newName = text(TagBox::Filename);
    const RenameOutcome outcome = renameInFolder(SoDir, SoNome, newName);
    // Only a full rename passes without a message. The list is refreshed for any outcome except
    // Refused, and the editor closes in every case.
    if (outcome != RenameOutcome::Renamed)
        dialogs_.message(renameFailedText);
    // Half a rename leaves the file under "x" + the new name: the list must show it so.
    if (outcome != RenameOutcome::Refused && refresh_file_list)
        refresh_file_list();
    hide();
}

void TagEditorModel::bt_RebuildTagClick()
{
    // For "Artist - Song.mp3", the dash at 7 gives the artist "Artist", and ".mp3" at 13 gives the
    // title from mid(8,5), " Song", trimmed to "Song". Without a dash, the whole name before
    // ".mp3" becomes the title and the artist is left as it was. Without ".mp3", the title is left
    // as it was.
    const qsizetype dash = SoNome.indexOf(u'-');
    if (dash >= 0)
        setText(TagBox::Artist, SoNome.left(dash).trimmed());
    const qsizetype mp3 = SoNome.toLower().indexOf(QLatin1String(".mp3"));
    if (mp3 >= 0) {
        const qsizetype from = dash >= 0 ? dash + 1 : 0;
        setText(TagBox::Title, mp3 > from ? SoNome.mid(from, mp3 - from).trimmed() : QString());
    }
    notify();
}

void TagEditorModel::bt_RebuildFileNameClick()
{
    // The extension is the file's own, whatever file another part of the program looked
    // at since; a long artist and title are cut, never the extension.
    const QString base = text(TagBox::Artist).trimmed() + QStringLiteral(" - ") + text(TagBox::Title).trimmed();
    // With a limit of 250 and ".mp3", the base is cut to 246 characters, so the whole name stays
    // within the box's limit. For example, artist "A" and title "B" give "A - B.mp3".
    setText(TagBox::Filename, base.left(tagBoxSpec(TagBox::Filename).limit - ext_.size()) + ext_);
    notify();
}

void TagEditorModel::bt_cancelClick()
{
    // Only hides the editor. The typed boxes are cleared when the next file is opened.
    hide();
}

} // namespace qv
