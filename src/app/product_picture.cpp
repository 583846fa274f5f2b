/*
 * Paints the product picture at the requested size: a dark vertical gradient, the product name in
 * bold amber centred in the upper two thirds, and the version text below it.
 */
#include "product_picture.h"

#include <QLinearGradient>
#include <QPainter>

namespace qv {

QPixmap productPicture(int width, int height)
{
    QPixmap pix(width, height);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(28, 36, 52));
    g.setColorAt(1, QColor(8, 10, 16));
    p.fillRect(pix.rect(), g);
    p.setPen(QColor(255, 196, 40));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(height / 4);
    p.setFont(f);
    p.drawText(QRect(0, 0, width, height * 2 / 3), Qt::AlignCenter, QStringLiteral("Quelvora"));
    f.setBold(false);
    // At height 60, height/10 is 6, so the 9-pixel floor is used.
    f.setPixelSize(std::max(9, height / 10));
    p.setFont(f);
    p.setPen(QColor(200, 210, 225));
    p.drawText(QRect(0, height / 2, width, height / 2), Qt::AlignCenter, QString::fromLatin1(kVersionText));
    return pix;
}

} // namespace qv
