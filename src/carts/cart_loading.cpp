/*
 * Fills carts on the wall's shown page from drops, from the clock and from the Copy button.
 * dropOnCart sends files from other programs to dropFiles and everything else through dragSourceOf
 * to adiciona_dragdrop. Each media file is probed first: audio reads its tags and opens a probe
 * stream on the cue device, videos go through probeVideo, and pictures are not opened.
 * writeMediaRow then writes the row, a caption is set, and release frees the audio stream. Red or
 * yellow panels mark busy carts, and a lime panel marks the selected cart held in cur_cart, which
 * moves on to an empty cart after a load. The hooks other than probeVideo are tested before each
 * call, so a window may leave them unset.
 */
#include "carts/cart_loading.h"

#include "browser/file_row_mime.h"
#include "carts/cart_caption.h"
#include "carts/duration_number.h"
#include "core/drag_mime.h"
#include "core/extension_lists.h"
#include "core/file_names.h"
#include "core/time_texts.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace qv {

namespace {

// The caption a time entry's button gets; its table row is built by CartRow::timeEntry.
const QString kTimeEntry = QStringLiteral("=== TIME ===");

// Captions built straight from file names are doubled like Monta_Caption's, so each '&' shows as
// itself.
QString doubled(const QString &s)
{
    QString out = s;
    return out.replace(u'&', QStringLiteral("&&"));
}

// The name less the text fileExtension returns, so "song.mp3" less ".mp3" gives "song".
QString withoutExtension(const QString &name)
{
    const QString ext = fileExtension(name);
    return name.left(name.size() - ext.size());
}

// The picture test in probe is reached only through this check, so kVideoExtensions must list
// picture extensions too.
bool isVideoOrPicture(const QString &name)
{
    return inExtensionList(name, kVideoExtensions);
}

} // namespace

// The formats are tested in the order file-list row, cart, jingle, clock, and the first one
// present decides. A row that fails to decode leaves the kind Other. URLs count only when no other
// format matched, and only local files are added.
DragSource dragSourceOf(const QMimeData &mime, QStringList *files)
{
    DragSource s;
    if (mime.hasFormat(QString::fromLatin1(kMimeFileListRow))) {
        if (decodeFileRow(mime.data(QString::fromLatin1(kMimeFileListRow)), &s.row))
            s.kind = DragSource::FileRow;
        return s;
    }
    if (mime.hasFormat(QString::fromLatin1(kMimeCart))) {
        s.kind = DragSource::Cart;
        // A payload that is no number gives 0, which the cart case rejects as out of range.
        s.number = mime.data(QString::fromLatin1(kMimeCart)).toInt();
        return s;
    }
    if (mime.hasFormat(QString::fromLatin1(kMimeJingle))) {
        s.kind = DragSource::Jingle;
        s.number = mime.data(QString::fromLatin1(kMimeJingle)).toInt();
        return s;
    }
    if (mime.hasFormat(QString::fromLatin1(kMimeClock))) {
        s.kind = DragSource::Clock;
        return s;
    }
    if (files && mime.hasUrls()) {
        for (const QUrl &u : mime.urls()) {
            if (u.isLocalFile())
                *files << u.toLocalFile();
        }
    }
    return s;
}

CartLoader::CartLoader(CartWall &wall, AudioChannels &channels, Engine &engine, TagServices &tags,
                       const AppSettings &cfg, IOperatorDialogs &dialogs)
    : wall_(wall), channels_(channels), engine_(engine), tags_(tags), cfg_(cfg), dialogs_(dialogs)
{
}

