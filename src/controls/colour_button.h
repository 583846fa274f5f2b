#pragma once
// A push button that draws itself in its own background and caption colours and shows
// hover colours while the mouse is over it. Flat by default: only the colour and the
// caption, no frame and no focus marks. What is drawn where is decided by
// planColourButtonPaint, so it is tested without pixels.
#include "controls/bgr_color.h"

#include <QAbstractButton>
#include <QRect>
#include <optional>

namespace qv {

struct ColourButtonState {
    QRect rect;
    bool flat = true;
    bool pressed = false;
    bool disabled = false;
    bool focused = false;
    bool isDefault = false;
};

struct ColourButtonPaintPlan {
    std::optional<QRect> defaultFrame; // 1-pixel window-frame outline, not filled
    std::optional<QRect> pressedFrame; // 1-pixel shadow outline filled with the button face
    std::optional<QRect> bevel;        // the raised 3-D frame, drawn inside this rectangle
    QRect fill;                        // filled with the background colour
    QRect caption;                     // the caption is centred here
    bool embossed = false;             // disabled caption
    std::optional<QRect> focusMark;    // dotted rectangle
};

ColourButtonPaintPlan planColourButtonPaint(const ColourButtonState &s);

class ColourButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int color READ color WRITE setColor)
    Q_PROPERTY(int colorHover READ colorHover WRITE setColorHover)
    Q_PROPERTY(int colorFont READ colorFont WRITE setColorFont)
    Q_PROPERTY(int colorFontHover READ colorFontHover WRITE setColorFontHover)
    Q_PROPERTY(bool flat READ flat WRITE setFlat)

public:
    explicit ColourButton(QWidget *parent = nullptr);
    ColourButton(const QString &text, QWidget *parent = nullptr);

    // While the mouse is over the button these are the hover colours.
    BgrColor color() const { return m_color; }
    void setColor(BgrColor c);
    BgrColor colorHover() const { return m_colorHover; }
    void setColorHover(BgrColor c);
    BgrColor colorFont() const { return m_colorFont; }
    void setColorFont(BgrColor c);
    BgrColor colorFontHover() const { return m_colorFontHover; }
    void setColorFontHover(BgrColor c);
    bool flat() const { return m_flat; }
    // Takes effect at the next paint.
    void setFlat(bool flat) { m_flat = flat; }
    // The button Enter presses in its window.
    bool isDefault() const { return m_default; }
    void setDefault(bool d);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setAndRepaint(BgrColor &field, BgrColor c);

    BgrColor m_color = clBtnFace;
    BgrColor m_colorHover = clBtnFace;
    BgrColor m_colorFont = clBlack;
    BgrColor m_colorFontHover = clBlack;
    bool m_flat = true;
    bool m_default = false;
    bool m_hovered = false;
    BgrColor m_savedColor = clBtnFace;
    BgrColor m_savedFont = clBlack;
};

} // namespace qv
