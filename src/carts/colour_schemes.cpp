/*
 * Picks a cart's colour for the Change color schemes. Scheme 1 is all blue, 2 gives each column of
 * eight its own hue, and 3 shifts the hue by column plus row. Each row takes its step from light
 * to dark, and any other scheme returns the caller's colour.
 */
#include "colour_schemes.h"

#include "carts/cart_colours.h"

namespace qv {

namespace {

enum Hue { Blue = 0, Green = 1, Orange = 2 };

// Steps 1..8 from light (top row) to dark (bottom row).
constexpr int kSteps[3][8][3] = {
    {{170, 230, 255}, {117, 214, 255}, {66, 199, 255}, {21, 185, 255}, {0, 164, 234}, {0, 122, 174}, {0, 88, 125}, {0, 60, 85}},
    {{226, 250, 233}, {197, 243, 210}, {155, 236, 180}, {84, 222, 125}, {45, 215, 96}, {34, 176, 77}, {24, 126, 55}, {18, 92, 40}},
    {{255, 218, 193}, {255, 191, 149}, {255, 167, 108}, {255, 138, 60}, {255, 107, 9}, {221, 88, 0}, {159, 64, 0}, {113, 45, 0}},
};

qint32 step(int hue, int r)
{
    const int *c = kSteps[hue][r - 1];
    return rgbColour(c[0], c[1], c[2]);
}

} // namespace

qint32 schemeColour(int scheme, int n, qint32 designed, qint32 configured)
{
    // Cart 10: column 1, row 1, step 2. In scheme 3 its hue is (1+1)%3 = 2, orange.
    const int column = (n - 1) / 8;
    const int row = (n - 1) % 8;
    const int r = row + 1;
    switch (scheme) {
    case 1:
        return step(Blue, r);
    case 2:
        return step(column, r);
    case 3:
        return step((column + row) % 3, r);
    case 4:
        return configured;
    default:
        return designed;
    }
}

} // namespace qv
