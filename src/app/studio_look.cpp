/*
 * Switches the whole application to the Fusion style with a dark palette, then adds a stylesheet
 * that darkens two named panels and gives splitter handles their own shade.
 */
#include "studio_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace qv {

void applyStudioLook(QApplication &app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    const QColor window(34, 38, 46);
    const QColor base(22, 25, 31);
    const QColor text(230, 234, 240);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    // Alternating rows reuse the window colour, so they stand out slightly against the darker
    // base.
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(250, 250, 220));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(52, 58, 70));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(255, 196, 40));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Link, QColor(120, 180, 255));
    // All three kinds of disabled text share one mid grey, dimmer than the normal text colour.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 124, 132));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 124, 132));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 124, 132));
    app.setPalette(p);
    // The stylesheet matches widgets by object name, so it reaches only panels named exactly as
    // listed.
    app.setStyleSheet(QStringLiteral(
        "#A_Panel_Displays, #C_Panel_Rodape { background: #1b1e25; }"
        "QSplitter::handle { background: #4a5262; }"));
}

} // namespace qv
