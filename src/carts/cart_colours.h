#pragma once
// Colours the wall gives its carts, number panels and page buttons.
#include "core/colours.h"

namespace qv {

inline constexpr BgrColor kModeShading = 3309306;      // eject, colour or cue mode on
inline constexpr BgrColor kPageButtonColour = 16745481; // pages not shown
// An item in its last seconds: the flash alternates this with the on-air red. Amber, far
// from red for every kind of colour vision, and dark text stays readable on it.
inline constexpr BgrColor kEndingSoonColour = rgbColour(255, 176, 0);

} // namespace qv
