#pragma once
// A panel that lays its children out in rows and columns (through the QGridLayout it
// owns) and can paint its background as two two-colour gradients, one on each half.
// Vertical halves the panel into top and bottom, horizontal into left and right; the
// first half runs Color1_Start to Color2_Center, the second Color3_Center to Color4_End.
// With equal centre colours the halves meet without a seam. Colours are BGR integers.
#include "controls/bgr_color.h"

#include <QFrame>
#include <QRect>

class QGridLayout;

namespace qv {

// The two rectangles the gradients fill, halved by integer division: with an odd size
// the first half is the one pixel shorter.
struct GradientHalves {
    QRect first;
    QRect second;
};
GradientHalves gradientHalves(const QSize &size, Qt::Orientation direction);

class TOrv_GridPanelGradiente : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int Color1_Start READ Color1_Start WRITE setColor1_Start)
    Q_PROPERTY(int Color2_Center READ Color2_Center WRITE setColor2_Center)
    Q_PROPERTY(int Color3_Center READ Color3_Center WRITE setColor3_Center)
    Q_PROPERTY(int Color4_End READ Color4_End WRITE setColor4_End)
    Q_PROPERTY(bool ColorGradient READ ColorGradient WRITE setColorGradient)
    Q_PROPERTY(Qt::Orientation ColorGradientDirection READ ColorGradientDirection WRITE setColorGradientDirection)

public:
    static constexpr BgrColor kSilver = 12632256; // 0xC0C0C0
    static constexpr BgrColor kGrey = 8421504;    // 0x808080

    explicit TOrv_GridPanelGradiente(QWidget *parent = nullptr);

    // The children go here, in rows and columns.
    QGridLayout *grid() const { return grid_; }

    // Each setter repaints only when the value changes.
    BgrColor Color1_Start() const { return color1_; }
    void setColor1_Start(BgrColor c);
    BgrColor Color2_Center() const { return color2_; }
    void setColor2_Center(BgrColor c);
    BgrColor Color3_Center() const { return color3_; }
    void setColor3_Center(BgrColor c);
    BgrColor Color4_End() const { return color4_; }
    void setColor4_End(BgrColor c);
    bool ColorGradient() const { return gradient_; }
    void setColorGradient(bool on);
    Qt::Orientation ColorGradientDirection() const { return direction_; }
    void setColorGradientDirection(Qt::Orientation direction);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template <typename T> void setAndRepaint(T &field, T value);

    QGridLayout *grid_;
    BgrColor color1_ = kSilver;
    BgrColor color2_ = kGrey;
    BgrColor color3_ = kGrey;
    BgrColor color4_ = kSilver;
    bool gradient_ = false;
    Qt::Orientation direction_ = Qt::Vertical;
};

} // namespace qv
