/*
 * Checks that qv::StandardTexts, built over a Tfm_msg catalogue filled from language text, gives
 * Qt's own message boxes, non-native file and colour dialogs and standard edit menus the
 * catalogue's words once they are shown or popped up. Each test builds the Qt widget, shows it,
 * reads back labels, buttons, tips, headers or actions, and compares them with the fixture's
 * entries. Texts with no entry, such as the file dialog's Size column or the Cu&t action, keep
 * Qt's wording. The program's own named menus are left to translation by name, and the last test
 * checks that a catalogue deleted with its filter no longer takes part.
 */
#include "i18n/language_file.h"
#include "i18n/message_catalogue.h"
#include "i18n/standard_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Qt's own boxes, dialogs and edit menus take the catalogue's texts as they open.
class StandardTextsTest : public ::testing::Test {
protected:
    // Every key sits under fm_msg, the window the catalogue answers to, and the ampersands are
    // mnemonics kept as written, which is why the expectations below include them.
    void SetUp() override
    {
        qv::applyLanguage(&catalogue, qv::parseLanguageText(QString::fromUtf8(
                                          "[TRANSLATIONS]\n"
                                          "fm_msg.msg_yes.Caption=&Sí\n"
                                          "fm_msg.msg_no.Caption=&No\n"
                                          "fm_msg.msg_ok.Caption=Aceptar\n"
                                          "fm_msg.msg_cancel.Caption=Cancelar\n"
                                          "fm_msg.msg_save.Caption=&Guardar\n"
                                          "fm_msg.msg_open.Caption=&Abrir\n"
                                          "fm_msg.msg_lookin.Caption=Buscar en:\n"
                                          "fm_msg.msg_filename.Caption=&Nombre de archivo:\n"
                                          "fm_msg.msg_filetype.Caption=Archivos de tipo:\n"
                                          "fm_msg.msg_parent.Caption=Carpeta superior\n"
                                          "fm_msg.msg_col_name.Caption=Nombre\n"
                                          "fm_msg.msg_col_date.Caption=Fecha de modificación\n"
                                          "fm_msg.msg_rename.Caption=Cambiar &nombre\n"
                                          "fm_msg.msg_copy.Caption=&Copiar\n"
                                          "fm_msg.msg_paste.Caption=&Pegar\n"
                                          "fm_msg.msg_selectall.Caption=Seleccionar todo\n"
                                          "fm_msg.msg_red.Caption=&Rojo:\n"
                                          "fm_msg.msg_basic_colours.Caption=Colores &básicos\n")));
    }

    // Members are built in declaration order, so the catalogue has to be declared before texts,
    // which is built from it.
    qv::Tfm_msg catalogue;
    qv::StandardTexts texts{catalogue};
};

// Sorted so the check does not depend on where the box places each button; Yes|No gives {"&No",
// "&Sí"} because 'N' sorts before 'S'.
QStringList buttonTexts(const QMessageBox &box)
{
    QStringList out;
    for (const QAbstractButton *b : box.buttons())
        out << b->text();
    out.sort();
    return out;
}

// Separators have no text worth comparing; a Qt edit action reads like "&Copiar\tCtrl+C", and only
// the part before the tab is kept.
QStringList actionTexts(const QMenu &menu)
{
    QStringList out;
    for (const QAction *a : menu.actions())
        if (!a->isSeparator())
            out << a->text().section(u'\t', 0, 0);
    return out;
}

TEST_F(StandardTextsTest, AQuestionAndANoticeAnswerInTheFilesWords)
{
    QMessageBox question(QMessageBox::Question, "Quelvora", QString::fromUtf8("¿Desea salir?"),
                         QMessageBox::Yes | QMessageBox::No);
    // The words are applied as the box opens, so they are read only after show().
    question.show();
    EXPECT_EQ(buttonTexts(question), (QStringList{"&No", QString::fromUtf8("&Sí")}));
    EXPECT_EQ(question.text(), QString::fromUtf8("¿Desea salir?")); // the message itself is the caller's
    question.hide();

    QMessageBox notice(QMessageBox::NoIcon, "Quelvora", "E1555[2]- opening file: /music/a.mp3", QMessageBox::Ok);
    notice.show();
    EXPECT_EQ(buttonTexts(notice), QStringList{"Aceptar"});
    notice.hide();
}

