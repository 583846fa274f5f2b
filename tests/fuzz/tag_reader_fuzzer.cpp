// libFuzzer harness for the MP3 tag and VBR readers: the input is written to an ".mp3"
// file and read the way carts and players read it. Runs under ASan and UBSan; TagLib
// itself is not instrumented, our reading of what it returns is.
#include "audio/tags/mp3_file_info.h"
#include "audio/tags/tag_services.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace {

const QString &scratchFolder()
{
    static const QString folder = QStringLiteral("/tmp/qv-tag-fuzz-%1/").arg(::getpid());
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ::mkdir(QFile::encodeName(scratchFolder()).constData(), 0700);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString name = QStringLiteral("fuzz.mp3");
    {
        QFile f(scratchFolder() + name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    qv::TagServices tags;
    tags.le_tags(scratchFolder(), name);
    tags.eh_vbr(scratchFolder() + name);
    qv::readMp3File(scratchFolder() + name);
    return 0;
}
