/*
 * Builds a hidden window holding one label per message, each named by the key that language files
 * and callers use, so the label's current text is the message itself. text() looks the label up
 * among the window's direct children by that name, so once applyLanguage has rewritten a label's
 * caption, the next read returns the new wording without any cache to refresh. applyLanguage
 * recognises this window type and leaves its labels unelided, because these texts are read out in
 * full, never laid out. cartStillPlaying builds one sentence from two labels around a number.
 */
#include "message_catalogue.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv {

Tfm_msg::Tfm_msg(QWidget *parent) : QWidget(parent)
{
    // This object name is the window part of every key aimed at these messages
    // ("fm_msg.msg12.Caption"), and applyLanguage compares it exactly, so it has to match the
    // language files.
    setObjectName(QStringLiteral("fm_msg"));
    setWindowTitle(QStringLiteral("Quelvora - messages"));
    auto *layout = new QVBoxLayout(this);
    // Each pair is a label's object name and its default text, which stays in effect until a
    // language file sets that label's Caption; a file can only retitle names listed here, since
    // unknown controls are passed over.
    const std::pair<const char *, QString> labels[] = {
        {"msg07", QStringLiteral("Este cartucho está tocando. Aguarde-o parar.")},
        {"msg08", QStringLiteral("Origem inválida")},
        {"msg101", QStringLiteral("O cartucho nº  ")},
        {"msg102", QStringLiteral(" ainda está tocando. Aguarde-o parar.")},
        {"msg11", QStringLiteral("Deseja apagar o(s) arquivo(s) selecionado(s)?")},
        {"msg12", QStringLiteral("Deseja sair?")},
        // The exit question when pages changed since they were opened or saved.
        {"msgExitChanged", QStringLiteral("Estas páginas mudaram desde que foram abertas ou salvas:")},
        {"msgExitSaveFirst", QStringLiteral("Salvar antes de sair?")},
        {"msgExitSave", QStringLiteral("Salvar")},
        {"msgExitDiscard", QStringLiteral("Descartar")},
        {"msgExitCancel", QStringLiteral("Cancelar")},
        // Saving a page or jingle set that another studio saved since it was loaded.
        {"msgChangedOnDisk", QStringLiteral("%1 foi alterado por outro estúdio desde que foi carregado: sobrescrever, recarregar ou cancelar?")},
        {"msgOverwrite", QStringLiteral("Sobrescrever")},
        {"msgReload", QStringLiteral("Recarregar")},
        // Messages of the program's own beyond those above.
        {"msg_rename_failed", QStringLiteral("Unable to rename file.")},
        {"msg_delete_failed", QStringLiteral("Unable to delete file: %1")},
        {"msg_remove_tab", QStringLiteral("Remove %1 ?")},
        {"msg_no_time_folder", QStringLiteral("Please configure folder to times")},
        // The buttons and labels of the program's message boxes and of Qt's own dialogs
        // and edit menus; "&" marks the key that presses a button with Alt.
        {"msg_ok", QStringLiteral("OK")},
        {"msg_cancel", QStringLiteral("Cancel")},
        {"msg_yes", QStringLiteral("&Yes")},
        {"msg_no", QStringLiteral("&No")},
        {"msg_save", QStringLiteral("&Save")},
        {"msg_discard", QStringLiteral("&Discard")},
        {"msg_open", QStringLiteral("&Open")},
        {"msg_choose", QStringLiteral("&Choose")},
        {"msg_close", QStringLiteral("&Close")},
        {"msg_lookin", QStringLiteral("Look in:")},
        {"msg_filename", QStringLiteral("File &name:")},
        {"msg_foldername", QStringLiteral("&Folder:")},
        {"msg_filetype", QStringLiteral("Files of type:")},
        {"msg_back", QStringLiteral("Back")},
        {"msg_forward", QStringLiteral("Forward")},
        {"msg_parent", QStringLiteral("Parent folder")},
        {"msg_newfolder", QStringLiteral("New folder")},
        {"msg_listview", QStringLiteral("List view")},
        {"msg_detailview", QStringLiteral("Detail view")},
        {"msg_col_name", QStringLiteral("Name")},
        {"msg_col_size", QStringLiteral("Size")},
        {"msg_col_type", QStringLiteral("Type")},
        {"msg_col_date", QStringLiteral("Date modified")},
        {"msg_rename", QStringLiteral("&Rename")},
        {"msg_delete", QStringLiteral("&Delete")},
        {"msg_hidden", QStringLiteral("Show &hidden files")},
        {"msg_replace", QStringLiteral("%1 already exists.\nDo you want to replace it?")},
        {"msg_choose_folder", QStringLiteral("Choose a folder")},
        {"msg_undo", QStringLiteral("&Undo")},
        {"msg_redo", QStringLiteral("&Redo")},
        {"msg_cut", QStringLiteral("Cu&t")},
        {"msg_copy", QStringLiteral("&Copy")},
        {"msg_paste", QStringLiteral("&Paste")},
        {"msg_selectall", QStringLiteral("Select All")},
        {"msg_step_up", QStringLiteral("&Step up")},
        {"msg_step_down", QStringLiteral("Step &down")},
        {"msg_colour", QStringLiteral("Choose a colour")},
        {"msg_basic_colours", QStringLiteral("&Basic colours")},
        {"msg_custom_colours", QStringLiteral("&Custom colours")},
        {"msg_pick_colour", QStringLiteral("&Pick screen colour")},
        {"msg_add_colour", QStringLiteral("&Add to custom colours")},
        {"msg_hue", QStringLiteral("Hu&e:")},
        {"msg_sat", QStringLiteral("&Sat:")},
        {"msg_val", QStringLiteral("&Val:")},
        {"msg_red", QStringLiteral("&Red:")},
        {"msg_green", QStringLiteral("&Green:")},
        {"msg_blue", QStringLiteral("Bl&ue:")},
        {"msg_alpha", QStringLiteral("A&lpha channel:")},
        {"msg_html", QStringLiteral("&HTML:")},
    };
    // The labels are made direct children of this window, which is what the direct-children-only
    // search in text() requires.
    for (const auto &[name, text] : labels) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        layout->addWidget(label);
    }
}

QString Tfm_msg::text(const QString &labelName) const
{
    // Only direct children are searched, and an unknown name gives an empty string, which the
    // standard-text code treats as "keep Qt's own text".
    const auto *label = findChild<QLabel *>(labelName, Qt::FindDirectChildrenOnly);
    return label ? label->text() : QString();
}

QString Tfm_msg::cartStillPlaying(int cartNumber) const
{
    // The blanks between the parts come from the labels themselves (msg101 ends and msg102 begins
    // with blanks), which survive because parseLanguageText keeps the text after "=" as written;
    // with the defaults, cart 3 gives msg101, then "3", then msg102.
    return text(QStringLiteral("msg101")) + QString::number(cartNumber) + text(QStringLiteral("msg102"));
}

} // namespace qv