TEST_F(StandardTextsTest, QtsFileDialogTakesItsLabelsButtonsTipsAndHeaders)
{
    QFileDialog dialog(nullptr, "Guardar en Word", QDir::tempPath(), "Documento de Word (*.docx)");
    // A native dialog has no Qt child widgets, so toParentButton, treeView and qt_rename_action
    // could not be found.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    EXPECT_EQ(dialog.labelText(QFileDialog::LookIn), "Buscar en:");
    EXPECT_EQ(dialog.labelText(QFileDialog::FileName), "&Nombre de archivo:");
    EXPECT_EQ(dialog.labelText(QFileDialog::FileType), "Archivos de tipo:");
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "&Guardar");
    EXPECT_EQ(dialog.labelText(QFileDialog::Reject), "Cancelar");
    auto *parent = dialog.findChild<QToolButton *>("toParentButton");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->toolTip(), "Carpeta superior");
    EXPECT_EQ(parent->accessibleName(), "Carpeta superior");
    auto *details = dialog.findChild<QTreeView *>("treeView");
    ASSERT_NE(details, nullptr);
    // Columns 0 and 3 have entries (Name and date modified), while column 1 has none and stays
    // Qt's "Size".
    EXPECT_EQ(details->model()->headerData(0, Qt::Horizontal).toString(), "Nombre");
    EXPECT_EQ(details->model()->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("Fecha de modificación"));
    EXPECT_EQ(details->model()->headerData(1, Qt::Horizontal).toString(), "Size"); // no entry: Qt's own
    auto *rename = dialog.findChild<QAction *>("qt_rename_action");
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->text(), "Cambiar &nombre");
    dialog.hide();

    // An open dialog says Open in the file's words.
    QFileDialog open(nullptr, "Cargar", QDir::tempPath());
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.show();
    EXPECT_EQ(open.labelText(QFileDialog::Accept), "&Abrir");
    open.hide();
}

TEST_F(StandardTextsTest, TheEditMenusOfTextBoxesAndTheColourDialogToo)
{
    QLineEdit line;
    std::unique_ptr<QMenu> lineMenu(line.createStandardContextMenu());
    // The menu is popped up because its texts change when it opens, not when it is created.
    lineMenu->popup(QPoint(0, 0));
    const QStringList lineTexts = actionTexts(*lineMenu);
    EXPECT_TRUE(lineTexts.contains("&Copiar")) << lineTexts.join(", ").toStdString();
    EXPECT_TRUE(lineTexts.contains("&Pegar"));
    EXPECT_TRUE(lineTexts.contains("Seleccionar todo"));
    EXPECT_TRUE(lineTexts.contains("Cu&t")); // no entry: Qt's own
    // The shortcut a menu shows stays.
    for (const QAction *a : lineMenu->actions())
        if (a->text().startsWith("&Copiar")) {
            // Translating the entry must not drop the shortcut Qt writes after the tab.
            EXPECT_TRUE(a->text().contains(u'\t')) << a->text().toStdString();
        }
    lineMenu->hide();

    QPlainTextEdit memo;
    memo.setReadOnly(true);
    std::unique_ptr<QMenu> memoMenu(memo.createStandardContextMenu());
    memoMenu->popup(QPoint(0, 0));
    // A read-only plain-text edit still offers Copy, and it must take the catalogue's word as
    // well.
    EXPECT_TRUE(actionTexts(*memoMenu).contains("&Copiar")) << actionTexts(*memoMenu).join(", ").toStdString();
    memoMenu->hide();

    // The program's own menus keep their entries' texts: they are named, and translated by name.
    QMenu own;
    // The catalogue has &Copiar, yet this named action must stay "Copy" when its menu opens.
    QAction *copy = own.addAction("Copy");
    copy->setObjectName("bt_copy_item");
    own.popup(QPoint(0, 0));
    EXPECT_EQ(copy->text(), "Copy");
    own.hide();

    QColorDialog colours;
    // As with the file dialog, only the non-native colour dialog has QLabel and button children to
    // inspect.
    colours.setOption(QColorDialog::DontUseNativeDialog);
    colours.show();
    QStringList labels;
    for (const QLabel *l : colours.findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains("&Rojo:")) << labels.join(", ").toStdString();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("Colores &básicos")));
    QStringList buttons;
    for (const QAbstractButton *b : colours.findChildren<QAbstractButton *>())
        buttons << b->text();
    EXPECT_TRUE(buttons.contains("Aceptar")) << buttons.join(", ").toStdString();
    EXPECT_TRUE(buttons.contains("Cancelar"));
    colours.hide();
}

TEST_F(StandardTextsTest, AFilterWhoseCatalogueIsGoneStepsAside)
{
    // Both are made with new and only the catalogue is deleted explicitly, so the filter's
    // lifetime follows its catalogue.
    auto *gone = new qv::Tfm_msg;
    auto *filter = new qv::StandardTexts(*gone);
    Q_UNUSED(filter);
    delete gone; // takes its filter with it
    QMessageBox box(QMessageBox::Question, "Quelvora", "?", QMessageBox::Yes | QMessageBox::No);
    box.show(); // only the fixture's catalogue answers
    // Only the fixture's catalogue can supply these words, so the filter of the deleted one is
    // shown to take no part.
    EXPECT_EQ(buttonTexts(box), (QStringList{"&No", QString::fromUtf8("&Sí")}));
    box.hide();
}

} // namespace
