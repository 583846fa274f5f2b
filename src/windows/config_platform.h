#pragma once
// What the configuration dialog asks of the desktop, behind an interface so tests never
// open a folder picker or an editor.
#include <QString>

class QWidget;

namespace qv {

class IConfigPlatform {
public:
    virtual ~IConfigPlatform() = default;
    // A folder picker starting at `start`; an empty text when cancelled.
    virtual QString chooseFolder(const QString &start) = 0;
    // Opens a text file in the desktop's editor and returns at once; false when nothing could.
    virtual bool openForEditing(const QString &path) = 0;
};

class IOperatorDialogs;

class QtConfigPlatform final : public IConfigPlatform {
public:
    // The program's folder picker, in the language file's words, above `owner`.
    QtConfigPlatform(IOperatorDialogs &dialogs, QWidget *owner) : dialogs_(dialogs), owner_(owner) {}
    QString chooseFolder(const QString &start) override;
    // The desktop's handler for the file first; failing that, a known text editor started
    // with the path as its one argument (never through a shell, so no character in the
    // path can run anything).
    bool openForEditing(const QString &path) override;

private:
    IOperatorDialogs &dialogs_;
    QWidget *owner_;
};

} // namespace qv
