// Writes a page script whose cart 1 holds FILE, for bench/output-path/gui-fire.py:
//   qv_make_page OUT.rot FILE LENGTH_MS
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "carts/cart_page.h"
#include "carts/cart_row.h"
#include "carts/script_file.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT.rot FILE LENGTH_MS\n", argv[0]);
        return 2;
    }
    // absolutePath() resolves a relative FILE against the current folder, so the script stores a
    // full folder path.
    const QFileInfo file(QString::fromLocal8Bit(argv[2]));
    const double ms = QString::fromLatin1(argv[3]).toDouble();
    qv::PageTable table(9, 26);
    // Only the length in ms follows LENGTH_MS; the length text stays "00:02" whatever is given.
    qv::writeCartRow(table, 1,
                     qv::CartRow::media(1, file.absolutePath(), file.fileName(), QStringLiteral("00:02"), ms,
                                        QStringLiteral("Tone"), QString(), qv::kDesignedCartColour));
    const qv::ScriptResult r = qv::writeScriptFile(QString::fromLocal8Bit(argv[1]), table);
    if (!r.ok)
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
    return r.ok ? 0 : 1;
}
