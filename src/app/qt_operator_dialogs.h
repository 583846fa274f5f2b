#pragma once
#include "core/operator_dialogs.h"
#include "notice_queue.h"

#include <QPointer>
#include <functional>

namespace qv {

// The operator dialogs as real message boxes.
//
// Before the show starts (start-up checks) a message waits for OK: nothing plays yet and a
// failed check must be read before the program ends. While the message loop runs, messages
// and errors become notices that wait for nobody (an error during the show must never stop
// the wall or an AUTO sequence). Once the run is ending on a signal nothing opens any more:
// the text goes to the standard error stream, so a session manager's shutdown cannot hang.
class QtOperatorDialogs final : public IOperatorDialogs {
public:
    enum class Mode { Blocking, Notices, Ending };
    void setMode(Mode mode);
    Mode mode() const { return mode_; }
    NoticeQueue &notices() { return notices_; }

    // The owner of the dialogs asked for without one, once it is on screen.
    void setMainWindow(QWidget *mainWindow) { mainWindow_ = mainWindow; }

    void message(const QString &text) override;
    void error(const QString &text) override;
    void status(const QString &topic, const QString &text, bool good) override;
    bool question(const QString &text, QWidget *owner = nullptr) override;
    int choose(const QString &text, const QStringList &buttons, QWidget *owner = nullptr) override;
    int runModal(QDialog &dialog, QWidget *owner = nullptr) override;
    bool chooseColour(qint32 initial, qint32 *chosen, QWidget *owner = nullptr) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter,
                         QWidget *owner = nullptr) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &proposedName,
                         const QString &filter, QWidget *owner = nullptr) override;
    QString folderName(const QString &title, const QString &start, QWidget *owner = nullptr) override;

    // The message catalogue's texts by label name ("msg_replace"); set once the catalogue
    // exists. The buttons of the boxes take theirs as they open (StandardTexts).
    void setCatalogue(std::function<QString(const QString &key)> catalogue) { catalogue_ = std::move(catalogue); }

private:
    QString replaceQuestion(const QString &path) const;
    void show(QMessageBox::Icon icon, const QString &caption, const QString &text);
    // The window a dialog opens above: the owner asked for, else the main window; of
    // these only one on screen (the first run's configuration comes before the main window).
    QWidget *parentFor(QWidget *owner) const;

    Mode mode_ = Mode::Blocking;
    NoticeQueue notices_;
    QPointer<QWidget> mainWindow_;
    std::function<QString(const QString &key)> catalogue_;
};

} // namespace qv
