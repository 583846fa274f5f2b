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
};

} // namespace qv
