/*
 * Implements IOperatorDialogs without showing anything: each call appends what it was asked to
 * public lists, and each answer comes from a value the test sets beforehand. question takes its
 * answers from a queue and returns false once the queue is empty. choose takes indexes from its
 * own queue and falls back to the last button. runModal defers to onModal or rejects, chooseColour
 * succeeds only while nextColour holds a value, and every file and folder request returns
 * nextFile. The owner window of every call except message and error goes into owners, in call
 * order, so a test can check which window each prompt was tied to.
 */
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
    // whileAsking runs before an answer is taken, so it can push onto answers for this same call.
    // With no answers left, the result is false.
    bool question(const QString &text, QWidget *owner = nullptr) override
    {
        owners << owner;
        questions << text;
        if (whileAsking)
            whileAsking();
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    // choose also records its text in questions. With choices empty it returns the last index: 2
    // for three buttons, and -1 for none.
    int choose(const QString &text, const QStringList &buttons, QWidget *owner = nullptr) override
    {
        owners << owner;
        questions << text;
        choiceButtons << buttons;
        if (choices.empty())
            return int(buttons.size()) - 1;
        const int c = choices.front();
        choices.pop_front();
        return c;
    }
    // The dialog is recorded by objectName. With no onModal the result is QDialog::Rejected.
    int runModal(QDialog &dialog, QWidget *owner = nullptr) override
    {
        owners << owner;
        modals << dialog.objectName();
        return onModal ? onModal(dialog) : QDialog::Rejected;
    }

    // chosen is written only when nextColour holds a value; otherwise it is left as it was and the
    // result is false.
    bool chooseColour(qint32 initial, qint32 *chosen, QWidget *owner = nullptr) override
    {
        owners << owner;
        colourRequests << initial;
        if (!nextColour)
            return false;
        *chosen = *nextColour;
        return true;
    }
    // nextFile is returned as is and not cleared, so every open, save or folder request gets the
    // same name until the test changes it.
    QString openFileName(const QString &title, const QString &folder, const QString &filter,
                         QWidget *owner = nullptr) override
    {
        owners << owner;
        fileRequests << QStringLiteral("open|%1|%2|%3").arg(title, folder, filter);
        return nextFile;
    }
    QString saveFileName(const QString &title, const QString &folder, const QString &proposedName,
                         const QString &filter, QWidget *owner = nullptr) override
    {
        owners << owner;
        fileRequests << QStringLiteral("save|%1|%2|%3|%4").arg(title, folder, proposedName, filter);
        return nextFile;
    }

    QString folderName(const QString &title, const QString &start, QWidget *owner = nullptr) override
    {
        owners << owner;
        fileRequests << QStringLiteral("folder|%1|%2").arg(title, start);
        return nextFile;
    }

    // message() and error() fill only messages and errors; they add nothing to owners.
    QStringList messages, errors, questions, modals, fileRequests;
    QList<qint32> colourRequests;
    // The window each question, modal window, colour or file dialog was asked for, in order.
    QList<const QWidget *> owners;
    std::optional<qint32> nextColour;
    QString nextFile;
    std::deque<bool> answers;
    std::deque<int> choices; // for choose(); none left: the last button
    QList<QStringList> choiceButtons;
    std::function<int(QDialog &)> onModal;
    // What happens while a question is open: a real box runs the event loop meanwhile.
    std::function<void()> whileAsking;
};

} // namespace qv::test
