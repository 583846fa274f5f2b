/*
 * Turns sRGB colours into relative luminance, compares two luminances as a contrast ratio, and
 * picks text colours by that ratio; the two-argument readableTextOn falls back to the one-argument
 * black-or-white choice.
 */
#include "text_contrast.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &c)
{
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The 0.05 added to both sides keeps the ratio finite: black on black gives 0.05 / 0.05 = 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextOn(const QColor &background)
{
    // A tie goes to black.
    return contrastRatio(background, Qt::black) >= contrastRatio(background, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor readableTextOn(const QColor &background, const QColor &preferred)
{
    return contrastRatio(background, preferred) >= 4.5 ? preferred : readableTextOn(background);
}

} // namespace qv
