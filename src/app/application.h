#pragma once
#include <QString>

class QApplication;

namespace qv {
// The program entry after QApplication exists: single instance, splash, windows, message loop.
// `scriptFile` (absolute, maybe empty) is the page script named on the command line.
int runQuelvora(QApplication &app, const QString &scriptFile = QString());
}
