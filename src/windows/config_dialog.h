#pragma once
// The configuration dialog. For now it carries only the first-run confirmation:
// OK records that the program has been configured once.
#include "core/ini_file.h"

#include <QDialog>

class QPushButton;

namespace qv {

class TFM_config : public QDialog {
    Q_OBJECT
public:
    TFM_config(QString settingsFile, QWidget *parent = nullptr);

    // The OK button's handler: writes the settings and closes with Accepted.
    void bt_okClick();

private:
    QString settingsFile_;
};

} // namespace qv
