/*
 * Tests for the TFM_config dialog, driven through named child widgets with FakeDialogs and
 * FakePlatform standing in for every dialog, folder chooser and editor. SetUp writes a small
 * settings file, reads it into cfg, builds the dialog over cfg, paths, dialogs and platform, and
 * swaps the output list hook for a fixed one. Tests change controls, press OK or Cancel, then
 * check both the cfg the dialog was given and the file read back through setting. Hooks on model()
 * stand in for MIDI, colour repaints, language loading and output status, and each test sets them
 * before the action that calls them.
 */
#include "windows/config_dialog.h"

#include "controls/colour_button.h"
#include "support/fake_dialogs.h"
#include "support/file_bytes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Records every start folder and edited path. It returns nextFolder, where empty acts as a
// cancelled chooser, and editorOpens as the editor's outcome.
class FakePlatform final : public qv::IConfigPlatform {
public:
    QString chooseFolder(const QString &start) override
    {
        starts << start;
        return nextFolder;
    }
    bool openForEditing(const QString &path) override
    {
        edited << path;
        return editorOpens;
    }
    QStringList starts, edited;
    QString nextFolder;
    bool editorOpens = true;
};

class ConfigDialogTest : public ::testing::Test {
protected:
    // Only the settings folder is created here. The program folder stays absent until the language
    // test makes it, which is why that menu first lists no files.
    void SetUp() override
    {
        paths.programFolder = dir.path() + "/prog/";
        paths.settingsFolder = dir.path() + "/cfg/";
        paths.dataFolder = dir.path() + "/data/";
        QDir().mkpath(paths.settingsFolder);
        qv::test::put(paths.settingsFile(),
                      "[Config]\r\npri_vez=0\r\nCanal 1=2\r\nLetras=1\r\ntime_mix=3000\r\nAgc=0\r\n"
                      "[Files]\r\nscripts=" + dir.path().toUtf8() + "/scripts/\r\n");
        // The file holds only a few keys, so every other value in cfg comes from readSettings'
        // defaults. For example, timefademic is 2000.
        cfg = qv::readSettings(qv::IniFile(paths.settingsFile()), paths, nullptr);
        w = std::make_unique<qv::TFM_config>(cfg, paths, dialogs, &platform);
        // With three outputs, "Canal 1=2" from the file selects index 2, "Built-in Audio".
        w->model().hooks.listOutputs = [] {
            return std::vector<qv::OutputEntry>{{"No sound", true}, {"Default", true}, {"Built-in Audio", true}};
        };
    }

