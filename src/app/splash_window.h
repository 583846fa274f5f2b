#pragma once
#include <QDialog>

namespace qv {

// Borderless 187 x 115 window with the product picture; closes itself after `ms`.
class Tfm_splash : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_splash(int ms, QWidget *parent = nullptr);
};

} // namespace qv
