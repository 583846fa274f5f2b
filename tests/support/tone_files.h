#pragma once
// Test audio made with the ffmpeg command: exact lengths and known levels.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qv::test {

// A stereo WAV at 44100 Hz: left a sine of amplitude `left`, right of amplitude `right`.
inline QString makeTone(const QString &folder, const QString &name, double seconds, double left = 0.5,
                        double right = 0.25, int rate = 44100)
{
    const QString path = QDir(folder).filePath(name);
    if (QFile::exists(path))
        return path;
    const QString expr = QStringLiteral("aevalsrc=%1*sin(2*PI*440*t)|%2*sin(2*PI*440*t):s=%4:d=%3")
                             .arg(left)
                             .arg(right)
                             .arg(seconds, 0, 'f', 3)
                             .arg(rate);
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", expr, "-c:a", "pcm_s16le", path});
    if (!ff.waitForFinished(60000) || ff.exitCode() != 0)
        throw std::runtime_error("ffmpeg could not make " + path.toStdString() + ": " +
                                 ff.readAllStandardError().toStdString());
    return path;
}

} // namespace qv::test
