#pragma once
// How the main window keeps its proportions: the left panel's share of the width, and the
// font sizes of the player titles, carts and jingle buttons following the space they get.
// Sizes are logical pixels; fonts are point sizes.
#include <QSize>
#include <optional>

namespace qv {

// The window the proportions were designed for, a 720-line screen's work area, and the
// design sizes of its panels (logical pixels).
inline constexpr QSize kDesignWindow(1280, 668);
inline constexpr int kDesignLeftWidth = 745;
inline constexpr int kDesignTopBar = 41;
inline constexpr int kDesignFooter = 91;

struct LayoutFonts {
    int title = 0;
    int cart = 0;
    int jingle = 0;
    bool operator==(const LayoutFonts &) const = default;
};

// The window a first run opens with: the design size, scaled so its height fills the
// work area (nothing on a 720-line screen, which the design was made for), never larger
// than the work area. Logical pixels: a 200 % desktop gets the same layout, sharper.
QSize initialWindowSize(int screenHeight, const QSize &workArea);

class WindowLayout {
public:
    // The design: the left panel's size and the title font when the window was made.
    void FormCreate(QSize window, QSize leftPanel, int footerHeight, double titleFont);

    // Rounded to the nearest integer, halves to even, never below 8.
    int titleFontFor(QSize leftPanel) const;
    static int cartFontFor(int titleFont) { return titleFont < 14 ? 12 : titleFont - 2; }
    static int jingleFontFor(int titleFont) { return titleFont > 9 ? 10 : 8; }
    LayoutFonts fontsFor(QSize leftPanel) const;

    // The window's size changed: the left panel's new width, or nothing when the size is
    // the one of the last pass.
    std::optional<int> leftWidthFor(QSize window) const;
    // After the panels took their places: the proportions to keep from now on. A left panel
    // held at its minimum on a small window keeps the share it had, so a larger window
    // later does not inherit a share nobody chose.
    void storePass(QSize window, QSize leftPanel, int footerHeight, bool leftAtMinimum = false);

    // The vertical splitter moved: new fonts, unless the left panel is back at its design size.
    // The share of the width is left as it was, so the next resize restores it.
    std::optional<LayoutFonts> vSplitterMoved(QSize leftPanel) const;

    // The footer's height changed by the horizontal splitter: carts and jingles trade size.
    void hSplitterMoved(int footerHeight, int &cartFont, int &jingleFont);

    double altura = 0, largura = 0;
    double largurap1 = 0, alturap1 = 0;
    double largorig = 0, altorig = 0;
    double fonteorig = 0;
    int altura_C_Panel_Rodape = 0;
};

} // namespace qv
