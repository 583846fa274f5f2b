#include "audio/tags/mp3_file_info.h"

#include "audio/id3v2_extent.h"
#include "audio/tags/slim_tag_stream.h"
#include "audio/tags/vbr_header.h"
#include "core/text_decode.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/commentsframe.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>

#include <memory>

namespace qv {

namespace {

// TagLib keeps a frame's encoding byte as it stands in the file, in its own enum type,
// without checking it. Only the four encodings ID3v2 defines make a frame text; a frame
// with any other byte is damaged and is left out (comparing such a value as the enum is
// undefined behaviour). The value is taken as an int straight from the call.
enum class FrameEncoding { Latin1, Unicode, Invalid };

FrameEncoding frameEncoding(int byte)
{
    if (byte == static_cast<int>(TagLib::String::Latin1))
        return FrameEncoding::Latin1;
    if (byte == static_cast<int>(TagLib::String::UTF16) || byte == static_cast<int>(TagLib::String::UTF16BE) ||
        byte == static_cast<int>(TagLib::String::UTF8))
        return FrameEncoding::Unicode;
    return FrameEncoding::Invalid;
}

// A field declared Latin-1 is, in practice, whatever 8-bit text the tagger's
// system used (often UTF-8 or Windows-1252). Latin-1 decoding keeps every
// byte, so the bytes can be recovered and read by our own rule.
QString fromTagLib(const TagLib::String &s, FrameEncoding encoding)
{
    if (encoding == FrameEncoding::Latin1) {
        const std::string bytes = s.to8Bit(false);
        return decodeText(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    const std::string utf8 = s.to8Bit(true);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString textFrame(const TagLib::ID3v2::Tag &tag, const char *id)
{
    const TagLib::ID3v2::FrameList &frames = tag.frameList(id);
    if (frames.isEmpty())
        return {};
    const auto *text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame *>(frames.front());
    if (!text)
        return {};
    const FrameEncoding encoding = frameEncoding(static_cast<int>(text->textEncoding()));
    if (encoding == FrameEncoding::Invalid)
        return {};
    QStringList values;
    const TagLib::StringList fields = text->fieldList();
    for (const TagLib::String &field : fields)
        values << fromTagLib(field, encoding);
    return values.join(QStringLiteral(" / "));
}

// Like TagLib's own choice: the comment without a description wins, else the first.
QString commentFrame(const TagLib::ID3v2::Tag &tag)
{
    const TagLib::ID3v2::FrameList &frames = tag.frameList("COMM");
    const TagLib::ID3v2::CommentsFrame *chosen = nullptr;
    for (const TagLib::ID3v2::Frame *frame : frames) {
        const auto *comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame *>(frame);
        if (!comment || frameEncoding(static_cast<int>(comment->textEncoding())) == FrameEncoding::Invalid)
            continue;
        if (!chosen)
            chosen = comment;
        if (comment->description().isEmpty()) {
            chosen = comment;
            break;
        }
    }
    return chosen ? fromTagLib(chosen->text(), frameEncoding(static_cast<int>(chosen->textEncoding()))) : QString();
}

Id3v2Fields readId3v2(TagLib::MPEG::File &file)
{
    Id3v2Fields f;
    if (!file.hasID3v2Tag())
        return f;
    const TagLib::ID3v2::Tag *tag = file.ID3v2Tag(false);
    if (!tag)
        return f;
    f.present = true;
    f.title = textFrame(*tag, "TIT2");
    f.artist = textFrame(*tag, "TPE1");
    f.album = textFrame(*tag, "TALB");
    f.composer = textFrame(*tag, "TCOM");
    f.track = textFrame(*tag, "TRCK");
    // TagLib turns a v2.3 TYER into TDRC while reading; TYER stays as a fallback.
    f.year = textFrame(*tag, "TDRC");
    if (f.year.isEmpty())
        f.year = textFrame(*tag, "TYER");
    f.comment = commentFrame(*tag);
    return f;
}

QByteArray readAt(QFile &file, qint64 offset, qint64 length)
{
    if (offset < 0 || !file.seek(offset))
        return {};
    return file.read(length);
}

} // namespace

Mp3FileInfo readMp3File(const QString &path)
{
    Mp3FileInfo info;
    const QFileInfo fi(path);
    // A FIFO or device would block or never end; only plain files are read.
    if (path.isEmpty() || !fi.isFile() || !fi.isReadable())
        return info;

    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly))
        return info;

    const QByteArray name = QFile::encodeName(fi.absoluteFilePath());
    // A large tag is read through a stream that holds only its small frames.
    std::unique_ptr<TagLib::IOStream> stream;
    SlimTagStream *slim = nullptr;
    if (const Id3v2Extent tag = leadingId3v2(name.toStdString()); tag.allBytes > kLargeId3v2Bytes && tag.allBytes < raw.size()) {
        auto s = std::make_unique<SlimTagStream>(name, slimId3v2Tag(name, tag.bytes), tag.allBytes);
        slim = s.get();
        stream = std::move(s);
    } else {
        stream = std::make_unique<TagLib::FileStream>(name.constData(), /*openReadOnly=*/true);
    }
    if (!stream->isOpen())
        return info;
    TagLib::MPEG::File file(stream.get(), TagLib::ID3v2::FrameFactory::instance(), true,
                            TagLib::AudioProperties::Average);
    if (!file.isValid())
        return info;

    const TagLib::MPEG::Properties *props = file.audioProperties();
    const long firstFrame = slim ? slim->realOffset(file.firstFrameOffset()) : file.firstFrameOffset();
    if (props && firstFrame >= 0 && props->sampleRate() > 0) {
        info.frame.valid = true;
        info.frame.bitrateKbps = props->bitrate();
        info.frame.sampleRateHz = props->sampleRate();
        info.frame.durationMs = props->lengthInMilliseconds();
        info.frame.vbrHeader = detectVbrHeader(readAt(raw, firstFrame, 64));
    }

    if (raw.size() >= 128)
        info.id3v1 = parseId3v1(readAt(raw, raw.size() - 128, 128));
    info.id3v2 = readId3v2(file);
    return info;
}

} // namespace qv
