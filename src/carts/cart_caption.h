#pragma once
// Captions of cart buttons, made from a cart row whenever a page is painted.
#include "carts/cart_row.h"
#include "core/file_verdict.h"

#include <QString>

namespace qv {

// With `usartag` "1" and a title: "Title-Artist" (or the title alone),
// otherwise the file name. Every '&' is doubled so buttons show it as is.
QString Monta_Caption(const QString &usartag, const QString &Title, const QString &Artist,
                      const QString &nomearquivo);

// A cart is marked NOK when its caption (blanks trimmed) is not empty, it is
// no time entry, and folder + file names no existing file.
bool isNok(const QString &caption, const QString &type, const QString &folder, const QString &file);

// "<NOK> " and the full path, '&' doubled.
QString nokCaption(const QString &fullPath);

// The caption a page paint gives cart row `row`: Monta_Caption, then the NOK
// marking when it applies. The row itself is never changed.
QString paintedCaption(const CartRow &row, const QString &usartag);

// The cart names an audio file the background check reads (no time entry, video or picture).
bool checkedForDamage(const CartRow &row);

// Why a cart's file counts as damaged, or empty: what the check found, or a decoded length
// more than a second away from the length the cart stores.
QString cartDamage(const CartRow &row, const FileVerdict &verdict);

// What a cart's or a jingle's hint says of its file's loudness (see loudnessHint); empty for
// a file the check found damaged and could not measure.
QString cartLoudness(const FileVerdict &verdict, bool normalising, const LoudnessSettings &settings);

// What a button shows for a caption whose file is damaged: "<BAD> " in front.
QString damagedCaption(const QString &caption);

} // namespace qv
