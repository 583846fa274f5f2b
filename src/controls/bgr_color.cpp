/*
 * Converts between the stored 0x00BBGGRR integer and QColor. Values flagged as system colours are
 * looked up by the low byte in the given palette.
 */
#include "controls/bgr_color.h"

namespace qv {

QColor toQColor(BgrColor c, const QPalette &palette)
{
    const auto v = static_cast<std::uint32_t>(c);
    if (isSystemColor(c)) {
        // Example: clBtnFace, 0xFF00000F, has index 15 and gives the palette's Button colour. An
        // index not listed gives Window.
        switch (v & 0xFFu) {
        case 5: return palette.color(QPalette::Base);
        case 6: return palette.color(QPalette::Shadow);
        case 8: return palette.color(QPalette::WindowText);
        case 13: return palette.color(QPalette::Highlight);
        case 14: return palette.color(QPalette::HighlightedText);
        case 15: return palette.color(QPalette::Button);
        case 16: return palette.color(QPalette::Dark);
        case 17: return palette.color(QPalette::Disabled, QPalette::Text);
        case 18: return palette.color(QPalette::ButtonText);
        case 20: return palette.color(QPalette::Light);
        default: return palette.color(QPalette::Window);
        }
    }
    // Example: 0x00336699 gives red 0x99, green 0x66, blue 0x33.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

BgrColor fromQColor(const QColor &c)
{
    const QColor rgb = c.toRgb();
    // toRgb first converts HSV or other specs. Alpha is dropped, so the result is always a plain
    // opaque value.
    return static_cast<BgrColor>(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

} // namespace qv
