#include "i18n/language_file.h"
#include "i18n/message_catalogue.h"
#include "i18n/named_text.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small window like the translated ones: named controls of the usual kinds.
struct Form {
    Form()
    {
        window.setObjectName("MainForm");
        button = new QPushButton("Abrir", &window);
        button->setObjectName("bt_open");
        button->setToolTip("Abrir");
        group = new QGroupBox(" ARQUIVOS ", &window);
        group->setObjectName("gb_files");
        combo = new QComboBox(&window);
        combo->setObjectName("cb_canal1");
        comboLabel = new QLabel("Canal 1:", &window);
        comboLabel->setBuddy(combo);
        edit = new QLineEdit("c:/logs", &window);
        edit->setObjectName("Ed_pastalogs");
        folder = new QLineEdit("/srv/times/", &window);
        folder->setObjectName("ed_pasta_time");
        folderLabel = new QLabel("Time folder:", &window);
        folderLabel->setBuddy(folder);
        memo = new QLineEdit("notes", &window);
        memo->setObjectName("Memo1");
    }
    QWidget window;
    QPushButton *button;
    QGroupBox *group;
    QComboBox *combo;
    QLabel *comboLabel;
    QLineEdit *edit;
    QLineEdit *folder;
    QLabel *folderLabel;
    QLineEdit *memo;
};

int apply(QWidget &w, const QString &text)
{
    return qv::applyLanguage(&w, qv::parseLanguageText(text));
}

TEST(LanguageFile, SetsCaptionsHintsAndTextsOfNamedControls)
{
    Form f;
    const int applied = apply(f.window, "; comment\n"
                                        "[Other]\nMainForm.bt_open.Caption=ignored\n"
                                        "[translations]\r\n"
                                        "MainForm.BT_OPEN.caption=Open~~page\r\n"
                                        "MainForm.bt_open.HINT=Open a page\n"
                                        "MainForm.bt_open.Caption=second of two equal keys\n"
                                        "MainForm.gb_files.Caption= FILES \n"
                                        "MainForm.cb_canal1.Caption=Channel 1:\n"
                                        "MainForm.Ed_pastalogs.Text=/var/log\n"
                                        "MainForm.ed_pasta_time.Caption=Pasta das horas:\n"
                                        "MainForm.no_such_control.Caption=x\n"
                                        "mainform.Memo1.Text=window names are exact\n"
                                        "MainForm.Memo1=no property\n"
                                        "MainForm.Memo1 Text no equals\n");
    EXPECT_EQ(applied, 6);
    EXPECT_EQ(f.button->text(), "Open\npage"); // "~~" is a line break
    EXPECT_EQ(f.button->toolTip(), "Open a page");
    EXPECT_EQ(f.group->title(), " FILES "); // the text stands as written, blanks included
    EXPECT_EQ(f.comboLabel->text(), "Channel 1:");
    EXPECT_EQ(f.edit->text(), "/var/log");
    // The caption of an edit names it: its label changes, the folder it holds stays.
    EXPECT_EQ(f.folderLabel->text(), "Pasta das horas:");
    EXPECT_EQ(f.folder->text(), "/srv/times/");
    EXPECT_EQ(f.memo->text(), "notes");
}

