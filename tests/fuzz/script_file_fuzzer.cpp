// libFuzzer harness for script files: any bytes are parsed; a table that was read is
// written and read again and must come back cell for cell, width for width.
#include "carts/page_table.h"
#include "carts/script_file.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    qv::PageTable first;
    if (!qv::parseScript(bytes, first, QStringLiteral("fuzz.rot")).ok)
        return 0;
    if (first.colCount() > qv::PageTable::kMaxCols || first.rowCount() > qv::PageTable::kMaxRows)
        std::abort();
    const QByteArray written = qv::renderScript(first);
    qv::PageTable second;
    if (!qv::parseScript(written, second, QStringLiteral("fuzz.rot")).ok) {
        std::fprintf(stderr, "a written table could not be read back\n");
        std::abort();
    }
    if (!(second == first)) {
        for (int r = 0; r < first.rowCount(); ++r)
            for (int c = 0; c < first.colCount(); ++c)
                if (first.cell(c, r) != second.cell(c, r))
                    std::fprintf(stderr, "cell %d,%d: [%s] came back as [%s]\n", c, r,
                                 first.cell(c, r).toUtf8().toHex(' ').constData(),
                                 second.cell(c, r).toUtf8().toHex(' ').constData());
        std::abort();
    }
    return 0;
}
