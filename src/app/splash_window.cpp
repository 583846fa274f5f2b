/*
 * Builds a frameless splash dialog showing the product picture, centred on the primary screen,
 * that accepts itself once `ms` has passed.
 */
#include "splash_window.h"

#include "product_picture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace qv {

Tfm_splash::Tfm_splash(int ms, QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("fm_splash"));
    setFixedSize(187, 115);
    auto *picture = new QLabel(this);
    picture->setPixmap(productPicture(187, 115));
    picture->setGeometry(0, 0, 187, 115);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        // Subtracts half the fixed size so the dialog's centre, not its top left, lands on the
        // screen's centre.
        move(r.center() - QPoint(187 / 2, 115 / 2));
    }
    QTimer::singleShot(ms, this, &QDialog::accept);
}

} // namespace qv