    // A missing widget is reported by name as a failure, and nullptr is returned.
    template <class T> T *child(const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // The file is read from disk on every call. The "<missing>" default tells an absent key apart
    // from an empty value.
    QString setting(const QString &section, const QString &key) const
    {
        return qv::IniFile(paths.settingsFile()).readString(section, key, "<missing>");
    }

    QTemporaryDir dir;
    qv::AppPaths paths;
    qv::AppSettings cfg;
    qv::test::FakeDialogs dialogs;
    FakePlatform platform;
    std::unique_ptr<qv::TFM_config> w;
};

TEST_F(ConfigDialogTest, ShowsTheSettingsAndOkStoresWhatTheOperatorChanged)
{
    w->show();
    auto *canal1 = child<QComboBox>("cb_canal1");
    // The three entries are the ones from the hook in SetUp, and the stored index 2 selects
    // "Built-in Audio".
    EXPECT_EQ(canal1->count(), 3);
    EXPECT_EQ(canal1->currentText(), "Built-in Audio");
    EXPECT_EQ(child<QComboBox>("cb_cue")->currentIndex(), 1);
    EXPECT_EQ(child<QLineEdit>("ed_time_mix")->text(), "3000");
    EXPECT_TRUE(child<QCheckBox>("ck_letras")->isChecked());

    // Ticking the function keys clears the letters.
    child<QCheckBox>("ck_function")->click();
    // Ticking the function keys unticks the letters box, and OK then stores Letras as "2".
    EXPECT_FALSE(child<QCheckBox>("ck_letras")->isChecked());
    child<QComboBox>("cb_canal3")->setCurrentIndex(0);
    child<QLineEdit>("ed_fadein")->setText("250");
    child<QLineEdit>("ed_serial_port")->setText("/dev/ttyUSB0");
    // The loudness target shows the setting; the players' switch and the target are stored.
    auto *target = child<QDoubleSpinBox>("sp_target_lufs");
    // The spin box shows one decimal and the unit, but the stored value is written without
    // decimals: -16.0 becomes "-16".
    EXPECT_EQ(target->value(), -23.0);
    EXPECT_EQ(target->text(), "-23.0 LUFS");
    target->setValue(-16.0);
    child<QCheckBox>("ck_norm_players")->click();
    child<qv::ColourButton>("bt_ok")->click();

    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(setting("Config", "Letras"), "2");
    EXPECT_EQ(setting("Config", "Canal 3"), "0");
    EXPECT_EQ(setting("Config", "timefadein"), "250");
    EXPECT_EQ(setting("Config", "serial_port"), "/dev/ttyUSB0");
    EXPECT_EQ(cfg.canal3, 0);
    EXPECT_EQ(setting("Loudness", "target"), "-16");
    EXPECT_EQ(setting("Loudness", "normalise_players"), "1");
    EXPECT_TRUE(cfg.loudness.players);
    // Only the players' switch was clicked, so the jingles' switch keeps its false value.
    EXPECT_FALSE(cfg.loudness.jingles);
}

// The remote control's own dialog: what the operator types and the pad learned reach the
// settings through the configuration's OK, its every control is named, and the secrets
// are never shown.
TEST_F(ConfigDialogTest, TheRemoteDialogLearnsAPadAndOkStoresItWithTheRest)
{
    // pressPad keeps the callback the dialog hands to learnMidi, so the test can act as the pad
    // later.
    std::function<void(const QString &)> pressPad;
    QString learningOn;
    w->model().hooks.midiPorts = [] { return QStringList{"Midi Through:0", "nanoPAD2:0"}; };
    w->model().hooks.learnMidi = [&](const QString &input, std::function<void(const QString &)> learned) {
        learningOn = input;
        pressPad = std::move(learned);
        return QString();
    };
    // onModal runs in place of the remote dialog's modal loop, and the int it returns is that
    // dialog's result.
    dialogs.onModal = [&](QDialog &d) {
        EXPECT_EQ(d.objectName(), "dlg_remote");
        // Every focusable, visible control needs an accessible name. Qt's own "qt_" widgets and
        // the combo box popup container are left out.
        for (QWidget *c : d.findChildren<QWidget *>()) {
            if (c->focusPolicy() != Qt::NoFocus && !c->objectName().startsWith("qt_") && c->isVisibleTo(&d) &&
                !c->inherits("QComboBoxPrivateContainer")) {
                EXPECT_FALSE(c->accessibleName().isEmpty()) << c->metaObject()->className() << " " << c->objectName().toStdString();
            }
        }
        auto *token = d.findChild<QLineEdit *>("ed_token");
        EXPECT_EQ(token->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.findChild<QLineEdit *>("ed_ice_password")->echoMode(), QLineEdit::Password);
        d.findChild<QCheckBox *>("ck_http")->setChecked(true);
        token->setText("s3cret");
        d.findChild<QLineEdit *>("ed_np_file")->setText(dir.path() + "/now.txt");
        d.findChild<QLineEdit *>("ed_ice_host")->setText("127.0.0.1");
        d.findChild<QLineEdit *>("ed_ice_mount")->setText("/live");
        auto *input = d.findChild<QComboBox *>("cb_midi_input");
        EXPECT_EQ(input->count(), 2);
        // Ports are offered and stored as "nanoPAD2", without the ":0" from the port list, as
        // learningOn and the stored Midi input show.
        input->setCurrentText("nanoPAD2");
        auto *learn = d.findChild<QPushButton *>("bt_midi_learn");
        auto *status = d.findChild<QLabel *>("lb_midi_status");
        // With no action typed, Learn must not start learning, and must say in the status line
        // that an action comes first.
        learn->click();
        EXPECT_FALSE(pressPad) << "no action typed: nothing to learn for";
        EXPECT_TRUE(status->text().contains("action first")) << status->text().toStdString();
        d.findChild<QLineEdit *>("ed_midi_action")->setText(" cart/fire  7 ");
        learn->click();
        EXPECT_EQ(learningOn, "nanoPAD2");
        // The if avoids calling an empty std::function when learning never started. The EXPECTs
        // still report that case.
        if (pressPad)
            pressPad("note 10 36");
        // The same pad learned again takes the new action.
        d.findChild<QLineEdit *>("ed_midi_action")->setText("stopall");
        learn->click();
        if (pressPad)
            pressPad("note 10 36");
        // Learning the same pad a second time replaces its action instead of adding a row, so the
        // list holds one entry with the latest action.
        EXPECT_EQ(d.findChild<QListWidget *>("lw_midi_map")->count(), 1);
        EXPECT_TRUE(status->text().contains("note 10 36 stopall")) << status->text().toStdString();
        return int(QDialog::Accepted);
    };
    w->show();
    child<QPushButton>("bt_remote")->click();
    child<qv::ColourButton>("bt_ok")->click();
    EXPECT_EQ(setting("Remote", "http"), "1");
    EXPECT_EQ(setting("Remote", "token"), "s3cret");
    EXPECT_EQ(setting("NowPlaying", "file"), dir.path() + "/now.txt");
    EXPECT_EQ(setting("Icecast", "mount"), "/live");
    EXPECT_EQ(setting("Midi", "input"), "nanoPAD2");
    EXPECT_EQ(setting("Midi", "map1"), "note 10 36 stopall");
    // With a single mapping, map2 must not exist in the file, so no stale second entry is left
    // behind.
    EXPECT_EQ(setting("Midi", "map2"), "<missing>");
    EXPECT_TRUE(cfg.http);
}

// A first start puts every list on the default card: a cue heard on air is said beside it.
TEST_F(ConfigDialogTest, ACueOnAnOnAirCardIsSaidBesideTheCueList)
{
    // With all three on-air lists and the cue on different cards, the note stays hidden. Setting
    // cb_canal2 to index 1, the cue's card, shows it, and moving it back hides it.
    w->show();
    auto *note = child<QLabel>("lb_cue_on_air");
    for (const char *list : {"cb_canal1", "cb_canal2", "cb_canal3"})
        child<QComboBox>(list)->setCurrentIndex(2);
    child<QComboBox>("cb_cue")->setCurrentIndex(1);
    EXPECT_FALSE(note->isVisible());
    child<QComboBox>("cb_canal2")->setCurrentIndex(1);
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->accessibleName().isEmpty());
    // Shown whole: wide enough for the text in two lines at most, not cut to a word.
    QApplication::processEvents();
    // Twice the label's width must cover the text's full advance, so two lines can hold it without
    // cutting a word.
    EXPECT_GE(2 * note->width(), note->fontMetrics().horizontalAdvance(note->text()));
    child<QComboBox>("cb_canal2")->setCurrentIndex(2);
    EXPECT_FALSE(note->isVisible());
}

