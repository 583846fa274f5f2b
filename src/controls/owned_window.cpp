#include "owned_window.h"

#include <QWidget>
#include <QWindow>

namespace qv {

void keepAboveOwner(QWidget &window, const QWidget *owner)
{
    if (!owner)
        return;
    QWindow *ownerWindow = owner->window()->windowHandle();
    if (!ownerWindow)
        return;
    window.winId(); // the native window the desktop is told about
    if (QWindow *own = window.windowHandle(); own && own != ownerWindow)
        own->setTransientParent(ownerWindow);
}

} // namespace qv
