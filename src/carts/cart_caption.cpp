#include "carts/cart_caption.h"

#include <QFileInfo>

namespace qv {

namespace {
QString doubleAmpersands(QString s)
{
    return s.replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

QString Monta_Caption(const QString &usartag, const QString &Title, const QString &Artist,
                      const QString &nomearquivo)
{
    QString caption;
    if (usartag != QLatin1String("1") || Title.isEmpty())
        caption = nomearquivo;
    else if (!Artist.isEmpty())
        caption = Title + QLatin1Char('-') + Artist;
    else
        caption = Title;
    return doubleAmpersands(caption);
}

bool isNok(const QString &caption, const QString &type, const QString &folder, const QString &file)
{
    if (caption.trimmed().isEmpty() || type == QLatin1String("H"))
        return false;
    // A folder (an empty file name) is not the cart's file.
    return !QFileInfo(folder + file).isFile();
}

QString nokCaption(const QString &fullPath)
{
    return QStringLiteral("<NOK> ") + doubleAmpersands(fullPath);
}

QString paintedCaption(const CartRow &row, const QString &usartag)
{
    const QString caption = Monta_Caption(usartag, row.title, row.artist, row.file);
    if (isNok(caption, row.type, row.folder, row.file))
        return nokCaption(row.fullPath());
    return caption;
}

} // namespace qv