// What a screen reader says changes with the language: a control named by its caption or
// its hint follows them, any control takes a name of its own from "Name", and a text that
// belongs to no control (a column header, a message) is a named text of its window.
TEST(LanguageFile, SpokenNamesWindowTitlesAndNamedTextsFollowTheFile)
{
    Form f;
    f.window.setWindowTitle("Quelvora - registro");
    f.window.setAccessibleName("Quelvora - registro");
    f.button->setAccessibleName("Abrir");       // named by its caption (and its hint)
    f.combo->setAccessibleName("Canal 1");     // named by its label, without the colon
    f.memo->setAccessibleName("Notas");        // a name of its own
    auto *icon = new QPushButton(&f.window);   // an icon: named by its tip
    icon->setObjectName("bt_refresh");
    icon->setToolTip("atualizar");
    icon->setAccessibleName("Atualizar");
    auto *state = new QPushButton(&f.window);  // says a state, not its tip: left alone
    state->setObjectName("bt_cart1");
    state->setToolTip("Cartucho");
    state->setAccessibleName("Cart 1, empty");
    auto *filter = new QLineEdit(&f.window);   // no label: captioned by what it shows while empty
    filter->setObjectName("Filtro");
    filter->setPlaceholderText("filtro");
    filter->setAccessibleName("Filtro");
    auto *help = new QPlainTextEdit("PLAY/STOP", &f.window);
    help->setObjectName("Memo_help");
    help->setReadOnly(true);
    auto *notes = new QPlainTextEdit("operator's notes", &f.window);
    notes->setObjectName("Memo_notes");
    qv::NamedText header("hd_name", "Name", &f.window);
    QStringList heard;
    QObject::connect(&header, &qv::NamedText::textChanged, [&](const QString &t) { heard << t; });

    const int applied = apply(f.window, "[TRANSLATIONS]\n"
                                        "MainForm.MainForm.Caption=Quelvora - log\n"
                                        "MainForm.bt_open.Caption=Open\n"
                                        "MainForm.cb_canal1.Caption=Channel 1:\n"
                                        "MainForm.Memo1.Name=Notes\n"
                                        "MainForm.bt_refresh.Hint=Refresh the list\n"
                                        "MainForm.bt_cart1.Hint=Cart\n"
                                        "MainForm.Filtro.Caption=filter\n"
                                        "MainForm.Memo_help.Text=PLAY/STOP: space bar~~CHANNEL 1:\n"
                                        "MainForm.Memo_notes.Text=not the operator's to lose\n"
                                        "MainForm.hd_name.Caption=Nombre\n");
    EXPECT_EQ(applied, 9);
    EXPECT_EQ(f.window.windowTitle(), "Quelvora - log");
    EXPECT_EQ(f.window.accessibleName(), "Quelvora - log");
    EXPECT_EQ(f.button->accessibleName(), "Open");
    EXPECT_EQ(f.comboLabel->text(), "Channel 1:");
    EXPECT_EQ(f.combo->accessibleName(), "Channel 1");
    EXPECT_EQ(f.memo->accessibleName(), "Notes");
    EXPECT_EQ(f.memo->text(), "notes");
    EXPECT_EQ(icon->toolTip(), "Refresh the list");
    EXPECT_EQ(icon->accessibleName(), "Refresh the list");
    EXPECT_EQ(state->toolTip(), "Cart");
    EXPECT_EQ(state->accessibleName(), "Cart 1, empty");
    EXPECT_EQ(filter->placeholderText(), "filter");
    EXPECT_EQ(filter->text(), "");
    EXPECT_EQ(filter->accessibleName(), "filter");
    EXPECT_EQ(help->toPlainText(), "PLAY/STOP: space bar\nCHANNEL 1:");
    EXPECT_EQ(notes->toPlainText(), "operator's notes"); // what the operator types is never replaced
    EXPECT_EQ(header.text(), "Nombre");
    EXPECT_EQ(heard, QStringList{"Nombre"});
}

