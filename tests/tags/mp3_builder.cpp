/*
 * Builds test MP3 files. ffmpeg encodes a one-second tone into bare MP3 audio, and the helpers
 * assemble ID3v1 and ID3v2.3 tags byte by byte. Tests join these pieces and save them through
 * writeFile.
 */
#include "mp3_builder.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace qv::test {

QString ffmpegPath()
{
    // Searches PATH and gives an empty string when ffmpeg is not found.
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QByteArray encodeTone(const QTemporaryDir &dir, const QStringList &codecArgs)
{
    // Numbers each output file, so several encodes into one folder, such as the suite-wide folder
    // in LeTags, never overwrite each other.
    static int counter = 0;
    const QString out = dir.filePath(QStringLiteral("tone%1.mp3").arg(++counter));
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
    // Later options win, so `codecArgs` may switch the tag writers back on.
    args << QStringList{"-c:a", "libmp3lame", "-id3v2_version", "0", "-write_id3v1", "0"}
         << codecArgs << out;
    QProcess p;
    p.start(ffmpegPath(), args);
    // Gives an empty result on a timeout after 60 s, a crash or a non-zero exit.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray id3v1Block(const QByteArray &title, const QByteArray &artist,
                      const QByteArray &album, const QByteArray &year,
                      const QByteArray &comment, int track)
{
    // Cuts the field to its width or pads it with NUL, so each field has exactly its width.
    auto fixed = [](QByteArray b, int width) {
        b.truncate(width);
        b.append(QByteArray(width - b.size(), '\0'));
        return b;
    };
    QByteArray tag = "TAG" + fixed(title, 30) + fixed(artist, 30) + fixed(album, 30) + fixed(year, 4);
    // With a track, the comment shrinks to 28 bytes, followed by a NUL and the track byte as
    // ID3v1.1 lays it out. Either way the block is 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes.
    if (track >= 0)
        tag += fixed(comment, 28) + '\0' + char(track);
    else
        tag += fixed(comment, 30);
    tag += char(12); // genre
    return tag;
}

namespace {
// Big-endian, because ID3v2.3 frame sizes are plain 32-bit numbers.
QByteArray be32(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}
// Seven bits per byte with the top bit clear, as the ID3v2 header size needs; 200 becomes 00 00 01
// 48.
QByteArray synchsafe(quint32 v)
{
    const char b[4] = {char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F),
                       char(v & 0x7F)};
    return QByteArray(b, 4);
}
} // namespace

Id3Frame latin1Frame(const char *id, const QByteArray &bytes)
{
    return {QByteArray(id), QByteArray(1, '\0') + bytes};
}

Id3Frame utf16Frame(const char *id, const QString &text)
{
    // Encoding byte 1, then the FF FE byte order mark. Each UTF-16 unit is written low byte first,
    // with no terminator.
    QByteArray body(1, '\1');
    body += "\xFF\xFE";
    for (QChar c : text) {
        body += char(c.unicode() & 0xFF);
        body += char(c.unicode() >> 8);
    }
    return {QByteArray(id), body};
}

Id3Frame commentFrame(const QByteArray &latin1Text)
{
    // Encoding 0, language "eng" and an empty description ended by NUL, then the text.
    return {QByteArray("COMM"), QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + latin1Text};
}

QByteArray id3v2Block(const std::vector<Id3Frame> &frames)
{
    QByteArray body;
    for (const auto &[id, data] : frames)
        body += id + be32(quint32(data.size())) + QByteArray(2, '\0') + data;
    body += QByteArray(16, '\0'); // padding, as taggers leave it
    // Version 3.0 with no flags, and a size counting every byte after the 10-byte header, padding
    // included.
    return QByteArray("ID3\x03\x00\x00", 6) + synchsafe(quint32(body.size())) + body;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // False unless every byte was written. An existing file is truncated first.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace qv::test
