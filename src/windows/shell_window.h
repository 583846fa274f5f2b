#pragma once
// A window that exists for the whole run and is shown and hidden. Windows whose
// content is still to come derive from it so they already carry their name and caption.
#include <QWidget>

namespace qv {

class ShellWindow : public QWidget {
    Q_OBJECT
public:
    ShellWindow(const QString &objectName, const QString &caption, QWidget *parent = nullptr)
        : QWidget(parent, Qt::Window)
    {
        setObjectName(objectName);
        setWindowTitle(caption);
    }
};

// The "Expand form" panel.
class TForm_ajuste : public ShellWindow {
    Q_OBJECT
public:
    explicit TForm_ajuste(QWidget *parent = nullptr)
        : ShellWindow(QStringLiteral("Form_ajuste"), QStringLiteral("Expand form"), parent)
    {
    }
};

} // namespace qv
