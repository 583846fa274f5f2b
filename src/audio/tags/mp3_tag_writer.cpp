#include "audio/tags/mp3_tag_writer.h"

#include "core/file_read.h"
#include "core/text_decode.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>

#include <mutex>

namespace qv {

namespace {

// Large enough for hours of high-rate MP3; the whole file is held in memory while tagged.
constexpr qint64 kMaxMp3Bytes = qint64(1) << 30;

TagLib::String toTagLib(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    return TagLib::String(std::string(utf8.constData(), static_cast<size_t>(utf8.size())), TagLib::String::UTF8);
}

// ID3v1 holds 8-bit text; the taggers our studios used wrote their Windows code page.
class Windows1252Render : public TagLib::ID3v1::StringHandler {
public:
    TagLib::ByteVector render(const TagLib::String &s) const override
    {
        const QString text = QString::fromUtf8(s.toCString(true));
        const QByteArray bytes = encodeWindows1252(text);
        return TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
    }
};

void useWindows1252ForId3v1()
{
    static std::once_flag once;
    static const Windows1252Render handler;
    std::call_once(once, [] { TagLib::ID3v1::Tag::setStringHandler(&handler); });
}

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

// Plain ASCII stays readable by the oldest players; anything else must not be read back
// through a guess at the code page.
TagLib::String::Type encodingFor(const QString &s)
{
    return isAscii(s) ? TagLib::String::Latin1 : TagLib::String::UTF16;
}

void setTextFrame(TagLib::ID3v2::Tag &tag, const char *id, const QString &value)
{
    tag.removeFrames(id);
    if (value.isEmpty())
        return;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id, 4), encodingFor(value));
    frame->setText(toTagLib(value));
    tag.addFrame(frame);
}

void setComment(TagLib::ID3v2::Tag &tag, const QString &value)
{
    // Only the comment without a description is the operator's; others (iTunes data) stay.
    const TagLib::ID3v2::FrameList comments = tag.frameList("COMM");
    for (TagLib::ID3v2::Frame *f : comments) {
        const auto *c = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(f);
        if (c && c->description().isEmpty())
            tag.removeFrame(f);
    }
    if (value.isEmpty())
        return;
    auto *frame = new TagLib::ID3v2::CommentsFrame(encodingFor(value));
    frame->setLanguage("eng");
    frame->setText(toTagLib(value));
    tag.addFrame(frame);
}

QString failed(const QString &path, const QString &why)
{
    return QStringLiteral("The tags of %1 could not be written: %2. The file is unchanged.").arg(path, why);
}

} // namespace

ReplaceResult writeMp3Tags(const QString &path, const Mp3TagWrite &tags, const FileCalls &calls)
{
    FileReadResult read = readRegularFile(path, kMaxMp3Bytes);
    switch (read.status) {
    case FileReadResult::Ok: break;
    case FileReadResult::Missing: return {false, failed(path, QStringLiteral("the file does not exist"))};
    case FileReadResult::NotRegular: return {false, failed(path, QStringLiteral("it is not a regular file"))};
    case FileReadResult::TooLarge: return {false, failed(path, QStringLiteral("the file is too large"))};
    case FileReadResult::Failed: return {false, failed(path, read.error)};
    }

    useWindows1252ForId3v1();
    TagLib::ByteVectorStream stream(
        TagLib::ByteVector(read.bytes.constData(), static_cast<unsigned int>(read.bytes.size())));
    read.bytes = {}; // the stream holds its own copy
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid() || file.firstFrameOffset() < 0)
        return {false, failed(path, QStringLiteral("it holds no MPEG audio"))};

    TagLib::ID3v1::Tag *v1 = file.ID3v1Tag(true);
    v1->setTitle(toTagLib(tags.title));
    v1->setArtist(toTagLib(tags.artist));
    v1->setAlbum(toTagLib(tags.album));
    bool yearIsNumber = false;
    const uint year = tags.year.toUInt(&yearIsNumber);
    v1->setYear(yearIsNumber && year <= 9999 ? year : 0);
    v1->setComment(toTagLib(tags.comment));
    v1->setTrack(tags.track > 0 && tags.track < 256 ? static_cast<unsigned>(tags.track) : 0);

    TagLib::ID3v2::Tag *v2 = file.ID3v2Tag(true);
    setTextFrame(*v2, "TIT2", tags.title);
    setTextFrame(*v2, "TPE1", tags.artist);
    setTextFrame(*v2, "TALB", tags.album);
    // Saved as version 2.3, where the year is TYER. TagLib would turn a TDRC into it on
    // the way out, but drops one shorter than four characters, so TYER is set as typed.
    setTextFrame(*v2, "TDRC", {});
    setTextFrame(*v2, "TYER", tags.year);
    setTextFrame(*v2, "TRCK", tags.track > 0 ? QString::number(tags.track) : QString());
    setTextFrame(*v2, "TCOM", tags.composer);
    setComment(*v2, tags.comment);

    if (!file.save(TagLib::MPEG::File::ID3v1 | TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                   TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate))
        return {false, failed(path, QStringLiteral("the tags could not be assembled"))};

    const TagLib::ByteVector *tagged = stream.data();
    const QByteArray bytes = QByteArray::fromRawData(tagged->data(), static_cast<qsizetype>(tagged->size()));
    return replaceFile(path, bytes, calls);
}

} // namespace qv
