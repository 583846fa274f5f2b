#pragma once
// A read-only view of an MP3 whose leading ID3v2 tag is too large to read on the way to
// air: the tag is replaced by one that holds only its small frames (texts, comments),
// followed by the file's own bytes from the end of the real tag. TagLib then reads the
// titles and the audio properties without touching the large frames.
#include <taglib/tbytevector.h>
#include <taglib/tfilestream.h>
#include <taglib/tiostream.h>

#include <QByteArray>

#include <cstdint>

namespace qv {

// Frames larger than this (pictures, private data) are left out of the slim tag.
constexpr std::int64_t kKeptFrameBytes = 64 * 1024;

// The slim tag of the file's tag of `tagBytes` bytes (its extent from the 10-byte header),
// read frame by frame. Empty when the tag is of a kind whose frames cannot be walked
// without reading it all (ID3v2.2, or v2.3 unsynchronised as a whole).
QByteArray slimId3v2Tag(const QByteArray &localPath, std::int64_t tagBytes);

class SlimTagStream : public TagLib::IOStream {
public:
    SlimTagStream(const QByteArray &localPath, const QByteArray &slimTag, std::int64_t tagBytes);

    // Where a virtual offset lies in the real file.
    long realOffset(long virtualOffset) const;

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector &) override {}
    void insert(const TagLib::ByteVector &, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override;
    void seek(long offset, Position p = Beginning) override;
    long tell() const override { return pos_; }
    long length() override;
    void truncate(long) override {}

private:
    TagLib::FileStream file_;
    TagLib::ByteVector head_;
    long tailStart_;
    long pos_ = 0;
};

} // namespace qv
