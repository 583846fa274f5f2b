#pragma once
// A tool strip that runs out of room hides its last buttons behind its » button; the »
// button then offers them as a menu, each entry doing what a click on its button does.
class QMenu;
class QToolBar;

namespace qv {

// Fills `menu` with the buttons `bar` hides now (nothing when all fit).
void fillWithHiddenTools(QToolBar *bar, QMenu *menu);

// Makes the strip's » button open that menu.
void offerHiddenToolsOnMore(QToolBar *bar);

} // namespace qv
