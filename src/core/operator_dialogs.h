#pragma once
// Everything that stops and asks the operator goes through this interface, so every
// flow runs headless in tests with scripted answers.
//
// A dialog opens above the window it belongs to, its `owner`: a window of its own passes
// itself, so the dialog is never hidden behind the window that asked. No owner means the
// main window, which is where the wall, the pad and the browser ask.
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace qv {

class IOperatorDialogs {
public:
    virtual ~IOperatorDialogs() = default;
    // A plain message box with an OK button. While the show runs it may return before the
    // operator has read it: callers never wait on a failure report.
    virtual void message(const QString &text) = 0;
    // An error box without caption; returns like message().
    virtual void error(const QString &text) = 0;
    // A state the operator should know of (a sound card gone, then back): one box per topic,
    // which the next text of the same topic replaces, good news without an error icon.
    // Returns like message().
    virtual void status(const QString &topic, const QString &text, bool good)
    {
        Q_UNUSED(topic);
        good ? message(text) : error(text);
    }
    // A confirmation box with Yes and No; true for Yes.
    virtual bool question(const QString &text, QWidget *owner = nullptr) = 0;
    // A question with buttons of its own, in the order given; the last one also answers Esc
    // and a closed box. Returns the index of the button chosen.
    virtual int choose(const QString &text, const QStringList &buttons, QWidget *owner = nullptr)
    {
        // Without a box of its own: the first button for Yes, the last for No.
        return question(text, owner) ? 0 : int(buttons.size()) - 1;
    }
    // Shows a window modally; returns its QDialog result code.
    virtual int runModal(QDialog &dialog, QWidget *owner = nullptr) = 0;
    // The colour dialog; colours are 0x00BBGGRR. False when cancelled.
    virtual bool chooseColour(qint32 initial, qint32 *chosen, QWidget *owner = nullptr) = 0;
    // File dialogs; an empty text when cancelled. `filter` is "name|*.ext".
    virtual QString openFileName(const QString &title, const QString &folder, const QString &filter,
                                 QWidget *owner = nullptr) = 0;
    virtual QString saveFileName(const QString &title, const QString &folder, const QString &proposedName,
                                 const QString &filter, QWidget *owner = nullptr) = 0;
    // A folder picker starting at `start`; an empty text when cancelled.
    virtual QString folderName(const QString &title, const QString &start, QWidget *owner = nullptr) = 0;
};

} // namespace qv
