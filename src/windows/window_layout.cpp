/*
 * Keeps the main window's proportions through resizes and splitter moves. FormCreate records the
 * design left panel and title font, then storePass holds the window size, the left panel's share
 * of the width and the footer height that later calls compare against. Title fonts scale from that
 * design, and cart and jingle fonts follow the title.
 */
#include "window_layout.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

int roundHalfEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode ties to even
}

} // namespace

QSize initialWindowSize(int screenHeight, const QSize &workArea)
{
    const QSize design = kDesignWindow;
    // A 720-line screen, a work area already at design height, or one without height keeps the
    // design size, clipped only by a valid work area.
    if (screenHeight == 720 || workArea.height() == design.height() || workArea.height() <= 0)
        return design.boundedTo(workArea.isValid() ? workArea : design);
    // For example, a 1920x1040 work area gives a factor of 1.557, so 1993x1040, which is bounded
    // to 1920x1040.
    const double factor = double(workArea.height()) / design.height();
    return QSize(int(std::lround(design.width() * factor)), int(std::lround(design.height() * factor))).boundedTo(workArea);
}

void WindowLayout::FormCreate(QSize window, QSize leftPanel, int footerHeight, double titleFont)
{
    largorig = leftPanel.width();
    altorig = leftPanel.height();
    fonteorig = titleFont;
    storePass(window, leftPanel, footerHeight);
}

int WindowLayout::titleFontFor(QSize leftPanel) const
{
    if (leftPanel.width() == largorig && leftPanel.height() == altorig)
        return roundHalfEven(fonteorig);
    if (largorig <= 0 || altorig <= 0)
        return std::max(8, roundHalfEven(fonteorig));
    // For a design of 745x600 at 20 pt and a panel of 600x600, the width gives 16 and the height
    // gives 20, so the result is 16, floored at 8.
    const int byWidth = roundHalfEven(fonteorig * leftPanel.width() / largorig);
    const int byHeight = roundHalfEven(fonteorig * leftPanel.height() / altorig);
    return std::max(8, std::min(byWidth, byHeight));
}

LayoutFonts WindowLayout::fontsFor(QSize leftPanel) const
{
    const int title = titleFontFor(leftPanel);
    return {title, cartFontFor(title), jingleFontFor(title)};
}

std::optional<int> WindowLayout::leftWidthFor(QSize window) const
{
    if (window.width() == largura && window.height() == altura)
        return std::nullopt;
    return int(std::lround(window.width() * largurap1));
}

void WindowLayout::storePass(QSize window, QSize leftPanel, int footerHeight, bool leftAtMinimum)
{
    altura = window.height();
    largura = window.width();
    alturap1 = leftPanel.height() > 0 ? double(window.height()) / leftPanel.height() : 0;
    // The first pass always sets a share, since the share starts at 0.
    if (!leftAtMinimum || largurap1 <= 0)
        largurap1 = window.width() > 0 ? double(leftPanel.width()) / window.width() : 0;
    altura_C_Panel_Rodape = footerHeight;
}

std::optional<LayoutFonts> WindowLayout::vSplitterMoved(QSize leftPanel) const
{
    if (leftPanel.width() == largorig && leftPanel.height() == altorig)
        return std::nullopt;
    return fontsFor(leftPanel);
}

void WindowLayout::hSplitterMoved(int footerHeight, int &cartFont, int &jingleFont)
{
    const int grown = footerHeight - altura_C_Panel_Rodape;
    if (grown == 0)
        return;
    // Growth above 10 shrinks carts toward 10 and grows jingles up to 15. Any other change except
    // exactly 10 does the reverse, carts up to 14 and jingles down to 10.
    if (grown > 10) {
        if (cartFont > 10)
            --cartFont;
        if (jingleFont <= 14)
            ++jingleFont;
    } else if (grown != 10) {
        if (cartFont < 14)
            ++cartFont;
        if (jingleFont > 10)
            --jingleFont;
    }
    altura_C_Panel_Rodape = footerHeight;
}

} // namespace qv