TEST_F(ConfigDialogTest, CancelChangesNothingButTheAgcBoxActsAtOnce)
{
    const QByteArray before = qv::test::readAll(paths.settingsFile());
    w->show();
    child<QLineEdit>("ed_time_mix")->setText("12");
    child<QCheckBox>("ck_log")->click();
    child<QComboBox>("cb_canal1")->setCurrentIndex(0);
    // The AGC box is the one control that takes effect before OK: after Cancel, cfg.agc is "1"
    // while the file stays as it was.
    child<QCheckBox>("ck_agc")->click();
    child<qv::ColourButton>("bt_cancel")->click();

    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(qv::test::readAll(paths.settingsFile()), before);
    EXPECT_EQ(cfg.time_mix, 3000);
    EXPECT_EQ(cfg.canal1, 2);
    EXPECT_EQ(cfg.rec_log, "0");
    EXPECT_EQ(cfg.agc, "1");

    // Shown again, the dialog starts from the settings, not from what was left in it.
    w->show();
    EXPECT_EQ(child<QLineEdit>("ed_time_mix")->text(), "3000");
    EXPECT_FALSE(child<QCheckBox>("ck_log")->isChecked());
    EXPECT_EQ(child<QComboBox>("cb_canal1")->currentIndex(), 2);
    EXPECT_TRUE(child<QCheckBox>("ck_agc")->isChecked());
}

