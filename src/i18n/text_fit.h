#pragma once
// Texts from a language file may make a control a little wider than its own text did, but
// not without end: a verbose file would otherwise widen the window past the screen (and
// past what X can draw). A line far wider than the control's own text is elided; the whole
// text goes before the control's hint in its tooltip and stays what a screen reader says.
#include <QList>

class QWidget;

namespace qv {

struct FittedText {
    QWidget *widget = nullptr;
    const char *property = nullptr; // "text" or "title"
};

// The text property through which a text from a file can widen `w`, or null (a wrapping
// label, an input whose caption is a label or a placeholder).
const char *widensThrough(const QWidget *w);

// Before the first text from a file: remember how wide the control's own text is.
void rememberOwnTextWidth(QWidget *w, const char *property);

// Puts back the whole text of every control of `form` that an earlier fit elided (and takes
// what it added to the tooltip and the name away again), so a new file starts from whole
// texts; returns those controls.
QList<FittedText> unfitTexts(QWidget *form);

// Elides the texts of `texts` that are far wider than their control's own text; tighter
// while the window `form` would still be wider than its screen's work area.
void fitTexts(QWidget *form, const QList<FittedText> &texts);

// Elides tighter while `window` is wider than its screen's work area; for a window whose
// layout is only complete once it is shown.
void fitTextsToWorkArea(QWidget *window);

} // namespace qv
