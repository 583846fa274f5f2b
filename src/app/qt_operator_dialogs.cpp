#include "qt_operator_dialogs.h"

#include <QDialog>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace qv {

void QtOperatorDialogs::message(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quelvora"), text, QMessageBox::Ok);
    box.exec();
}

void QtOperatorDialogs::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok);
    box.exec();
}

bool QtOperatorDialogs::question(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quelvora"), text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int QtOperatorDialogs::runModal(QDialog &dialog)
{
    return dialog.exec();
}

namespace {

// "rot|*.rot" -> "rot (*.rot)"
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    return out.join(QStringLiteral(";;"));
}

} // namespace

bool QtOperatorDialogs::chooseColour(qint32 initial, qint32 *chosen)
{
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(initial < 0 ? QColor(240, 240, 240) : start);
    if (!c.isValid())
        return false;
    *chosen = c.red() | (c.green() << 8) | (c.blue() << 16);
    return true;
}

QString QtOperatorDialogs::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, title, folder, qtFilter(filter));
}

QString QtOperatorDialogs::saveFileName(const QString &title, const QString &folder, const QString &proposedName,
                                        const QString &filter)
{
    return QFileDialog::getSaveFileName(nullptr, title, QDir(folder).filePath(proposedName), qtFilter(filter));
}

} // namespace qv
