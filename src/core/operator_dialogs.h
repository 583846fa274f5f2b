#pragma once
// Everything that stops and asks the operator goes through this interface, so every
// flow runs headless in tests with scripted answers.
#include <QString>

class QDialog;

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
    virtual bool question(const QString &text) = 0;
    // Shows a window modally; returns its QDialog result code.
    virtual int runModal(QDialog &dialog) = 0;
    // The colour dialog; colours are 0x00BBGGRR. False when cancelled.
    virtual bool chooseColour(qint32 initial, qint32 *chosen) = 0;
    // File dialogs; an empty text when cancelled. `filter` is "name|*.ext".
    virtual QString openFileName(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &folder, const QString &proposedName,
                                 const QString &filter) = 0;
    // A folder picker starting at `start`; an empty text when cancelled.
    virtual QString folderName(const QString &title, const QString &start) = 0;
};

} // namespace qv