// A verbose file cannot widen a shown window past its screen's work area, however deep its
// controls sit in the layout: long lines are elided, the whole text leads the tooltip and is
// the spoken name. The message window's texts are read, not shown, and stay whole.
TEST(LanguageFile, AVerboseFileIsElidedToTheWorkAreaWithTheWholeTextInTheTooltip)
{
    QWidget window;
    window.setObjectName("MainForm");
    auto *row = new QHBoxLayout(&window);
    QList<QPushButton *> buttons;
    QString file = "[TRANSLATIONS]\n";
    const QString verbose = QString("Open the page of carts that was saved last ").repeated(4).trimmed();
    for (int i = 0; i < 5; ++i) {
        auto *frame = new QFrame(&window);
        auto *inner = new QVBoxLayout(frame);
        auto *button = new QPushButton(QString("Open %1").arg(i), frame);
        button->setObjectName(QString("bt_%1").arg(i));
        button->setToolTip("Opens a page");
        inner->addWidget(button);
        row->addWidget(frame);
        buttons << button;
        file += QString("MainForm.bt_%1.Caption=%2~~second line\n").arg(i).arg(verbose);
    }
    file += "fm_msg.msg12.Caption=" + verbose + "\n";
    window.show();
    QApplication::processEvents();

    ASSERT_EQ(apply(window, file), 5);
    EXPECT_LE(window.minimumSizeHint().width(), window.screen()->availableGeometry().width());
    for (QPushButton *b : buttons) {
        EXPECT_TRUE(b->text().section('\n', 0, 0).endsWith(QChar(0x2026))) << b->text().toStdString();
        EXPECT_EQ(b->text().section('\n', 1), "second line") << "each line is elided on its own";
        EXPECT_EQ(b->toolTip(), verbose + "\nsecond line\n\nOpens a page");
        EXPECT_EQ(b->accessibleName(), verbose + " second line");
    }
    qv::Tfm_msg fm_msg;
    apply(fm_msg, file);
    EXPECT_EQ(fm_msg.text("msg12"), verbose);

    // A file of ordinary texts gives the whole texts back, and the tooltip is the hint alone.
    apply(window, "[TRANSLATIONS]\nMainForm.bt_0.Caption=Open\n");
    EXPECT_EQ(buttons[0]->text(), "Open");
    EXPECT_EQ(buttons[0]->toolTip(), "Opens a page");
    EXPECT_TRUE(buttons[0]->accessibleName().isEmpty());
}

TEST(LanguageFile, TheInstalledFilesAreListedByNameOnce)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("bin") + "/";
    const QString installed = qv::installedLanguageFolder(program);
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QDir().mkpath(installed));
    auto touch = [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[TRANSLATIONS]\n");
    };
    touch(program + "espanol.lng");
    touch(program + "notes.txt");
    touch(installed + "english.lng");
    touch(installed + "espanol.lng"); // beside the program too: that one is listed
    touch(installed + "portugues.lng");
    ASSERT_TRUE(QDir().mkpath(installed + "folder.lng"));
    const QStringList expected{QDir(installed).filePath("english.lng"), QDir(program).filePath("espanol.lng"),
                               QDir(installed).filePath("portugues.lng")};
    EXPECT_EQ(qv::listLanguageFiles(program), expected);
    EXPECT_TRUE(qv::listLanguageFiles(dir.filePath("elsewhere/bin") + "/").isEmpty());
}

TEST(LanguageFile, TheCatalogueTakesItsMessagesFromTheFile)
{
    qv::Tfm_msg fm_msg;
    apply(fm_msg, "[TRANSLATIONS]\n"
                  "fm_msg.msg12.Caption=Do you want to exit?\n"
                  "fm_msg.msg101.Caption=Cart no.  \n"
                  "fm_msg.msg102.Caption= is still playing.\n");
    EXPECT_EQ(fm_msg.text("msg12"), "Do you want to exit?");
    EXPECT_EQ(fm_msg.cartStillPlaying(7), "Cart no.  7 is still playing.");
    EXPECT_EQ(fm_msg.text("msg07"), "Este cartucho está tocando. Aguarde-o parar."); // no entry: as it was
}

TEST(LanguageFile, AFileSetsTextsAndNothingElse)
{
    Form f;
    f.button->setStyleSheet("color: red;");
    const QString hostile = "[TRANSLATIONS]\n"
                            "MainForm.bt_open.objectName=renamed\n"
                            "MainForm.bt_open.styleSheet=color: blue;\n"
                            "MainForm.bt_open.visible=false\n"
                            "MainForm.bt_open.enabled=0\n"
                            "MainForm.bt_open.accessibleName=x\n"
                            "MainForm.bt_open.Font.Name=Wingdings\n"  // a nested name is no property
                            "MainForm.bt_open.Caption.Text=nested\n"
                            "MainForm.gb_files.Text=a group has no text\n"
                            "fm_log.Memo1.Text=another window's entry\n"
                            "MainForm.bt_open." + QString(5000, 'A') + "=long\n"
                            "MainForm.bt_open.Hint=" + QString(10000, 'x') + "\n";
    EXPECT_EQ(apply(f.window, hostile), 0);
    EXPECT_EQ(f.button->objectName(), "bt_open");
    EXPECT_EQ(f.button->styleSheet(), "color: red;");
    EXPECT_FALSE(f.button->isHidden());
    EXPECT_TRUE(f.button->isEnabled());
    EXPECT_EQ(f.button->text(), "Abrir");
    EXPECT_EQ(f.button->toolTip(), "Abrir"); // the over-long line is passed over
    EXPECT_EQ(f.group->title(), " ARQUIVOS ");
    EXPECT_EQ(f.memo->text(), "notes");
}

