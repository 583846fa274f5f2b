#pragma once
// What a cart button (TorvParButton) looks like in a given state, decided
// without a widget: fill, frame lines with their colour roles, the caption
// rectangle and lines, and the colour the button takes after a paint.
#include "controls/bgr_color.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

#include <vector>

namespace qv {

struct CartButtonState {
    int width = 100;
    int height = 50;
    bool flat = false;
    bool down = false;      // pressed
    bool hot = false;       // mouse over
    bool focusOnly = false; // a paint for a focus change alone (never sent by Qt)
    bool designing = false;
};

enum class FrameRole { BtnShadow, White, WindowFrame, FlatBorder };

struct FramePolyline {
    FrameRole role;
    std::vector<QPoint> points;
    bool operator==(const FramePolyline &) const = default;
};

struct CartButtonPaintPlan {
    bool fill = true;
    std::vector<FramePolyline> frame; // drawn in order, pen width 2
    bool drawCaption = true;
    QRect textRect;
};

CartButtonPaintPlan planCartButtonPaint(const CartButtonState &s);

// The colour a button takes when it paints. Focused: the hot colour, except
// that on-air red and loaded yellow are never overridden. Otherwise: the
// flat-border colour, where the wall keeps the cart's own colour.
BgrColor followUpColor(BgrColor color, BgrColor hotColor, BgrColor flatBorderColor, bool focused);

// A caption as shown: "&&" is a literal '&', a single '&' only marks a
// mnemonic and is not drawn.
QString captionDisplayText(const QString &caption);

struct CaptionLine {
    QString text;
    QRectF rect; // where the line's glyphs go, in widget coordinates
};

// Lays the caption out from the top left of `textRect`, breaking at word
// boundaries and inside a word only when the word alone is too wide.
std::vector<CaptionLine> layoutCaption(const QString &displayText, const QFont &font,
                                       const QRect &textRect);

} // namespace qv
