#pragma once
// Scripted operator: records every box shown and answers questions and modal windows.
#include "core/operator_dialogs.h"

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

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

    bool chooseColour(qint32 initial, qint32 *chosen) override
    {
        colourRequests << initial;
        if (!nextColour)
            return false;
        *chosen = *nextColour;
        return true;
    }
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        fileRequests << QStringLiteral("open|%1|%2|%3").arg(title, folder, filter);
        return nextFile;
    }
    QString saveFileName(const QString &title, const QString &folder, const QString &proposedName,
                         const QString &filter) override
    {
        fileRequests << QStringLiteral("save|%1|%2|%3|%4").arg(title, folder, proposedName, filter);
        return nextFile;
    }

    QString folderName(const QString &title, const QString &start) override
    {
        fileRequests << QStringLiteral("folder|%1|%2").arg(title, start);
        return nextFile;
    }

    QStringList messages, errors, questions, modals, fileRequests;
    QList<qint32> colourRequests;
    std::optional<qint32> nextColour;
    QString nextFile;
    std::deque<bool> answers;
    std::function<int(QDialog &)> onModal;
};

} // namespace qv::test
