#pragma once
#include <QDialog>

namespace qv {

// The about window: version, a link to the maker and the key help.
class Tfm_sobre : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_sobre(QWidget *parent = nullptr);

    static const QStringList &helpLines();
};

} // namespace qv
