#include "qt_operator_dialogs.h"

#include <QDialog>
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

} // namespace qv
