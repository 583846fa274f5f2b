#pragma once
#include "core/operator_dialogs.h"
#include "notice_queue.h"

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

    void message(const QString &text) override;
    void error(const QString &text) override;
    void status(const QString &topic, const QString &text, bool good) override;
    bool question(const QString &text) override;
    int runModal(QDialog &dialog) override;
    bool chooseColour(qint32 initial, qint32 *chosen) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &proposedName,
                         const QString &filter) override;
    QString folderName(const QString &title, const QString &start) override;

    // The message catalogue's texts by label name ("msg_replace"); set once the catalogue
    // exists. The buttons of the boxes take theirs as they open (StandardTexts).
    void setCatalogue(std::function<QString(const QString &key)> catalogue) { catalogue_ = std::move(catalogue); }

private:
    QString replaceQuestion(const QString &path) const;
    void show(QMessageBox::Icon icon, const QString &caption, const QString &text);

    Mode mode_ = Mode::Blocking;
    NoticeQueue notices_;
    std::function<QString(const QString &key)> catalogue_;
};

} // namespace qv
