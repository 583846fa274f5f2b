#include "config_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

TFM_config::TFM_config(QString settingsFile, QWidget *parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile))
{
    setObjectName(QStringLiteral("FM_config"));
    setWindowTitle(QStringLiteral("Quelvora - configurations"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *info = new QLabel(QStringLiteral("Settings file: %1").arg(settingsFile_), this);
    info->setObjectName(QStringLiteral("lbl_settings_file"));
    layout->addWidget(info);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bt_ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bt_cancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &TFM_config::bt_okClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFM_config::bt_okClick()
{
    IniFile(settingsFile_).writeString(QStringLiteral("Config"), QStringLiteral("pri_vez"), QStringLiteral("0"));
    accept();
}

} // namespace qv
