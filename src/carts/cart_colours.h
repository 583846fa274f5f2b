#pragma once
// Colours the wall gives its carts, number panels and page buttons.
#include "core/colours.h"

namespace qv {

inline constexpr BgrColor kModeShading = 3309306;      // eject, colour or cue mode on
inline constexpr BgrColor kPageButtonColour = 16745481; // pages not shown

} // namespace qv
