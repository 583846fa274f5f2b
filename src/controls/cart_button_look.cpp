/*
 * Works out how a cart button is painted, without painting it. planCartButtonPaint turns a
 * button's state into frame polylines by role, a fill flag and the caption's rectangle.
 * captionDisplayText strips accelerator ampersands from a caption, and layoutCaption wraps the
 * result into positioned lines inside that rectangle. followUpColor picks the colour a button
 * shows depending on focus.
 */
#include "controls/cart_button_look.h"

#include <QTextLayout>
#include <QTextOption>

namespace qv {

namespace {

// The frame works on an inclusive rectangle: corners are pixel positions.
struct Corners {
    int left, top, right, bottom;
    QPoint p0() const { return {left, top}; }
    QPoint p1() const { return {right, top}; }
    QPoint p2() const { return {right, bottom}; }
    QPoint p3() const { return {left, bottom}; }
    void shrink(int by)
    {
        left += by;
        top += by;
        right -= by;
        bottom -= by;
    }
};

} // namespace

CartButtonPaintPlan planCartButtonPaint(const CartButtonState &s)
{
    CartButtonPaintPlan plan;
    // Inclusive corners: a 100×60 button spans 0..99 by 0..59.
    Corners r{0, 0, s.width - 1, s.height - 1};
    // A focus-only pass draws no background and no caption, only what the frame rules below allow.
    plan.fill = !s.focusOnly;

    if (!s.flat || s.down || s.hot || s.designing) {
        if (s.down) {
            if (!s.focusOnly)
                plan.frame.push_back({FrameRole::BtnShadow, {r.p0(), r.p1(), r.p2(), r.p3(), r.p0()}});
            plan.frame.push_back({FrameRole::White, {r.p1(), r.p2(), r.p3()}});
            plan.frame.push_back({FrameRole::WindowFrame, {r.p3(), r.p0(), r.p1()}});
            r.shrink(1);
            plan.frame.push_back({FrameRole::BtnShadow, {r.p1(), r.p2(), r.p3()}});
        } else if (!s.focusOnly) {
            // Raised look: frame colour on the bottom-right, white on the top-left, and an inner
            // shadow one pixel in.
            plan.frame.push_back({FrameRole::WindowFrame, {r.p1(), r.p2(), r.p3()}});
            plan.frame.push_back({FrameRole::White, {r.p3(), r.p0(), r.p1()}});
            r.shrink(1);
            plan.frame.push_back({FrameRole::BtnShadow, {r.p1(), r.p2(), r.p3()}});
        }
    } else {
        // A flat button that is not pressed, hot or being designed gets only a single border loop,
        // and r is not shrunk.
        plan.frame.push_back({FrameRole::FlatBorder, {r.p0(), r.p1(), r.p2(), r.p3(), r.p0()}});
    }

    // Margins of a twentieth of the size; right and bottom are exclusive here.
    int left = r.left + s.width / 20;
    // Example, raised 100×60: r becomes 1..98 by 1..58, so left = 1 + 5 = 6, top = 1 + 3 = 4,
    // right = 98 − 5 = 93 and bottom = 58 − 3 = 55, giving QRect(6, 4, 87, 51).
    int top = r.top + s.height / 20;
    const int right = r.right - s.width / 20;
    const int bottom = r.bottom - s.height / 20;
    if (s.down) {
        // A pressed button moves its caption two pixels right and down along with the sunken
        // frame.
        left += 2;
        top += 2;
    }
    // The size is clamped at zero, so tiny buttons give an empty rectangle rather than a negative
    // one.
    plan.textRect = QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    plan.drawCaption = !s.focusOnly;
    return plan;
}

BgrColor followUpColor(BgrColor color, BgrColor hotColor, BgrColor flatBorderColor, bool focused)
{
    if (focused)
        return (color == clRed || color == clYellow || color == kEndingSoonColour) ? color : hotColor;
    return flatBorderColor;
}

QString captionDisplayText(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" gives one '&', and a single '&' is dropped: "Save && &Exit" gives "Save & Exit". A
        // '&' at the end is dropped too.
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += caption.at(i);
    }
    return out;
}

std::vector<CaptionLine> layoutCaption(const QString &displayText, const QFont &font,
                                       const QRect &textRect)
{
    std::vector<CaptionLine> lines;
    // Empty text or no width gives no lines at all.
    if (displayText.isEmpty() || textRect.width() <= 0)
        return lines;
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    // Words wrap at blanks where possible. A word wider than the rectangle is broken anywhere
    // instead of overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(displayText, font);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = textRect.top();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(textRect.left(), y));
        // Lines are stacked by their own heights from the rectangle's top. Nothing stops them at
        // its bottom.
        y += line.height();
        // Trailing blanks at a break take no room on screen.
        const QString text = displayText.mid(line.textStart(), line.textLength());
        const qreal w = line.naturalTextWidth();
        lines.push_back({text, QRectF(textRect.left(), line.y(), w, line.height())});
    }
    layout.endLayout();
    return lines;
}

} // namespace qv
