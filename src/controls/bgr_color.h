#pragma once
// Colours as the settings, page tables and models store them: a 32-bit
// integer with red in the low byte (0x00BBGGRR). Values with the high byte
// 0xFF name a system colour by index (clBtnFace = 0xFF00000F, stored as
// "-16777201") and follow the application palette.
#include <QColor>
#include <QPalette>

#include <cstdint>

#include "core/colours.h"

namespace qv {

// The one conversion to Qt. A system colour is looked up in `palette`
// (the application palette by default).
QColor toQColor(BgrColor c, const QPalette &palette = QPalette());

// The plain (non-system) value of an opaque Qt colour.
BgrColor fromQColor(const QColor &c);

} // namespace qv