TEST(LanguageFile, SizeLinesAndEntriesAreCapped)
{
    // A million distinct entries: the first ones count, the list stops at the cap.
    QString many = "[TRANSLATIONS]\nMainForm.bt_open.Caption=first\n";
    many.reserve(40'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        many += QStringLiteral("MainForm.c%1.Caption=x\n").arg(i);
    many += "MainForm.bt_open.Hint=after the cap\n";
    const QList<qv::LanguageEntry> entries = qv::parseLanguageText(many);
    EXPECT_EQ(entries.size(), qv::kMaxLanguageEntries);
    Form f;
    EXPECT_EQ(qv::applyLanguage(&f.window, entries), 1);
    EXPECT_EQ(f.button->text(), "first");
    EXPECT_EQ(f.button->toolTip(), "Abrir");

    // A line longer than the cap gives nothing, the next line counts again.
    const QString longLine = "[TRANSLATIONS]\nMainForm.bt_open.Caption=" + QString(qv::kMaxLanguageLineChars, 'y') +
                             "\nMainForm.bt_open.Hint=ok\n";
    const QList<qv::LanguageEntry> two = qv::parseLanguageText(longLine);
    ASSERT_EQ(two.size(), 1);
    EXPECT_EQ(two[0].text, "ok");

    // A file above the size cap is not read at all; a folder or a missing file give nothing.
    QTemporaryDir dir;
    QFile big(dir.filePath("big.lng"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("[TRANSLATIONS]\nMainForm.bt_open.Caption=from a big file\n");
    big.write(QByteArray(qv::kMaxLanguageFileBytes, '\n'));
    big.close();
    QFile binary(dir.filePath("binary.lng"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.write(QByteArray("[TRANSLATIONS]\nMainForm.bt_open.Caption=x\n") + QByteArray(4, '\0'));
    binary.close();
    // Refused files say why; a missing one is silent.
    const struct {
        QString path;
        const char *why;
    } refused[] = {{big.fileName(), "larger than"}, {dir.path(), "a folder"},
                   {binary.fileName(), "not a text file"}, {dir.filePath("missing.lng"), ""}};
    for (const auto &r : refused) {
        QString why = "unset";
        EXPECT_TRUE(qv::readLanguageFile(r.path, &why).isEmpty()) << r.path.toStdString();
        if (*r.why)
            EXPECT_TRUE(why.contains(r.why)) << why.toStdString() << " for " << r.path.toStdString();
        else
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
}

TEST(LanguageFile, ReadsWindowsFilesAndFindsTheShippedOnes)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("portugues.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TRANSLATIONS]\r\nfm_msg.msg12.Caption=Deseja sair agora?\xA0\r\n"); // Windows-1252
    f.close();
    qv::Tfm_msg fm_msg;
    qv::LoadLanguage(&fm_msg, f.fileName());
    EXPECT_EQ(fm_msg.text("msg12"), QString("Deseja sair agora?") + QChar(0xA0));

    // The settings name a folder where the file is not: the program's folder has it.
    EXPECT_EQ(qv::findLanguageFile("/nowhere/portugues.lng", dir.path() + "/"), f.fileName());
    EXPECT_EQ(qv::findLanguageFile(f.fileName(), "/nowhere/"), f.fileName());
    EXPECT_EQ(qv::findLanguageFile("/nowhere/klingon.lng", dir.path() + "/"), "/nowhere/klingon.lng");
}

} // namespace
