// Draws the tag editor with an MP3 loaded into a PNG file for a look by eye:
// tag_editor_snapshot [file.png].
#include "audio/tags/tag_services.h"
#include "support/fake_dialogs.h"
#include "tags/mp3_builder.h"
#include "windows/tag_editor.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    // An explicitly set platform is kept; otherwise offscreen lets the program draw without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Uses the path given as the first argument, or tag_editor.png in the current folder.
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::current().filePath("tag_editor.png");
    QTemporaryDir dir;
    const QString name = QStringLiteral("Studio Band - Morning Theme.mp3");
    // An ID3v2 tag that fills each box, so the picture shows a complete form.
    const QByteArray v2 = qv::test::id3v2Block({qv::test::latin1Frame("TIT2", "Morning Theme"),
                                                qv::test::latin1Frame("TPE1", "Studio Band"),
                                                qv::test::latin1Frame("TALB", "Station Imaging"),
                                                qv::test::latin1Frame("TRCK", "7"), qv::test::latin1Frame("TYER", "2024"),
                                                qv::test::latin1Frame("TCOM", "A. Composer")});
    const QByteArray audio = qv::test::encodeTone(dir, {"-b:a", "96k"});
    // Empty audio means ffmpeg could not encode; exit code 1 either way.
    if (audio.isEmpty() || !qv::test::writeFile(dir.filePath(name), v2 + audio)) {
        std::fprintf(stderr, "could not make the MP3 (ffmpeg needed)\n");
        return 1;
    }
    qv::test::FakeDialogs dialogs;
    qv::TagServices tags;
    QWidget host;
    host.resize(900, 420);
    qv::Tform_tag window(&tags, dialogs);
    window.setHost(&host, [] { return QPoint(330, 20); });
    host.show();
    window.Mp3Tag1_listboxClick(dir.path() + u'/', name);
    // Lets pending layout and paint events run before the host is grabbed.
    app.processEvents();
    if (!host.grab().save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 1;
    }
    // The written path is printed on success.
    std::printf("%s\n", qPrintable(file));
    return 0;
}
