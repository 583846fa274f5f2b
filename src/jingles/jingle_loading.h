#pragma once
// Filling jingle buttons: a row of the file list, a cart of the shown page or another jingle
// dropped on a button, and audio files dropped from the desktop. Files are measured by the
// same probe as carts (tags, then the probe channel on the cue device).
#include "carts/cart_loading.h"
#include "jingles/jingle_player.h"

namespace qv {

class JingleLoader {
public:
    JingleLoader(JingleSet &set, JinglePlayer &player, CartLoader &carts, const CartWall &wall, const AppSettings &cfg,
                 IOperatorDialogs &dialogs);

    std::function<QString(const QString &key)> catalogue; // msg07, msg08

    void adiciona_dragdrop_jingle(int t, const DragSource &source);
    // Desktop files dropped on button q: each audio file into the next empty button.
    void dropFiles(int q, const QStringList &paths);
    // A drop on button t of whatever the MIME data carries.
    void dropOnJingle(int t, const QMimeData &mime);

private:
    QString text(const char *key, const char *fallback) const;
    // False when the file could not be loaded: `refusal` then holds the whole message when its
    // name is refused, else `errorCode` the engine's code.
    bool loadFile(int t, const QString &folder, const QString &name, int *errorCode, QString *refusal);

    JingleSet &set_;
    JinglePlayer &player_;
    CartLoader &carts_;
    const CartWall &wall_;
    const AppSettings &cfg_;
    IOperatorDialogs &dialogs_;
};

} // namespace qv