// Falls back to the built-in text when no catalogue is set or it has no text for the key.
QString CartLoader::text(const char *key, const char *fallback) const
{
    const QString t = catalogue ? catalogue(QString::fromLatin1(key)) : QString();
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

bool CartLoader::busy(int n) const
{
    const qint32 c = wall_.cart(n).panelColour;
    return c == clRed || c == clYellow;
}

// Out-of-range numbers and busy carts are ignored, so the selection colours never cover red or
// yellow; callers may pass a cur_cart of 0.
void CartLoader::setPanel(int n, qint32 colour)
{
    if (n >= 1 && n <= kCartsPerPage && !busy(n))
        wall_.cart(n).panelColour = colour;
}

// A name refused by unusableNameReason stops before any open. Pictures are accepted with ms 0. For
// videos duration_us is turned into ms, so 183500000 gives 183500. For audio the tags are read
// first, because whether a VBR header was found decides the prescan flag of AudioOpen on the cue
// device.
CartLoader::Probe CartLoader::probe(const QString &folder, const QString &name)
{
    Probe p;
    const QString path = folder + name;
    p.refusal = unusableNameReason(path);
    if (!p.refusal.isEmpty())
        return p;
    if (isVideoOrPicture(name)) {
        p.video = true;
        if (inExtensionList(name, kPictureExtensions)) {
            p.ok = true;
            return p;
        }
        const MediaFacts f = probeVideo(path);
        p.ok = f.opened;
        p.ms = f.hasDuration ? f.duration_us / 1000 : 0;
        return p;
    }
    tags_.le_tags(folder, name);
    p.title = controlsAsBlanks(tags_.tags().title);
    p.artist = controlsAsBlanks(tags_.tags().artist);
    const bool prescan = tags_.frameData().vbrHeaderFound();
    p.stream = channels_.AudioOpen(5, path.toStdString(), std::uint32_t(cfg_.cue), prescan);
    // The engine's last error is kept so the caller's message can show its code.
    if (p.stream == 0) {
        p.errorCode = channels_.last_bass_error;
        return p;
    }
    p.ok = true;
    p.ms = channels_.dur_probe;
    return p;
}

// Does nothing when the stream is 0, which covers videos, pictures, failed opens and a second
// call. The stream is freed on the cue device it was opened on. channels_.stream_probe is cleared
// when it holds the same handle, so it keeps no freed handle.
void CartLoader::release(Probe &p)
{
    if (p.stream == 0)
        return;
    engine_.set_device(cfg_.cue);
    engine_.free_stream(p.stream);
    if (channels_.stream_probe == p.stream)
        channels_.stream_probe = 0;
    p.stream = 0;
}

void CartLoader::writeMediaRow(int n, const QString &folder, const QString &name, const Probe &p)
{
    // The same duration text goes to the table row and to the cart view; videos use LongTimeToStr,
    // audio DurtoStr.
    const QString duration = p.video ? LongTimeToStr(p.ms) : DurtoStr(std::int32_t(p.ms));
    writeCartRowKeepingColour(wall_.shownTable(), n,
                              CartRow::media(n, addslash(folder), name, duration, double(p.ms),
                                             p.video ? QString() : p.title, p.video ? QString() : p.artist, 0));
    wall_.cart(n).duration = duration;
}

// Each of players 1 and 2 whose file label equals the caption just replaced is ejected and then
// handed to loadNextPlayer.
void CartLoader::recarrega_canal(const QString &oldCaption)
{
    for (int ch = 1; ch <= 2; ++ch) {
        if (playerFileLabel && playerFileLabel(ch) == oldCaption) {
            if (ejectPlayer)
                ejectPlayer(ch);
            if (loadNextPlayer)
                loadNextPlayer(ch);
        }
    }
}

bool CartLoader::selectFirstEmpty()
{
    return selectNextEmptyFrom(1);
}

// Starts at 1 at the least; on failure cur_cart and the panels are left unchanged.
bool CartLoader::selectNextEmptyFrom(int first)
{
    for (int n = std::max(first, 1); n <= kCartsPerPage; ++n) {
        if (wall_.cart(n).caption.isEmpty()) {
            wall_.cur_cart = n;
            setPanel(n, clLime);
            return true;
        }
    }
    return false;
}

// The view's duration "0:03" matches the durationText that CartRow::timeEntry writes.
void CartLoader::writeTimeEntry(int n)
{
    wall_.cart(n).caption = kTimeEntry;
    writeCartRowKeepingColour(wall_.shownTable(), n, CartRow::timeEntry(n, 0));
    wall_.lookAtCart(n);
    wall_.cart(n).duration = QStringLiteral("0:03");
}

// Only a red target is refused; a yellow target is loaded, and then recarrega_canal reloads any
// player that showed its old caption. Returns skip the final selection move, while breaks reach
// it.
void CartLoader::adiciona_dragdrop(int n, const DragSource &source)
{
    if (n < 1 || n > kCartsPerPage)
        return;
    CartView &target = wall_.cart(n);
    const QString oldCaption = target.caption;
    if (target.panelColour == clRed) {
        dialogs_.message(text("msg07", "Este cartucho está tocando. Aguarde-o parar."));
        return;
    }
    PageTable &t = wall_.shownTable();
    // A drop over a full cart can be taken back.
    const auto keepForUndo = [&] {
        if (!oldCaption.isEmpty())
            wall_.rememberForUndo(QStringLiteral("Undo drop on cart %1").arg(n));
    };
    switch (source.kind) {
    case DragSource::FileRow: {
        const QString F = source.row.dir, N = source.row.nome_sempath;
        if (source.row.nameUnreadable) {
            dialogs_.message(unreadableNameMessage(F + N));
            return;
        }
        Probe p = probe(F, N);
        if (p.video) {
            if (!p.ok) {
                dialogs_.message(p.refusal.isEmpty() ? QStringLiteral("E4330- invalid format file: ") + F + N : p.refusal);
                return;
            }
            keepForUndo();
            writeMediaRow(n, F, N, p);
            target.caption = doubled(N);
            wall_.lookAtCart(n);
            wall_.atualiza_total();
        } else {
            if (!p.ok) {
                dialogs_.message(p.refusal.isEmpty() ? QStringLiteral("E3241[%1]- invalid file: ").arg(p.errorCode) + F + N
                                                     : p.refusal);
                return;
            }
            keepForUndo();
            writeMediaRow(n, F, N, p);
            target.caption = Monta_Caption(cfg_.use_tag, p.title, p.artist, N);
            wall_.lookAtCart(n);
            // Released only after the caption is built, because Monta_Caption uses the probe's
            // title and artist.
            release(p);
            wall_.atualiza_total();
            if (target.panelColour == clYellow)
                recarrega_canal(oldCaption);
        }
        if (deselectFocusedRow)
            deselectFocusedRow();
        break;
    }
    case DragSource::Cart: {
        const int m = source.number;
        // A drop of a cart on itself or an out-of-range number does nothing, not even a selection
        // move.
        if (m == n || m < 1 || m > kCartsPerPage)
            return;
        if (wall_.cart(m).panelColour == clRed) {
            dialogs_.message(text("msg07", "Este cartucho está tocando. Aguarde-o parar."));
            break;
        }
        keepForUndo();
        // The row moves under its new number, and the target keeps its own colour. The source is
        // emptied with its colour cell kept, and its view duration becomes "00:00".
        CartRow moved = readCartRow(t, m);
        moved.number = QString::number(n);
        writeCartRowKeepingColour(t, n, moved);
        target.caption = wall_.cart(m).caption;
        target.duration = wall_.cart(m).duration;
        wall_.cart(m).caption.clear();
        wall_.cart(m).duration = QStringLiteral("00:00");
        emptyCart(t, m);
        wall_.lookAtCart(n);
        wall_.lookAtCart(m);
        wall_.atualiza_total();
        if (target.panelColour == clYellow)
            recarrega_canal(oldCaption);
        break;
    }
    case DragSource::Jingle: {
        const int j = source.number;
        // Without the jingle hooks the drop is treated as coming from an invalid source.
        if (!jingleCaption || !jingleRow) {
            dialogs_.message(text("msg08", "Origem inválida"));
            break;
        }
        // An empty jingle carries nothing: a stray drag of one must not wipe the cart.
        if (jingleCaption(j).isEmpty())
            return;
        keepForUndo();
        CartRow r = jingleRow(j);
        target.caption = jingleCaption(j).mid(7);
        r.number = QString::number(n);
        // The row is stored as media ("M") whatever type the jingle's row had.
        r.type = QStringLiteral("M");
        writeCartRowKeepingColour(t, n, r);
        target.duration = r.durationText;
        wall_.lookAtCart(n);
        wall_.atualiza_total();
        if (target.panelColour == clYellow)
            recarrega_canal(oldCaption);
        emit wall_.changed();
        // Returns with its own changed signal, so a jingle drop does not move the selection.
        return;
    }
    case DragSource::Clock:
        // A yellow cart cannot become a time entry; a red one was already refused above.
        if (target.panelColour == clYellow)
            return;
        keepForUndo();
        writeTimeEntry(n);
        wall_.atualiza_total();
        break;
    case DragSource::Other:
        dialogs_.message(text("msg08", "Origem inválida"));
        break;
    }
    // The selection moves to the first empty cart.
    setPanel(wall_.cur_cart, clBtnFace);
    selectFirstEmpty();
    emit wall_.changed();
}

// The lime cur_cart is used when there is one, or else the first empty cart; with none, nothing
// changes. After cart 5 becomes a time entry, with 6 full and 7 empty, cart 7 is selected.
void CartLoader::lbl_clockDblClick()
{
    const int cur = wall_.cur_cart;
    const bool selected = cur >= 1 && cur <= kCartsPerPage && wall_.cart(cur).panelColour == clLime;
    if (!selected && !selectFirstEmpty())
        return;
    const int n = wall_.cur_cart;
    writeTimeEntry(n);
    wall_.atualiza_total();
    setPanel(n, clBtnFace);
    selectNextEmptyFrom(n);
    emit wall_.changed();
}

// With no lime selection the first empty cart becomes selected; when no cart is empty, nothing is
// added and the return value only reports whether rows are still selected.
bool CartLoader::bt_copyClick(FileListSelection &list)
{
    const int cur = wall_.cur_cart;
    if (cur < 1 || cur > kCartsPerPage || wall_.cart(cur).panelColour != clLime) {
        int empty = 0;
        for (int n = 1; n <= kCartsPerPage && empty == 0; ++n) {
            if (wall_.cart(n).caption.isEmpty())
                empty = n;
        }
        if (empty == 0)
            return !list.selectedRecords().empty();
        setPanel(cur, clBtnFace);
        wall_.cur_cart = empty;
        setPanel(empty, clLime);
    }
    AddSelected(list);
    return !list.selectedRecords().empty();
}

// Unreadable names and folders are deselected and skipped even once the page is full. A ".rot"
// file opens its playlist and ends the loop. Each loaded or failed file is deselected, so rows
// left selected afterwards are the ones not loaded.
void CartLoader::AddSelected(FileListSelection &list)
{
    bool full = false;
    // The records as selected now: between two files the events run, and a scan that ends
    // re-sorts the list or a rescan empties it, so row numbers would soon name other files.
    const std::vector<TFileListData> picked = list.selectedRecords();
    for (const TFileListData &r : picked) {
        const QString path = r.fullPath();
        if (r.nameUnreadable) {
            dialogs_.message(unreadableNameMessage(path));
            list.deselectPath(path);
            continue;
        }
        if (r.imgidx == kKindFolder) {
            list.deselectPath(path);
            continue;
        }
        if (full)
            break;
        if (r.ext == QLatin1String(".rot")) {
            wall_.OpenPlaylist2(path);
            list.deselectPath(path);
            break;
        }
        const int n = wall_.cur_cart;
        Probe p = probe(r.dir, r.nome_sempath);
        if (r.imgidx == kKindVideo || r.imgidx == kKindPicture) {
            if (!p.ok) {
                dialogs_.message(p.refusal.isEmpty() ? QStringLiteral("E2060 - invalid format file: ") + path : p.refusal);
                list.deselectPath(path);
                continue;
            }
            writeMediaRow(n, r.dir, r.nome_sempath, p);
            wall_.cart(n).caption = doubled(r.nome_sempath);
            wall_.lookAtCart(n);
        } else {
            if (!p.ok) {
                dialogs_.message(p.refusal.isEmpty() ? QStringLiteral("E2079[%1]- invalid file: ").arg(p.errorCode) + path
                                                     : p.refusal);
                list.deselectPath(path);
                continue;
            }
            writeMediaRow(n, r.dir, r.nome_sempath, p);
            wall_.cart(n).caption = Monta_Caption(cfg_.use_tag, p.title, p.artist, r.nome_sempath);
            wall_.lookAtCart(n);
            release(p);
        }
        setPanel(n, clBtnFace);
        // After cart 24 no search is made, so cur_cart stays on 24, whose panel is no longer lime,
        // and the page counts as full.
        if (n < kCartsPerPage)
            selectNextEmptyFrom(n);
        if (wall_.cart(wall_.cur_cart).panelColour != clLime)
            full = true;
        list.deselectPath(path);
        emit wall_.changed();
        // The loop walks the copied `picked`, so rows that move or vanish while events run do not
        // upset it.
        if (processEvents)
            processEvents();
    }
    wall_.atualiza_total();
}

// The first loop only decides on undo. It walks the non-busy carts from firstCart, one per path,
// and records one undo step at the first full one. With three paths at cart 10, cart 10 empty, 11
// busy and 12 full, the step names cart 12. A dropped script records none.
void CartLoader::dropFiles(int firstCart, const QStringList &paths)
{
    if (firstCart < 1 || firstCart > kCartsPerPage)
        return;
    // Files dropped over full carts can be taken back (a script dropped loads a page instead).
    const bool script = std::any_of(paths.begin(), paths.end(), [](const QString &path) {
        return fileExtension(QFileInfo(path).fileName()).toUpper() == QLatin1String(".ROT");
    });
    for (int q = firstCart, left = int(paths.size()); !script && q <= kCartsPerPage && left > 0; ++q) {
        if (busy(q))
            continue;
        if (!wall_.cart(q).caption.isEmpty()) {
            wall_.rememberForUndo(QStringLiteral("Undo drop on cart %1").arg(q));
            break;
        }
        --left;
    }
    int p = firstCart;
    bool finish = false;
    for (const QString &path : paths) {
        // A cart a player holds keeps its row: the file goes to the next cart instead.
        while (p <= kCartsPerPage && busy(p))
            ++p;
        if (p > kCartsPerPage) {
            finish = true;
            break;
        }
        setPanel(p, clBtnFace);
        const QFileInfo fi(path);
        const QString F = addslash(fi.absolutePath()), N = fi.fileName();
        const QString ext = fileExtension(N);
        // A script anywhere in the drop opens its playlist and returns at once: files before it
        // stay written, but there is no total, no selection and no changed signal.
        if (ext.toUpper() == QLatin1String(".ROT")) {
            wall_.OpenPlaylist2(path);
            return;
        }
        if (isVideoOrPicture(N)) {
            Probe pr = probe(F, N);
            if (!pr.ok) {
                // A video that fails ends the whole drop, while an audio file that fails only
                // shows its message and its cart is passed over.
                dialogs_.message(pr.refusal.isEmpty() ? QStringLiteral("2- invalid format file: ") + F + N : pr.refusal);
                emit wall_.changed();
                return;
            }
            writeMediaRow(p, F, N, pr);
            wall_.cart(p).caption = doubled(withoutExtension(N));
            wall_.lookAtCart(p);
        } else if (ext == QLatin1String(".txt")) {
            // skipped
        } else {
            Probe pr = probe(F, N);
            if (!pr.ok) {
                dialogs_.message(pr.refusal.isEmpty() ? QStringLiteral("3- invalid file: ") + F + N : pr.refusal);
            } else {
                writeMediaRow(p, F, N, pr);
                wall_.cart(p).caption = doubled(withoutExtension(N));
                wall_.lookAtCart(p);
                release(pr);
            }
        }
        ++p;
        finish = true;
        if (p > kCartsPerPage)
            break;
    }
    // False only when no path was taken, either because paths is empty or because every cart from
    // firstCart on is busy.
    if (!finish)
        return;
    wall_.atualiza_total();
    // Carts before the first empty one lose the selection colour, and the first empty one becomes
    // cur_cart in lime.
    for (int n = 1; n <= kCartsPerPage; ++n) {
        if (wall_.cart(n).caption.isEmpty()) {
            wall_.cur_cart = n;
            setPanel(n, clLime);
            break;
        }
        setPanel(n, clBtnFace);
    }
    emit wall_.changed();
}

void CartLoader::dropOnCart(int n, const QMimeData &mime)
{
    QStringList files;
    const DragSource s = dragSourceOf(mime, &files);
    if (!files.isEmpty()) {
        dropFiles(n, files);
        return;
    }
    // Files from other programs win over any other format. Other drops with n below 1 are dropped
    // here, and adiciona_dragdrop rejects numbers above kCartsPerPage.
    if (n >= 1)
        adiciona_dragdrop(n, s);
}

} // namespace qv
