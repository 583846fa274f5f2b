#pragma once
// Test MP3 files: audio encoded by the ffmpeg command, tags assembled byte
// by byte so that each test controls exactly what the file holds.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace qv::test {

// Empty when the ffmpeg command is not installed.
QString ffmpegPath();

// Encodes one second of a 440 Hz tone with ffmpeg and returns the bytes
// (no tags unless `codecArgs` ask for them, e.g. {"-q:a", "4"} or
// {"-id3v2_version", "3", "-metadata", "title=x"}). Empty on failure.
QByteArray encodeTone(const QTemporaryDir &dir, const QStringList &codecArgs);

// A 128-byte ID3v1 trailer from raw field bytes (cut or NUL-padded to width).
QByteArray id3v1Block(const QByteArray &title, const QByteArray &artist,
                      const QByteArray &album, const QByteArray &year,
                      const QByteArray &comment, int track = -1);

// One ID3v2.3 frame: id and the complete frame body (encoding byte included).
using Id3Frame = std::pair<QByteArray, QByteArray>;
Id3Frame latin1Frame(const char *id, const QByteArray &bytes);
Id3Frame utf16Frame(const char *id, const QString &text);
Id3Frame commentFrame(const QByteArray &latin1Text);
QByteArray id3v2Block(const std::vector<Id3Frame> &frames);

bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace qv::test
