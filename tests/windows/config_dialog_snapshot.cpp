// Draws the configuration dialog into a PNG file for a look by eye:
// config_dialog_snapshot [file.png].
#include "support/fake_dialogs.h"
#include "windows/config_dialog.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace {

// The folder chooser returns empty and opening for editing reports failure, so drawing the dialog
// never opens a chooser or an editor.
class NoPlatform final : public qv::IConfigPlatform {
public:
    QString chooseFolder(const QString &) override { return {}; }
    bool openForEditing(const QString &) override { return false; }
};

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is set only when none is given, so the picture can still be drawn on
    // a real display by setting QT_QPA_PLATFORM.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The output is the first argument, or "config_dialog.png" in the current folder when there is
    // none.
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::current().filePath("config_dialog.png");
    qv::AppPaths paths;
    paths.settingsFolder = QDir::tempPath() + QStringLiteral("/qv-snapshot-none/");
    qv::AppSettings cfg;
    cfg.canal1 = 2;
    cfg.logs = QStringLiteral("/var/lib/quelvora/logs");
    cfg.scripts = QStringLiteral("/home/studio/scripts/");
    cfg.pasta_time = QStringLiteral("/home/studio/hours/");
    cfg.letras = QStringLiteral("1");
    cfg.rec_log = QStringLiteral("1");
    cfg.color_cart = 0x80FFFF;
    cfg.color_font = 0x800000;
    qv::test::FakeDialogs dialogs;
    NoPlatform platform;
    qv::TFM_config dialog(cfg, paths, dialogs, &platform);
    // A fixed output list replaces the hook. The last entry is flagged false, so the picture also
    // shows how such an entry looks.
    dialog.model().hooks.listOutputs = [] {
        return std::vector<qv::OutputEntry>{{"No sound", true}, {"Default", true},
                                            {"Built-in Audio Analog Stereo", true}, {"USB Studio Card", false}};
    };
    dialog.show();
    // grab renders the shown dialog into a pixmap, and the file path is printed so a script can
    // pick it up.
    dialog.grab().save(file);
    std::printf("%s\n", qPrintable(file));
    return 0;
}
