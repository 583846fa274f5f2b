#include "controls/torv_par_button.h"

#include "controls/cart_button_look.h"
#include "controls/text_contrast.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qv {

TorvParButton::TorvParButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is painted each time; nothing behind needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 50);
}

void TorvParButton::setColor(BgrColor c)
{
    if (c == m_color)
        return;
    m_color = c;
    update();
}

void TorvParButton::setFlat(bool flat)
{
    m_flat = flat;
    update();
}

void TorvParButton::setFontColor(BgrColor c)
{
    m_fontColor = c;
    update();
}

void TorvParButton::setButtonStyle(bool isDefault)
{
    if (isDefault == m_isFocused)
        return;
    m_isFocused = isDefault;
    update();
}

void TorvParButton::paintEvent(QPaintEvent *)
{
    CartButtonState state;
    state.width = width();
    state.height = height();
    state.flat = m_flat;
    state.down = isDown();
    state.hot = m_hot;
    const CartButtonPaintPlan plan = planCartButtonPaint(state);

    // The colour settles before drawing, so one paint shows the final picture
    // instead of a paint in the old colour followed by one in the new.
    m_color = followUpColor(m_color, m_hotColor, m_flatBorderColor, m_isFocused || hasFocus());

    const QPalette &pal = palette();
    QPainter p(this);
    // Qt composes the widget off screen (backing store), so there is no flicker.
    // The whole rectangle is filled: the frame's pen covers the last pixel
    // row and column only partly, and the widget paints opaquely.
    if (plan.fill)
        p.fillRect(rect(), toQColor(m_color, pal));

    for (const FramePolyline &line : plan.frame) {
        BgrColor c = clBtnShadow;
        switch (line.role) {
        case FrameRole::BtnShadow: c = clBtnShadow; break;
        case FrameRole::White: c = clWhite; break;
        case FrameRole::WindowFrame: c = clWindowFrame; break;
        case FrameRole::FlatBorder: c = m_flatBorderColor; break;
        }
        p.setPen(QPen(toQColor(c, pal), 2));
        p.drawPolyline(line.points.data(), int(line.points.size()));
    }

    if (plan.drawCaption) {
        p.setFont(font());
        // The caption's own colour unless it would not read on the state colour under it.
        p.setPen(readableTextOn(toQColor(m_color, pal), toQColor(m_fontColor, pal)));
        p.setClipRect(plan.textRect);
        for (const CaptionLine &line : layoutCaption(captionDisplayText(text()), font(), plan.textRect))
            p.drawText(line.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line.text);
    }
}

void TorvParButton::enterEvent(QEnterEvent *event)
{
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TorvParButton::leaveEvent(QEvent *event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TorvParButton::focusInEvent(QFocusEvent *event)
{
    setButtonStyle(true);
    QAbstractButton::focusInEvent(event);
}

void TorvParButton::focusOutEvent(QFocusEvent *event)
{
    setButtonStyle(false);
    QAbstractButton::focusOutEvent(event);
}

void TorvParButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like any other, so its
    // release fires a second click.
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseDoubleClickEvent(event);
        return;
    }
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(), event->modifiers());
    mousePressEvent(&press);
    event->setAccepted(press.isAccepted());
}

void TorvParButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        update();
}

} // namespace qv
