/*
 * Implements the operator dialog interface with Qt boxes whose behaviour follows mode_. In
 * Blocking mode each message runs modally. In Notices mode messages, errors and status texts go to
 * the NoticeQueue. In Ending mode texts print to standard error, and questions, choices, modal
 * dialogs and file choosers return their cancel value without opening. parentFor picks the visible
 * owner window or the main window for each box, and catalogue_, when set, supplies the language
 * file's titles and its replace question.
 */
#include "qt_operator_dialogs.h"

#include "controls/owned_window.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace qv {

void QtOperatorDialogs::setMode(Mode mode)
{
    mode_ = mode;
    // From here on show() only prints, so the box on screen and the waiting notices are removed.
    if (mode == Mode::Ending)
        notices_.clear();
}

void QtOperatorDialogs::show(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    switch (mode_) {
    case Mode::Blocking: {
        // A local box run with exec: the caller waits until OK is pressed.
        QMessageBox box(icon, caption, text, QMessageBox::Ok, parentFor(nullptr));
        box.exec();
        break;
    }
    case Mode::Notices:
        notices_.post(icon, caption, text);
        break;
    case Mode::Ending:
        // Only the text is printed; the icon and caption are dropped.
        std::fprintf(stderr, "quelvora: %s\n", qUtf8Printable(text));
        break;
    }
}

void QtOperatorDialogs::message(const QString &text)
{
    show(QMessageBox::NoIcon, QStringLiteral("Quelvora"), text);
}

void QtOperatorDialogs::error(const QString &text)
{
    show(QMessageBox::Critical, QString(), text);
}

void QtOperatorDialogs::status(const QString &topic, const QString &text, bool good)
{
    // Outside Notices mode the topic is ignored: in Blocking mode the status waits for OK, in
    // Ending mode it prints.
    if (mode_ != Mode::Notices) {
        good ? message(text) : error(text);
        return;
    }
    notices_.post(good ? QMessageBox::Information : QMessageBox::Warning, QStringLiteral("Quelvora"), text, topic);
}

QWidget *QtOperatorDialogs::parentFor(QWidget *owner) const
{
    // The owner's top-level window is tried first, then the main window; a hidden one is skipped,
    // and with neither visible the box opens without a parent.
    for (QWidget *w : {owner ? owner->window() : nullptr, mainWindow_.data()})
        if (w && w->isVisible())
            return w;
    return nullptr;
}

bool QtOperatorDialogs::question(const QString &text, QWidget *owner)
{
    if (mode_ == Mode::Ending)
        return false;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quelvora"), text, QMessageBox::Yes | QMessageBox::No,
                    parentFor(owner));
    // No is the default, so pressing Enter alone does not agree.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int QtOperatorDialogs::choose(const QString &text, const QStringList &buttons, QWidget *owner)
{
    // The final button acts as cancel. Its index is returned in Ending mode, for Escape, and when
    // no listed button was clicked. With an empty list last is -1 and no box opens.
    const int last = int(buttons.size()) - 1;
    if (mode_ == Mode::Ending || last < 0)
        return last;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quelvora"), text, QMessageBox::NoButton, parentFor(owner));
    QList<QAbstractButton *> added;
    for (int i = 0; i <= last; ++i)
        added << box.addButton(buttons[i], i == last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    box.setEscapeButton(added.last());
    box.setDefaultButton(qobject_cast<QPushButton *>(added.last()));
    box.exec();
    const int chosen = int(added.indexOf(box.clickedButton()));
    return chosen < 0 ? last : chosen;
}

int QtOperatorDialogs::runModal(QDialog &dialog, QWidget *owner)
{
    // In Ending mode the dialog is not opened and Rejected is returned.
    if (mode_ == Mode::Ending)
        return QDialog::Rejected;
    // The program's own dialogs are made once and kept, so they have no parent widget to
    // stack above: they are told their owner each time they open.
    if (!dialog.parentWidget())
        keepAboveOwner(dialog, parentFor(owner));
    return dialog.exec();
}

namespace {

// "rot|*.rot" -> "rot (*.rot)"
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts are read in pairs of description and pattern, and pairs are joined with ";;". An odd
    // trailing part is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    return out.join(QStringLiteral(";;"));
}

} // namespace

bool QtOperatorDialogs::chooseColour(qint32 initial, qint32 *chosen, QWidget *owner)
{
    // The colour is packed with red in the low byte, then green, then blue, so 0x0000FF is pure
    // red. A negative initial starts the chooser from light grey.
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QString title = catalogue_ ? catalogue_(QStringLiteral("msg_colour")) : QString();
    const QColor c = QColorDialog::getColor(initial < 0 ? QColor(240, 240, 240) : start, parentFor(owner),
                                            title.isEmpty() ? QStringLiteral("Choose a colour") : title,
                                            QColorDialog::DontUseNativeDialog);
    if (!c.isValid())
        return false;
    *chosen = c.red() | (c.green() << 8) | (c.blue() << 16);
    return true;
}

QString QtOperatorDialogs::replaceQuestion(const QString &path) const
{
    QString text = catalogue_ ? catalogue_(QStringLiteral("msg_replace")) : QString();
    if (text.isEmpty())
        text = QStringLiteral("%1 already exists.\nDo you want to replace it?");
    // Only the file name, not its folder, fills %1.
    return text.arg(QFileInfo(path).fileName());
}

namespace {

// Qt's own dialog, whatever the desktop offers: its texts come from the language file (the
// desktop's dialog would speak the desktop's language, not the one chosen for the studio).
QString runFileDialog(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A cancelled dialog and an empty selection both give an empty string, which the callers treat
    // as cancel.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace

QString QtOperatorDialogs::openFileName(const QString &title, const QString &folder, const QString &filter,
                                        QWidget *owner)
{
    if (mode_ == Mode::Ending)
        return {};
    QFileDialog dialog(parentFor(owner), title, folder, qtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

QString QtOperatorDialogs::saveFileName(const QString &title, const QString &folder, const QString &proposedName,
                                        const QString &filter, QWidget *owner)
{
    if (mode_ == Mode::Ending)
        return {};
    // Joining the folder and proposedName preselects both in the dialog.
    QFileDialog dialog(parentFor(owner), title, QDir(folder).filePath(proposedName), qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The question about a file that is there is ours, so that it comes in the language file's words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    for (;;) {
        const QString path = runFileDialog(dialog);
        // An empty path (cancel) or a new file returns at once; an existing file needs Yes, and No
        // reopens the same dialog. The file dialog is already hidden when the question opens, so
        // parentFor falls back to the main window.
        if (path.isEmpty() || !QFileInfo::exists(path) || question(replaceQuestion(path), &dialog))
            return path;
    }
}

QString QtOperatorDialogs::folderName(const QString &title, const QString &start, QWidget *owner)
{
    if (mode_ == Mode::Ending)
        return {};
    QString caption = title;
    // With no title and no catalogue the caption stays empty.
    if (caption.isEmpty() && catalogue_)
        caption = catalogue_(QStringLiteral("msg_choose_folder"));
    QFileDialog dialog(parentFor(owner), caption, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog);
}

} // namespace qv
