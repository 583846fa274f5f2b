#pragma once
// A window that belongs to another window of the program (a side window to the main
// window, a dialog to the window that opened it). The desktop stacks it above its owner,
// and only there: never above other programs, never above the dialogs it opens itself.
#include <qnamespace.h>

class QWidget;

namespace qv {

// The kind of window a side window is made as: the desktop keeps only dialogs (and tools)
// over the window they are transient for; a plain window it stacks like any other.
inline constexpr Qt::WindowFlags kOwnedWindowFlags = Qt::Dialog | Qt::WindowCloseButtonHint;

// Makes the top-level `window` transient for the top-level window of `owner`. Nothing
// changes while there is no owner or it has never been shown (no native window yet).
void keepAboveOwner(QWidget &window, const QWidget *owner);

} // namespace qv
