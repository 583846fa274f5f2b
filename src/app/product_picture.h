#pragma once
#include <QPixmap>

namespace qv {

// The product picture of the splash and the about window, drawn rather than shipped.
QPixmap productPicture(int width, int height);

inline constexpr const char *kVersionText = "v6.07 - 06apr2025";

} // namespace qv
