#pragma once
// The tags of a file as the ffprobe command reads them: a reader independent of ours.
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace qv::test {

inline bool haveFfprobe()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
}

// Tag names in lower case ("title", "artist", "date", "track", ...); empty when ffprobe failed.
inline QMap<QString, QString> ffprobeTags(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    const QJsonObject tags = QJsonDocument::fromJson(p.readAllStandardOutput()).object()["format"].toObject()["tags"].toObject();
    QMap<QString, QString> out;
    for (auto it = tags.begin(); it != tags.end(); ++it)
        out[it.key().toLower()] = it.value().toString();
    return out;
}

} // namespace qv::test