TEST_F(ConfigDialogTest, ABadTimeFieldIsNamedAndTheDialogStaysOpen)
{
    const QByteArray before = qv::test::readAll(paths.settingsFile());
    // What the field holds, and the field's caption the error names.
    const std::pair<const char *, const char *> cases[] = {
        {"9x", "Tempo de fade para mic"},
        {"", "Tempo de fade para mic"},   // blank: no time, not 0 ms
        {"   ", "Tempo de fade para mic"},
    };
    // Each case reopens the dialog and clears earlier errors, so every bad value must give exactly
    // one error of its own.
    for (const auto &[text, caption] : cases) {
        dialogs.errors.clear();
        w->show();
        child<QLineEdit>("ed_timefademic")->setText(text);
        child<qv::ColourButton>("bt_ok")->click();
        ASSERT_EQ(dialogs.errors.size(), 1) << '"' << text << '"';
        // The error quotes the trimmed text, so "   " is shown as "" next to the field's caption.
        EXPECT_TRUE(dialogs.errors[0].contains(caption) && dialogs.errors[0].contains(QStringLiteral("\"%1\"").arg(QString(text).trimmed())))
            << dialogs.errors[0].toStdString();
        EXPECT_TRUE(w->isVisible()) << '"' << text << '"';
        EXPECT_EQ(qv::test::readAll(paths.settingsFile()), before) << '"' << text << '"';
        EXPECT_EQ(cfg.timefademic, 2000); // as the settings hold it
    }
}

TEST_F(ConfigDialogTest, ColoursFoldersAndLanguage)
{
    w->show();
    int repaints = 0;
    w->model().hooks.cartColourChanged = [&] { ++repaints; };
    // nextColour is the value the fake colour dialog returns. The expected stored value and
    // stylesheet show how the dialog uses it.
    dialogs.nextColour = 255;
    child<QPushButton>("bt_corfundo")->click();
    EXPECT_EQ(cfg.color_cart, 250);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(child<QFrame>("gr_font")->styleSheet().contains("#fa0000")) << child<QFrame>("gr_font")->styleSheet().toStdString();
    // Resetting it makes the colour dialog act as cancelled, so neither cfg nor the repaint count
    // may change.
    dialogs.nextColour.reset(); // the colour dialog cancelled
    child<QPushButton>("bt_corfundo")->click();
    EXPECT_EQ(cfg.color_cart, 250);
    EXPECT_EQ(repaints, 1);

    platform.nextFolder = "/srv/logs";
    // A chosen folder fills its box, while an empty answer leaves the box's text as it was.
    child<QToolButton>("bt_local_log")->click();
    EXPECT_EQ(child<QLineEdit>("Ed_pastalogs")->text(), "/srv/logs");
    platform.nextFolder.clear(); // cancelled: the box keeps its text
    child<QToolButton>("bt_local_scripts")->click();
    EXPECT_EQ(child<QLineEdit>("ed_pastascripts")->text(), dir.path() + "/scripts/");
    child<QToolButton>("bt_pasta_time")->click();
    // All three choosers open at "/", whatever their boxes hold.
    EXPECT_EQ(platform.starts, (QStringList{"/", "/", "/"}));

    // "Load" lists the installed files by name, the current one ticked; a choice applies at once.
    auto *load = child<QMenu>("Linguagem1");
    ASSERT_NE(load, nullptr);
    // Lists the menu as text: '*' marks a checked entry and '-' a disabled one.
    auto entries = [load] {
        QStringList out;
        for (const QAction *a : load->actions())
            out << a->text() + (a->isChecked() ? "*" : "") + (a->isEnabled() ? "" : "-");
        return out;
    };
    // The menu is rebuilt on aboutToShow, so it is emitted by hand after each change to the folder
    // or cfg.
    emit load->aboutToShow();
    EXPECT_EQ(entries(), QStringList{"No language file is installed-"});
    QDir().mkpath(paths.programFolder);
    // Only the .lng files become entries; readme.txt is left out.
    for (const char *name : {"english.lng", "espanol.lng", "readme.txt"})
        qv::test::put(paths.programFolder + name, "[TRANSLATIONS]\n");
    // The current language is ticked by file name, even though its path lies outside the program
    // folder.
    cfg.language = "/elsewhere/english.lng";
    emit load->aboutToShow();
    EXPECT_EQ(entries(), (QStringList{"english*", "espanol"}));
    QString loaded;
    w->model().hooks.loadLanguage = [&](const QString &p) { loaded = p; };
    // Each language action is named "lng_" plus its base name.
    child<QAction>("lng_espanol")->trigger();
    EXPECT_EQ(loaded, paths.programFolder + "espanol.lng");
    EXPECT_EQ(cfg.language, loaded);
    EXPECT_TRUE(dialogs.fileRequests.isEmpty()); // no file dialog
    EXPECT_EQ(setting("Language", "Language"), "<missing>"); // stored by OK only
    emit load->aboutToShow();
    EXPECT_EQ(entries(), (QStringList{"english", "espanol*"}));

    // Edit opens the current language file, whatever characters its path holds.
    cfg.language = dir.path() + "/it's \"odd\"; $(x).lng";
    child<QAction>("Edit1")->trigger();
    EXPECT_EQ(platform.edited, QStringList{cfg.language});
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // When the editor does not open, exactly one error names the path.
    platform.editorOpens = false;
    child<QAction>("Edit1")->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(cfg.language));
}

