#pragma once
// Text that stays readable on any fill: black or white, whichever stands out more by the
// WCAG contrast ratio (black or white always reach at least 4.5:1 on some side).
#include <QColor>

namespace qv {

// WCAG 2 relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(const QColor &c);
// From 1:1 (same) to 21:1 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
// Black or white, whichever contrasts more with `background`.
QColor readableTextOn(const QColor &background);
// `preferred` when it reaches 4.5:1 on `background`, else black or white.
QColor readableTextOn(const QColor &background, const QColor &preferred);

} // namespace qv
