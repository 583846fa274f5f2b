/*
 * Gives Qt's own message boxes, file and colour dialogs and menus the catalogue's wording each
 * time one is shown. StandardTexts sits as an application-wide event filter; on a Show event it
 * picks the dress overload for the widget's type, and that overload reads the catalogue's labels
 * at that moment. Qt's texts are matched either by their English wording, reduced by bare() and
 * looked up in kStockTexts, or by the object names of actions and tool buttons. An empty catalogue
 * text always leaves Qt's text in place, and every dress compares before setting, so showing the
 * same dialog or menu again changes nothing further.
 */
#include "standard_texts.h"

#include "message_catalogue.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace qv {

namespace {

// Qt's own English texts (without "&" and shortcut) and the catalogue label that replaces
// each. No Qt translation is loaded, so these are the texts Qt's widgets carry.
const std::pair<const char *, const char *> kStockTexts[] = {
    {"OK", "msg_ok"},           {"Cancel", "msg_cancel"},
    {"Yes", "msg_yes"},         {"No", "msg_no"},
    {"Save", "msg_save"},       {"Discard", "msg_discard"},
    {"Open", "msg_open"},       {"Close", "msg_close"},
    {"Choose", "msg_choose"},
    {"Undo", "msg_undo"},       {"Redo", "msg_redo"},
    {"Cut", "msg_cut"},         {"Copy", "msg_copy"},
    {"Paste", "msg_paste"},     {"Delete", "msg_delete"},
    {"Select All", "msg_selectall"},
    {"Step up", "msg_step_up"}, {"Step down", "msg_step_down"},
    {"Rename", "msg_rename"},   {"Show hidden files", "msg_hidden"},
    {"New Folder", "msg_newfolder"},
    {"Basic colors", "msg_basic_colours"},
    {"Custom colors", "msg_custom_colours"},
    {"Pick Screen Color", "msg_pick_colour"},
    {"Add to Custom Colors", "msg_add_colour"},
    {"Hue:", "msg_hue"},        {"Sat:", "msg_sat"},
    {"Val:", "msg_val"},        {"Red:", "msg_red"},
    {"Green:", "msg_green"},    {"Blue:", "msg_blue"},
    {"Alpha channel:", "msg_alpha"},
    {"HTML:", "msg_html"},
};

// The same names are given to the actions of the edit menus of text boxes.
const std::pair<const char *, const char *> kStockActions[] = {
    {"edit-undo", "msg_undo"},   {"edit-redo", "msg_redo"},     {"edit-cut", "msg_cut"},
    {"edit-copy", "msg_copy"},   {"edit-paste", "msg_paste"},   {"edit-delete", "msg_delete"},
    {"select-all", "msg_selectall"},
    {"qt_rename_action", "msg_rename"}, {"qt_delete_action", "msg_delete"},
    {"qt_show_hidden_action", "msg_hidden"}, {"qt_new_folder_action", "msg_newfolder"},
};

// Cuts at the first tab (a menu's shortcut), drops every "&" and trims; "&Copy\tCtrl+C" becomes
// "Copy".
QString bare(const QString &text)
{
    return QString(text.section(u'\t', 0, 0)).remove(u'&').trimmed();
}

// The catalogue's text for one of Qt's own texts; empty when it has none.
QString stockText(const QString &qtText, const Tfm_msg &catalogue)
{
    // The match is exact and case-sensitive against kStockTexts, so "New folder" would not find
    // the "New Folder" entry.
    const QString key = bare(qtText);
    for (const auto &[stock, label] : kStockTexts)
        if (key == QLatin1String(stock))
            return catalogue.text(QString::fromLatin1(label));
    return {};
}

// Keeps what follows a tab (the shortcut a menu shows).
QString withShortcut(const QString &old, const QString &text)
{
    // For an old text "&Copy\tCtrl+C" and a new text X, the result is X followed by "\tCtrl+C"; an
    // old text without a tab gives X alone.
    const qsizetype tab = old.indexOf(u'\t');
    return tab < 0 ? text : text + old.mid(tab);
}

void retitle(QAction *action, const QString &text)
{
    // An empty text means the catalogue has no such label, and the action keeps what it had.
    if (!text.isEmpty())
        action->setText(withShortcut(action->text(), text));
}

void retitleButtons(QWidget &root, const Tfm_msg &catalogue)
{
    for (QAbstractButton *b : root.findChildren<QAbstractButton *>()) {
        // Buttons whose English text is not in the table, or whose catalogue label is empty, keep
        // their text.
        const QString text = stockText(b->text(), catalogue);
        if (!text.isEmpty() && text != b->text())
            b->setText(text);
    }
}

// The detail view's column headers of the file dialog.
class FileHeaderTexts : public QIdentityProxyModel {
public:
    // The catalogue is watched through a QPointer, so headers fall back to the file model's own
    // once it is gone.
    FileHeaderTexts(const Tfm_msg &catalogue, QObject *parent) : QIdentityProxyModel(parent), catalogue_(&catalogue) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Horizontal sections 0 to 3 map in this order to name, size, type and date; other
        // sections, vertical headers and other roles come from the source model.
        static const char *const keys[] = {"msg_col_name", "msg_col_size", "msg_col_type", "msg_col_date"};
        if (catalogue_ && orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4) {
            const QString text = catalogue_->text(QString::fromLatin1(keys[section]));
            if (!text.isEmpty())
                return text;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    QPointer<const Tfm_msg> catalogue_;
};

} // namespace

// Parented to the catalogue, so it is deleted with it and the destructor removes the filter; from
// here on every event in the application passes through eventFilter.
StandardTexts::StandardTexts(Tfm_msg &catalogue) : QObject(&catalogue), catalogue_(&catalogue)
{
    qApp->installEventFilter(this);
}

StandardTexts::~StandardTexts()
{
    qApp->removeEventFilter(this);
}

void StandardTexts::dress(QMessageBox &box, const Tfm_msg &catalogue)
{
    // Only the box's own buttons are visited, matched by their English text, so a button the
    // program named itself is left as it is.
    for (QAbstractButton *b : box.buttons()) {
        const QString text = stockText(b->text(), catalogue);
        if (!text.isEmpty() && text != b->text())
            b->setText(text);
    }
}

void StandardTexts::dress(QFileDialog &dialog, const Tfm_msg &catalogue)
{
    // Writes a dialog label only when the catalogue has a text that differs from the current one.
    auto set = [&](QFileDialog::DialogLabel label, const char *key) {
        const QString text = catalogue.text(QString::fromLatin1(key));
        if (!text.isEmpty() && dialog.labelText(label) != text)
            dialog.setLabelText(label, text);
    };
    // Only Qt's own dialog has these; the desktop's dialog speaks the desktop's language.
    if (!dialog.testOption(QFileDialog::DontUseNativeDialog))
        return;
    set(QFileDialog::LookIn, "msg_lookin");
    set(QFileDialog::FileName, dialog.fileMode() == QFileDialog::Directory ? "msg_foldername" : "msg_filename");
    set(QFileDialog::FileType, "msg_filetype");
    set(QFileDialog::Accept, dialog.fileMode() == QFileDialog::Directory          ? "msg_choose"
                             : dialog.acceptMode() == QFileDialog::AcceptSave ? "msg_save"
                                                                              : "msg_open");
    set(QFileDialog::Reject, "msg_cancel");
    // Qt's file dialog names these tool buttons; each gets the catalogue text as tooltip and
    // spoken name, with "&" removed since neither shows an Alt key, and a button not found is
    // skipped.
    const std::pair<const char *, const char *> hints[] = {
        {"backButton", "msg_back"},           {"forwardButton", "msg_forward"},
        {"toParentButton", "msg_parent"},     {"newFolderButton", "msg_newfolder"},
        {"listModeButton", "msg_listview"},   {"detailModeButton", "msg_detailview"},
    };
    for (const auto &[name, key] : hints) {
        auto *b = dialog.findChild<QToolButton *>(QString::fromLatin1(name));
        const QString text = bare(catalogue.text(QString::fromLatin1(key)));
        if (b && !text.isEmpty()) {
            b->setToolTip(text);
            b->setAccessibleName(text);
        }
    }
    // The dialog's context-menu actions are matched by object name, and retitle keeps any shortcut
    // after a tab.
    for (QAction *a : dialog.findChildren<QAction *>())
        for (const auto &[name, key] : kStockActions)
            if (a->objectName() == QLatin1String(name))
                retitle(a, catalogue.text(QString::fromLatin1(key)));
    // The header proxy goes in only when the dialog has no proxy model yet, so a caller's own
    // proxy is never replaced and a second showing adds no second one; the dialog owns it.
    if (!dialog.proxyModel())
        dialog.setProxyModel(new FileHeaderTexts(catalogue, &dialog));
}

void StandardTexts::dress(QColorDialog &dialog, const Tfm_msg &catalogue)
{
    // Colour dialog labels are matched by their English text ("&Red:" reduces to "Red:" and finds
    // msg_red); its buttons follow.
    for (QLabel *l : dialog.findChildren<QLabel *>()) {
        const QString text = stockText(l->text(), catalogue);
        if (!text.isEmpty() && text != l->text())
            l->setText(text);
    }
    retitleButtons(dialog, catalogue);
}

void StandardTexts::dress(QMenu &menu, const Tfm_msg &catalogue)
{
    // Separators and submenu entries are skipped; a submenu is a QMenu of its own and is dressed
    // on its own Show event.
    for (QAction *a : menu.actions()) {
        if (a->isSeparator() || a->menu())
            continue;
        QString text;
        // The object name is tried first, and when two entries match, the later one's text wins.
        for (const auto &[name, key] : kStockActions)
            if (a->objectName() == QLatin1String(name))
                text = catalogue.text(QString::fromLatin1(key));
        // A text box's edit menu names only some of its actions.
        if (text.isEmpty() && a->objectName().isEmpty())
            text = stockText(a->text(), catalogue);
        // Comparing bare forms means a text differing only in "&" or in its shortcut is not
        // rewritten.
        if (!text.isEmpty() && bare(text) != bare(a->text()))
            retitle(a, text);
    }
}

bool StandardTexts::eventFilter(QObject *watched, QEvent *event)
{
    // Only Show events of widgets count, and only while the catalogue still exists.
    if (event->type() != QEvent::Show || !catalogue_ || !watched->isWidgetType())
        return false;
    // The four types do not inherit from one another, so the order of these tests does not decide
    // which dress runs.
    if (auto *box = qobject_cast<QMessageBox *>(watched))
        dress(*box, *catalogue_);
    else if (auto *files = qobject_cast<QFileDialog *>(watched))
        dress(*files, *catalogue_);
    else if (auto *colours = qobject_cast<QColorDialog *>(watched))
        dress(*colours, *catalogue_);
    else if (auto *menu = qobject_cast<QMenu *>(watched))
        dress(*menu, *catalogue_);
    // The event is never consumed: the widget still receives its Show event after being dressed.
    return false;
}

} // namespace qv
