/*
 * Draws a push button in its own colours. planColourButtonPaint turns a ColourButtonState into the
 * rectangles to draw. paintEvent reads the widget's state into one, then paints in a fixed order,
 * each layer over the earlier ones: default frame, pressed frame, bevel, fill, caption, focus
 * mark. On hover, enterEvent swaps the hover colours into the live colour fields and saves the old
 * ones, and leaveEvent restores them, so paintEvent only ever reads m_color and m_colorFont.
 */
#include "controls/colour_button.h"

#include <QEnterEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace qv {

namespace {

// The raised push-button frame is two pixels wide on each side.
constexpr int kBevel = 2;

} // namespace

ColourButtonPaintPlan planColourButtonPaint(const ColourButtonState &s)
{
    ColourButtonPaintPlan plan;
    QRect r = s.rect;
    // Each frame layer takes pixels off the remaining rectangle. Example: a 100x30 button that is
    // not flat, is default and focused, and is not pressed gets a default frame of the whole
    // 100x30 and a bevel of 98x28 at (1,1), and its fill and caption go in 94x24 at (3,3).
    if ((s.isDefault || s.focused) && !s.flat) {
        plan.defaultFrame = r;
        r.adjust(1, 1, -1, -1);
    }
    if (s.pressed) {
        plan.pressedFrame = r;
        r.adjust(1, 1, -1, -1);
    } else if (!s.flat) {
        plan.bevel = r;
        r.adjust(kBevel, kBevel, -kBevel, -kBevel);
    }
    // A pressed fill and caption shift one pixel down and right, so the face appears to sink; a
    // pressed 100x30 default button fills 96x26 at (3,3).
    if (s.pressed)
        r.translate(1, 1);
    plan.fill = r;
    plan.caption = r;
    plan.embossed = s.disabled;
    if (s.isDefault && s.focused && !s.flat)
        plan.focusMark = s.rect.adjusted(4, 4, -4, -4);
    return plan;
}

ColourButton::ColourButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

ColourButton::ColourButton(const QString &text, QWidget *parent) : ColourButton(parent)
{
    setText(text);
}

void ColourButton::setAndRepaint(BgrColor &field, BgrColor c)
{
    if (field == c)
        return;
    field = c;
    update();
}

void ColourButton::setColor(BgrColor c) { setAndRepaint(m_color, c); }
void ColourButton::setColorHover(BgrColor c) { setAndRepaint(m_colorHover, c); }
void ColourButton::setColorFont(BgrColor c) { setAndRepaint(m_colorFont, c); }
void ColourButton::setColorFontHover(BgrColor c) { setAndRepaint(m_colorFontHover, c); }

void ColourButton::setDefault(bool d)
{
    if (d == m_default)
        return;
    m_default = d;
    update();
}

QSize ColourButton::sizeHint() const
{
    // At least 75x25; otherwise 24 pixels wider and 10 taller than the caption, so a 60-pixel
    // caption gives a width of 84.
    const QFontMetrics fm(font());
    return {std::max(75, fm.horizontalAdvance(text()) + 24), std::max(25, fm.height() + 10)};
}

void ColourButton::enterEvent(QEnterEvent *event)
{
    // The flag stops a repeated enter from saving the hover colours as the ones to restore.
    if (!m_hovered) {
        m_hovered = true;
        m_savedColor = m_color;
        m_savedFont = m_colorFont;
        m_color = m_colorHover;
        m_colorFont = m_colorFontHover;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void ColourButton::leaveEvent(QEvent *event)
{
    if (m_hovered) {
        m_hovered = false;
        m_color = m_savedColor;
        m_colorFont = m_savedFont;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

void ColourButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        update();
}

void ColourButton::paintEvent(QPaintEvent *)
{
    ColourButtonState s;
    s.rect = rect();
    s.flat = m_flat;
    s.pressed = isDown();
    s.disabled = !isEnabled();
    s.focused = hasFocus();
    s.isDefault = m_default;
    const ColourButtonPaintPlan plan = planColourButtonPaint(s);

    const QPalette &pal = palette();
    QPainter p(this);
    if (plan.defaultFrame) {
        p.setPen(toQColor(clWindowFrame, pal));
        p.setBrush(Qt::NoBrush);
        // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and
        // height, so the rectangle is shrunk to keep the outline inside.
        p.drawRect(plan.defaultFrame->adjusted(0, 0, -1, -1));
    }
    if (plan.pressedFrame) {
        p.setPen(toQColor(clBtnShadow, pal));
        p.setBrush(toQColor(clBtnFace, pal));
        p.drawRect(plan.pressedFrame->adjusted(0, 0, -1, -1));
    }
    if (plan.bevel)
        qDrawWinButton(&p, *plan.bevel, pal, false);
    p.fillRect(plan.fill, toQColor(m_color, pal));

    p.setFont(font());
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (plan.embossed) {
        // For a disabled button, a light copy one pixel down and right sits under the disabled
        // caption and gives an engraved look.
        p.setPen(pal.color(QPalette::Light));
        p.drawText(plan.caption.translated(1, 1), flags, text());
        p.setPen(pal.color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(plan.caption, flags, text());
    } else {
        p.setPen(toQColor(m_colorFont, pal));
        p.drawText(plan.caption, flags, text());
    }
    if (plan.focusMark) {
        QPen dotted(toQColor(clWindowFrame, pal));
        dotted.setStyle(Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        p.drawRect(plan.focusMark->adjusted(0, 0, -1, -1));
    }
}

} // namespace qv
