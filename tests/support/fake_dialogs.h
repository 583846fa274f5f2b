#pragma once
// Scripted operator: records every box shown and answers questions and modal windows.
#include "core/operator_dialogs.h"

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

namespace qv::test {

class FakeDialogs final : public IOperatorDialogs {
public:
    void message(const QString &text) override { messages << text; }
    void error(const QString &text) override { errors << text; }
    bool question(const QString &text) override
    {
        questions << text;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    int runModal(QDialog &dialog) override
    {
        modals << dialog.objectName();
        return onModal ? onModal(dialog) : QDialog::Rejected;
    }

    QStringList messages, errors, questions, modals;
    std::deque<bool> answers;
    std::function<int(QDialog &)> onModal;
};

} // namespace qv::test
