#include "app/tool_overflow.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace qv {

void fillWithHiddenTools(QToolBar *bar, QMenu *menu)
{
    menu->clear();
    for (QAction *a : bar->actions()) {
        auto *b = qobject_cast<QAbstractButton *>(bar->widgetForAction(a));
        if (!b || b->isVisibleTo(bar))
            continue;
        const QString text = b->text().isEmpty() ? b->accessibleName() : b->text();
        QAction *item = menu->addAction(text);
        item->setObjectName(b->objectName());
        item->setToolTip(b->toolTip());
        item->setEnabled(b->isEnabled());
        item->setCheckable(b->isCheckable());
        item->setChecked(b->isChecked());
        QObject::connect(item, &QAction::triggered, b, [b] { b->click(); });
    }
}

void offerHiddenToolsOnMore(QToolBar *bar)
{
    auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (!more)
        return;
    // Outside a main window the strip's own menu lists the hidden buttons as blank entries
    // that do nothing: the » button gets a menu of the buttons themselves.
    auto *menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("menu_hidden_tools"));
    menu->setAccessibleName(QStringLiteral("More tools"));
    QObject::connect(menu, &QMenu::aboutToShow, menu, [bar, menu] { fillWithHiddenTools(bar, menu); });
    more->setPopupMode(QToolButton::InstantPopup);
    more->setMenu(menu);
    more->setAccessibleName(QStringLiteral("More tools"));
    more->setToolTip(QStringLiteral("More tools"));
}

} // namespace qv
