#pragma once
// Colours the wall gives its carts, number panels and page buttons.
#include "core/colours.h"

namespace qv {

inline constexpr BgrColor kModeShading = 3309306;      // eject, colour or cue mode on
inline constexpr BgrColor kPageButtonColour = 16745481; // pages not shown
// A cart or jingle whose file the background check found damaged: purple, apart from the
// state colours (red, yellow, lime) and the missing-file mark.
inline constexpr BgrColor kDamagedFileColour = 0x9A2F86;

} // namespace qv
