#pragma once
#include "core/operator_dialogs.h"

namespace qv {

// The operator dialogs as real message boxes.
class QtOperatorDialogs final : public IOperatorDialogs {
public:
    void message(const QString &text) override;
    void error(const QString &text) override;
    bool question(const QString &text) override;
    int runModal(QDialog &dialog) override;
    bool chooseColour(qint32 initial, qint32 *chosen) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &proposedName,
                         const QString &filter) override;
};

} // namespace qv
