/*
 * Fills jingle buttons of the JingleSet from drops. dropOnJingle is the entry point. MIME data
 * that carries files goes to dropFiles, which puts each sound file into the next empty button.
 * Anything else goes to adiciona_dragdrop_jingle, which takes a file-list row, a move from another
 * jingle, or a copy of a cart on the wall. Both file routes go through loadFile, which probes with
 * CartLoader, stores the row and caption, and releases the probe. A button the player is sounding
 * is never written to, and refusals are shown through the operator dialogs.
 */
#include "jingles/jingle_loading.h"

#include "core/file_names.h"
#include "core/extension_lists.h"
#include "core/time_texts.h"

#include <QFileInfo>

namespace qv {

namespace {

const char kStillPlaying[] = "Este cartucho está tocando. Aguarde-o parar.";
const char kInvalidSource[] = "Origem inválida";

} // namespace

JingleLoader::JingleLoader(JingleSet &set, JinglePlayer &player, CartLoader &carts, const CartWall &wall,
                           const AppSettings &cfg, IOperatorDialogs &dialogs)
    : set_(set), player_(player), carts_(carts), wall_(wall), cfg_(cfg), dialogs_(dialogs)
{
}

// An unset catalogue or an empty entry falls back to the built-in UTF-8 text, so a language file
// without msg07 or msg08 still gives a message.
QString JingleLoader::text(const char *key, const char *fallback) const
{
    const QString t = catalogue ? catalogue(QString::fromLatin1(key)) : QString();
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

bool JingleLoader::loadFile(int t, const QString &folder, const QString &name, int *errorCode, QString *refusal)
{
    // On a failed probe the code and refusal are copied out and nothing is stored, so the button
    // keeps what it had.
    CartLoader::Probe p = carts_.probe(folder, name);
    if (!p.ok) {
        *errorCode = p.errorCode;
        *refusal = p.refusal;
        return false;
    }
    const QString duration = DurtoStr(std::int32_t(p.ms));
    const CartRow r = CartRow::media(t, addslash(folder), name, duration, double(p.ms), p.title, p.artist, 0);
    set_.putRow(t, r, jingleCaption(duration, cfg_.use_tag, p.title, p.artist, name));
    // The probe is released only after its title, artist and length have been copied into the row
    // and caption.
    carts_.release(p);
    return true;
}

void JingleLoader::adiciona_dragdrop_jingle(int t, const DragSource &source)
{
    // Out-of-range targets are ignored without a message.
    if (t < 1 || t > kJingles)
        return;
    // 1.
    if (t == player_.playing) {
        dialogs_.message(text("msg07", kStillPlaying));
        return;
    }
    switch (source.kind) {
    case DragSource::FileRow: {
        // 2. Jingles are sound only.
        const QString F = source.row.dir, N = source.row.nome_sempath;
        if (inExtensionList(N, kVideoExtensions))
            return;
        if (source.row.nameUnreadable) {
            dialogs_.message(unreadableNameMessage(F + N));
            return;
        }
        int code = 0;
        // With no refusal text, the message falls back to E4944 with the engine's code and the
        // full path.
        if (QString refusal; !loadFile(t, F, N, &code, &refusal))
            dialogs_.message(refusal.isEmpty() ? QStringLiteral("E4944[%1]- invalid file: ").arg(code) + F + N : refusal);
        return;
    }
    case DragSource::Jingle: {
        // 3. A move: the colours stay with the places.
        const int s = source.number;
        // A drop onto itself or from an out-of-range number does nothing. A sounding source is
        // refused because clearing it would empty the button the player is on.
        if (s < 1 || s > kJingles || s == t)
            return;
        if (s == player_.playing) {
            dialogs_.message(text("msg07", kStillPlaying));
            return;
        }
        // The row and caption are copied before the source is cleared; in the other order the
        // target would receive an empty button.
        set_.putRow(t, set_.row(s), set_.button(s).caption);
        set_.clearButton(s);
        return;
    }
    case DragSource::Cart: {
        // 4. A copy of a cart of the shown page. Videos, time entries and empty carts hold
        //    no sound file a jingle could play.
        const int c = source.number;
        if (c < 1 || c > kCartsPerPage)
            return;
        const CartRow r = wall_.row(c);
        if (r.file.isEmpty() || r.isTimeEntry() || inExtensionList(r.file, kVideoExtensions))
            return;
        // The caption is rebuilt from the wall: duration "3:12" and caption "Intro" give "[3:12]
        // Intro".
        set_.putRow(t, r,
                    QStringLiteral("[") + wall_.cart(c).duration + QStringLiteral("] ") + wall_.cart(c).caption);
        return;
    }
    case DragSource::Clock:
    case DragSource::Other:
        // 5.
        dialogs_.message(text("msg08", kInvalidSource));
        return;
    }
}

void JingleLoader::dropFiles(int q, const QStringList &paths)
{
    // The button dropped on must itself be in range and empty, or the whole drop is ignored.
    if (q < 1 || q > kJingles || !set_.isEmpty(q))
        return;
    for (const QString &path : paths) {
        // 1. The next empty button from here on.
        while (q <= kJingles && !set_.isEmpty(q))
            ++q;
        if (q > kJingles)
            return;
        // 2. Only sound goes onto the pad.
        const QFileInfo fi(path);
        const QString name = fi.fileName();
        const QString ext = fileExtension(name);
        // ".ROT" is matched in any case through toUpper; ".txt" only in lower case.
        if (ext.toUpper() == QLatin1String(".ROT") || ext == QLatin1String(".txt") ||
            inExtensionList(name, kVideoExtensions))
            continue;
        // 3.-4.
        const QString folder = addslash(fi.absolutePath());
        int code = 0;
        if (QString refusal; !loadFile(q, folder, name, &code, &refusal))
            dialogs_.message(refusal.isEmpty() ? QStringLiteral("E4273- invalid file: ") + folder + name : refusal);
        // Once the last button has been tried, the remaining files are dropped without a message.
        if (q == kJingles)
            return;
    }
}

void JingleLoader::dropOnJingle(int t, const QMimeData &mime)
{
    QStringList files;
    // dragSourceOf also collects file paths. When it finds any, they take precedence over the
    // source kind.
    const DragSource s = dragSourceOf(mime, &files);
    if (!files.isEmpty()) {
        dropFiles(t, files);
        return;
    }
    adiciona_dragdrop_jingle(t, s);
}

} // namespace qv
