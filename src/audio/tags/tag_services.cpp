/*
 * Both services read the file into the shared m_info through readIfMp3, which clears it first, so
 * lastRead and frameData describe the latest call. le_tags then copies the tag fields into m_tags,
 * while eh_vbr also records the extension in m_soExt.
 */
#include "audio/tags/tag_services.h"

namespace qv {

QString extractFileExt(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder name: "/a.b/track" gives an empty extension.
    if (dot < 0 || dot < slash)
        return {};
    return path.mid(dot);
}

bool TagServices::readIfMp3(const QString &path)
{
    // Cleared first so that a non-MP3 file leaves invalid, empty data behind.
    m_info = {};
    if (extractFileExt(path).toLower() != QLatin1String(".mp3"))
        return false;
    m_info = readMp3File(path);
    return m_info.frame.valid;
}

void TagServices::le_tags(const QString &folder, const QString &name)
{
    m_tags = {};
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += name;
    if (!readIfMp3(path))
        return;

    if (m_info.id3v1.present) {
        const Id3v1Fields &v1 = m_info.id3v1;
        m_tags.title = v1.title;
        m_tags.artist = v1.artist;
        m_tags.comment = v1.comment;
        m_tags.album = v1.album;
        m_tags.year = v1.year;
    }
    if (m_info.id3v2.present) {
        const Id3v2Fields &v2 = m_info.id3v2;
        // ID3v2 fields overwrite the ID3v1 ones even when they are empty.
        m_tags.title = v2.title;
        m_tags.artist = v2.artist;
        m_tags.comment = v2.comment;
        m_tags.composer = v2.composer;
        m_tags.album = v2.album;
        m_tags.track = v2.track;
        m_tags.year = v2.year;
    }
}

bool TagServices::eh_vbr(const QString &arquivo)
{
    m_soExt = extractFileExt(arquivo);
    return readIfMp3(arquivo) && m_info.frame.vbrHeaderFound();
}

} // namespace qv