// The outputs' state is shown and spoken while the dialog is open; the buffer is a setting.
TEST_F(ConfigDialogTest, OutputsAreShownAndTheServerBufferIsStored)
{
    // The hook reads lines by reference, so replacing lines later changes what the next refresh
    // shows.
    QStringList lines{"Card: buffer 40 ms, at rest, 0 underruns, 0 late buffers"};
    w->model().hooks.outputStatus = [&] { return lines; };
    w->show();
    auto *outputs = child<QLabel>("lb_outputs");
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->text(), lines[0]);
    EXPECT_EQ(outputs->accessibleName(), "Outputs: " + lines[0]);
    lines = {"Card: buffer 40 ms, latency 38 ms, 2 underruns, 0 late buffers"};
    // The wait of over a second gives the dialog's refresh time to pick up the new status line.
    QTest::qWait(1200);
    EXPECT_EQ(outputs->text(), lines[0]);

    child<QSpinBox>("sp_server_buffer")->setValue(90);
    child<qv::ColourButton>("bt_ok")->click();
    EXPECT_EQ(cfg.server_buffer_ms, 90);
}

TEST_F(ConfigDialogTest, EveryControlIsNamedForScreenReadersAndTheWindowKeepsItsSize)
{
    w->show();
    // The window must keep this minimum size, so a layout change cannot squeeze it.
    EXPECT_EQ(w->minimumSize(), QSize(800, 626));
    EXPECT_EQ(w->windowTitle(), "Quelvora - configurations");
    int controls = 0;
    // Every focusable, visible control outside Qt's own "qt_" widgets counts and must carry an
    // accessible name. At least 25 must be found.
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (c->focusPolicy() == Qt::NoFocus || !c->isVisibleTo(w.get()) || c->objectName().startsWith("qt_"))
            continue;
        ++controls;
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->metaObject()->className() << " " << c->objectName().toStdString();
    }
    EXPECT_GE(controls, 25);

    // Tab goes down the left column, then the right one, and ends on OK and Cancel.
    QStringList order;
    QWidget *c = child<QComboBox>("cb_canal1");
    // Walks the focus chain from cb_canal1 until bt_cancel, capped at 500 steps. Only named,
    // tab-focusable widgets are recorded.
    for (int i = 0; i < 500 && c && !order.contains("bt_cancel"); ++i, c = c->nextInFocusChain())
        if (!c->objectName().isEmpty() && !c->objectName().startsWith("qt_") && c->focusPolicy() & Qt::TabFocus)
            order << c->objectName();
    // The two labels, lb_cue_on_air and lb_outputs, are in the order, so they take tab focus and a
    // screen reader reaches them.
    const QStringList expected = {"cb_canal1", "cb_canal2", "cb_canal3", "cb_cue", "lb_cue_on_air", "sp_server_buffer", "lb_outputs",
                                  "ed_time_mix", "ed_fadein",
                                  "ed_fadeout", "ed_timefademic", "ck_log", "Ed_pastalogs", "bt_local_log",
                                  "ed_pastascripts", "bt_local_scripts", "sp_target_lufs", "sp_max_boost",
                                  "ck_norm_players", "ck_norm_jingles", "ck_norm_cue", "ck_lufs_column", "ck_letras", "ck_function", "ck_serial",
                                  "ed_serial_port", "ck_agc", "ck_stopblank", "ck_tag", "ck_clock", "bt_corfonte",
                                  "bt_corfundo", "ed_pasta_time", "bt_pasta_time", "ck_countdown", "sp_ending_soon",
                                  "ed_stop_all_key", "bt_remote", "bt_ok", "bt_cancel"};
    EXPECT_EQ(order.join(' ').toStdString(), expected.join(' ').toStdString());
}

} // namespace
