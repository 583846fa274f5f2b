#pragma once
// The cart button of the wall. It paints itself from planCartButtonPaint and,
// like the buttons the operators know, takes a colour when it paints: the
// hot colour while it has the focus (the wall gives the focus to the cart
// under the mouse), its flat-border colour otherwise, with on-air red and
// loaded yellow never overridden. A double click counts as two clicks so a
// fast operator never loses a fire.
#include "controls/bgr_color.h"

#include <QAbstractButton>

namespace qv {

class TorvParButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int color READ color WRITE setColor)
    Q_PROPERTY(int hotColor READ hotColor WRITE setHotColor)
    Q_PROPERTY(bool flat READ flat WRITE setFlat)
    Q_PROPERTY(int flatBorderColor READ flatBorderColor WRITE setFlatBorderColor)

public:
    explicit TorvParButton(QWidget *parent = nullptr);

    BgrColor color() const { return m_color; }
    void setColor(BgrColor c);
    BgrColor hotColor() const { return m_hotColor; }
    void setHotColor(BgrColor c) { m_hotColor = c; }
    bool flat() const { return m_flat; }
    void setFlat(bool flat);
    BgrColor flatBorderColor() const { return m_flatBorderColor; }
    // Takes effect at the next paint only; the wall relies on that.
    void setFlatBorderColor(BgrColor c) { m_flatBorderColor = c; }
    BgrColor fontColor() const { return m_fontColor; }
    void setFontColor(BgrColor c);

    bool isHot() const { return m_hot; }
    bool isFocusedButton() const { return m_isFocused; }
    // Marks the button as the focused one of its window; repaints on change.
    void setButtonStyle(bool isDefault);

    QSize sizeHint() const override { return {100, 50}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    BgrColor m_color = clBtnFace;
    BgrColor m_hotColor = clYellow;
    BgrColor m_flatBorderColor = clWhite;
    BgrColor m_fontColor = clBtnText;
    bool m_flat = false;
    bool m_hot = false;
    bool m_isFocused = false;
};

} // namespace qv
