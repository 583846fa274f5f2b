#pragma once
// Colours as settings, page tables and models store them: a 32-bit integer with red in
// the low byte (0x00BBGGRR). Values with the high byte 0xFF name a system colour by index
// (clBtnFace = 0xFF00000F, stored as "-16777201") and follow the application palette.
#include <cstdint>

namespace qv {

using BgrColor = std::int32_t;

inline constexpr BgrColor systemColor(int index)
{
    return static_cast<BgrColor>(0xFF000000u | static_cast<std::uint32_t>(index));
}

inline constexpr bool isSystemColor(BgrColor c)
{
    return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u;
}

constexpr BgrColor rgbColour(int r, int g, int b)
{
    return static_cast<BgrColor>(r | (g << 8) | (b << 16));
}

inline constexpr BgrColor clBlack = 0x000000;
inline constexpr BgrColor clNavy = 0x800000;
inline constexpr BgrColor clRed = 0x0000FF;      // on air
// An item in its last seconds: the flash alternates this with the on-air red. Amber, far
// from red for every kind of colour vision, and dark text stays readable on it.
inline constexpr BgrColor kEndingSoonColour = 0x00B0FF;
inline constexpr BgrColor clLime = 0x00FF00;     // selected
inline constexpr BgrColor clYellow = 0x00FFFF;   // loaded and waiting
inline constexpr BgrColor clWhite = 0xFFFFFF;
inline constexpr BgrColor clMoneyGreen = 0xC0DCC0;

inline constexpr BgrColor clWindow = systemColor(5);
inline constexpr BgrColor clWindowFrame = systemColor(6);
inline constexpr BgrColor clWindowText = systemColor(8);
inline constexpr BgrColor clHighlight = systemColor(13);
inline constexpr BgrColor clHighlightText = systemColor(14);
inline constexpr BgrColor clBtnFace = systemColor(15); // the idle colour
inline constexpr BgrColor clBtnShadow = systemColor(16);
inline constexpr BgrColor clGrayText = systemColor(17);
inline constexpr BgrColor clBtnText = systemColor(18);
inline constexpr BgrColor clBtnHighlight = systemColor(20);

} // namespace qv
