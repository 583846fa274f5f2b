#pragma once
class QApplication;

namespace qv {
// The program entry after QApplication exists: single instance, splash, windows, message loop.
int runQuelvora(QApplication &app);
}
