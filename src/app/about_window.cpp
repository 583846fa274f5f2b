/*
 * Builds the about dialog as one vertical column: the product picture, the version label, a
 * clickable link, a read-only box with the key help and an OK button that accepts the dialog. The
 * help text comes from the static helpLines(), so it can be read without building the window.
 */
#include "about_window.h"

#include "product_picture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// Built once, on the first call, as a function-local static and returned by reference; the empty
// entries become blank lines between the groups when joined.
const QStringList &Tfm_sobre::helpLines()
{
    static const QStringList lines = {
        QStringLiteral("PLAY/STOP: space bar, left click, F1...F12, 0...9 or keys A...P"),
        QString(),
        QStringLiteral("CHANNEL 1:"),
        QStringLiteral("  PAUSE: key  Z"),
        QStringLiteral("  FADE   : key  X "),
        QStringLiteral("  STOP   : key  S "),
        QString(),
        QStringLiteral("CHANNEL 2:"),
        QStringLiteral("  PAUSE: key  <"),
        QStringLiteral("  FADE   : key  >"),
        QStringLiteral("  STOP   : key  :  "),
        QString(),
        QStringLiteral("TALK: key T"),
        QString(),
        QStringLiteral("COPY FILES: key ENTER"),
        QStringLiteral("RENAME/DELETE FILE: right click over file name;"),
    };
    return lines;
}

Tfm_sobre::Tfm_sobre(QWidget *parent) : QDialog(parent)
{
    // Each widget gets a fixed object name, by which findChild or a style sheet can address it.
    setObjectName(QStringLiteral("fm_sobre"));
    setWindowTitle(QStringLiteral("Quelvora"));
    auto *layout = new QVBoxLayout(this);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("img_produto"));
    picture->setPixmap(productPicture(374, 120));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);

    auto *version = new QLabel(QStringLiteral("Version : ") + QString::fromLatin1(kVersionText), this);
    version->setObjectName(QStringLiteral("lbl_versao"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);

    auto *link = new QLabel(QStringLiteral("<a href=\"https://www.pelvanta.com/\">www.pelvanta.com</a>"), this);
    link->setObjectName(QStringLiteral("lbl_link"));
    link->setAlignment(Qt::AlignCenter);
    // Rich text with browser interaction and external links on makes the anchor clickable and
    // opens its target in the desktop's browser instead of only emitting linkActivated.
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    link->setOpenExternalLinks(true);
    layout->addWidget(link);

    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    // Joining with newlines puts each entry on its own line.
    memo->setPlainText(helpLines().join(u'\n'));
    // The minimum height keeps the help box tall enough to read in the column.
    memo->setMinimumHeight(220);
    layout->addWidget(memo);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bt_ok"));
    // As the default button, OK is pressed by Enter, which accepts and closes the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

} // namespace qv
