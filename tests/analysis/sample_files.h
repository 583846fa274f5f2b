#pragma once
// Files for the checks: MP3s encoded by the ffmpeg command, one cut short, bytes that are
// no audio at all, and a tone burst at a known place.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <random>
#include <stdexcept>

namespace qv::test {

inline void ffmpeg(const QStringList &args)
{
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    if (!ff.waitForFinished(120000) || ff.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + ff.readAllStandardError().toStdString());
}

// A stereo 440 Hz sine, 128 kb/s MP3 with its Info/LAME header (which states the frame count).
inline QString makeMp3(const QString &folder, const QString &name, double seconds)
{
    const QString path = QDir(folder).filePath(name);
    ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds), "-ac",
            "2", "-c:a", "libmp3lame", "-b:a", "128k", path});
    return path;
}

// The first `fraction` of another file's bytes, as a copy stopped short leaves it.
inline QString makeCut(const QString &from, const QString &name, double fraction)
{
    QFile in(from);
    in.open(QIODevice::ReadOnly);
    const QByteArray all = in.readAll();
    const QString path = QFileInfo(from).dir().filePath(name);
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(all.left(qsizetype(all.size() * fraction)));
    return path;
}

inline QByteArray noise(int bytes, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray b(bytes, Qt::Uninitialized);
    for (char &c : b)
        c = char(gen() & 0xff);
    return b;
}

inline QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// `seconds` long; between `from` and `to` seconds a 1 kHz tone, left at 0.5 and right at
// 0.25 of full scale, silence elsewhere. The codec follows the name's extension.
inline QString makeBurst(const QString &folder, const QString &name, double seconds, double from, double to)
{
    const QString path = QDir(folder).filePath(name);
    const QString gate = QStringLiteral("between(t\\,%1\\,%2)").arg(from).arg(to);
    const QString expr = QStringLiteral("aevalsrc=%1*0.5*sin(2*PI*1000*t)|%1*0.25*sin(2*PI*1000*t):s=44100:d=%2")
                             .arg(gate)
                             .arg(seconds);
    QStringList args{"-f", "lavfi", "-i", expr};
    if (name.endsWith(".mp3"))
        args << "-c:a" << "libmp3lame" << "-b:a" << "192k";
    else
        args << "-c:a" << "pcm_s16le";
    ffmpeg(args << path);
    return path;
}

// Runs the event loop until `done` holds or the time is up.
template <class Done> bool waitFor(Done done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace qv::test
