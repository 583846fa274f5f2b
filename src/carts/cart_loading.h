#pragma once
// Filling carts: a file-list row, another cart, a jingle button or the clock dropped on a
// cart, or a double click on the clock; Copy of the list's selection into the selected cart and the empty carts after it;
// files dropped from the desktop onto the wall. Media files are measured first: audio on
// the probe channel of the cue device (with its tags), videos and pictures in-process.
#include "audio/audio_channels.h"
#include "audio/tags/tag_services.h"
#include "browser/file_list_selection.h"
#include "browser/media_probe.h"
#include "carts/cart_wall.h"

#include <QStringList>
#include <functional>

class QMimeData;

namespace qv {

// What was dragged onto a cart.
struct DragSource {
    enum Kind { FileRow, Cart, Jingle, Clock, Other } kind = Other;
    TFileListData row; // FileRow: the list's focused row
    int number = 0;    // Cart, Jingle: its number
};

// Reads what a drop carries; a drop of files from another program is `files`.
DragSource dragSourceOf(const QMimeData &mime, QStringList *files);

class CartLoader {
public:
    CartLoader(CartWall &wall, AudioChannels &channels, Engine &engine, TagServices &tags, const AppSettings &cfg,
               IOperatorDialogs &dialogs);

    // --- hooks set by the window ---
    std::function<QString(const QString &key)> catalogue;     // msg07, msg08
    std::function<MediaFacts(const QString &path)> probeVideo = probeMedia;
    std::function<QString(int channel)> playerFileLabel;      // what channel 1 or 2 shows as its file
    std::function<void(int channel)> ejectPlayer;
    std::function<void(int channel)> loadNextPlayer;
    std::function<void()> deselectFocusedRow;                 // the list's focused row, after a drag of it
    std::function<void()> processEvents;                      // between the rows of a Copy
    // The jingle pad, once it exists: a button's caption and its table row.
    std::function<QString(int jingle)> jingleCaption;
    std::function<CartRow(int jingle)> jingleRow;

    // What loading learns about one file.
    struct Probe {
        bool ok = false;
        int errorCode = 0;   // the engine's code of a failed audio open
        bool video = false;  // video or picture
        qint64 ms = 0;
        QString title, artist;
        AudioHandle stream = 0;
        // Set when the file was not even opened because its name cannot be kept or read
        // (core/file_names.h): the whole message, shown instead of the caller's own.
        QString refusal;
    };
    Probe probe(const QString &folder, const QString &name);
    // Frees the probe stream of an audio probe.
    void release(Probe &p);
    void writeMediaRow(int n, const QString &folder, const QString &name, const Probe &p);

    void adiciona_dragdrop(int n, const DragSource &source);
    void recarrega_canal(const QString &oldCaption);
    // The Copy button; false when nothing is left selected (the button is then disabled).
    bool bt_copyClick(FileListSelection &list);
    void AddSelected(FileListSelection &list);
    // Files dropped from the desktop, starting at cart `firstCart`.
    void dropFiles(int firstCart, const QStringList &paths);
    // A drop on cart n (0: not on a cart) of whatever the MIME data carries.
    void dropOnCart(int n, const QMimeData &mime);
    // A double click on the clock: the selected cart (or the first empty one) becomes a
    // time entry, and the next empty cart after it is selected.
    void lbl_clockDblClick();

private:
    QString text(const char *key, const char *fallback) const;
    bool busy(int n) const;
    // Select the first cart (from 1, or from `first`) whose caption is empty; false when none is.
    bool selectFirstEmpty();
    bool selectNextEmptyFrom(int first);
    void writeTimeEntry(int n);
    void setPanel(int n, qint32 colour);

    CartWall &wall_;
    AudioChannels &channels_;
    Engine &engine_;
    TagServices &tags_;
    const AppSettings &cfg_;
    IOperatorDialogs &dialogs_;
};

} // namespace qv
