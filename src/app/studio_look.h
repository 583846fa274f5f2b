#pragma once
class QApplication;

namespace qv {
// Dark panels and high-contrast text for a dim studio.
void applyStudioLook(QApplication &app);
}
