/*
 * Checks ConfigModel, which turns the stored settings into the configuration dialog's controls
 * and, on OK, turns the controls back into the settings file and the settings the running program
 * uses. Each test writes the settings file into a temporary folder, or leaves it out, and loads
 * AppSettings from it. It then builds a ConfigModel over that cfg and the file path, and sets
 * hooks as lambdas that record what the rest of the program would be told. controlsFromSettings
 * gives the controls to show; a test edits them and passes them to bt_okClick, then compares the
 * returned result, the file's bytes or keys, and the fixture's cfg, which the model changes in
 * place. The choose and click calls act at once without writing the file.
 */
#include "windows/config_model.h"

#include "audio/engine.h"
#include "core/clock.h"
#include "log/play_log.h"
#include "support/fake_dialogs.h"
#include "support/temp_app_paths.h"
#include "support/file_bytes.h"
#include "windows/output_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder, so settings files and created folders never carry over
// from one test to the next.
class ConfigModelTest : public ::testing::Test {
protected:
    // Replaces the settings file with exact bytes, so a test controls key spelling, section order
    // and the CRLF line ends.
    void writeSettings(const QByteArray &text) { qv::test::put(paths.settingsFile(), text); }
    QByteArray settingsBytes() const { return qv::test::readAll(paths.settingsFile()); }
    QString setting(const QString &section, const QString &key) const
    {
        // Reads one key straight from disk; the "<missing>" default tells an absent key apart from
        // one stored empty, as the first-run test does for logs and pasta_time.
        return qv::IniFile(paths.settingsFile()).readString(section, key, "<missing>");
    }
    // Rebuilds cfg from the file as a fresh start would, dropping anything the model changed only
    // in memory; with no file the defaults come back.
    void load() { cfg = qv::readSettings(qv::IniFile(paths.settingsFile()), paths, nullptr); }

    // Every key the dialog writes, as an operator's file might spell them.
    QByteArray fullFile() const
    {
        // Folders named in the file lie inside the temporary folder, so OK may create them without
        // touching anything outside it.
        const QByteArray d = dir.path().toUtf8();
        // Key case varies ("Canal 1" beside "canal 2"), timefadeout sits at 9999, the highest time
        // parseTime accepts, and the AGC target uses a decimal comma, which loads as 0.5; the
        // first test needs all of this to survive an unchanged OK byte for byte.
        return "[Config]\r\npri_vez=0\r\nCanal 1=2\r\ncanal 2=3\r\nCanal 3=1\r\nCue=0\r\nLetras=2\r\nSerial=1\r\n"
               "serial_port=/dev/ttyUSB1\r\nstopblank=1\r\nuse_tag=1\r\ntime_mix=3500\r\ntimefadein=0\r\n"
               "timefadeout=9999\r\ntimefademic=1200\r\nclock_fmt=0\r\nMix=1\r\nserver_buffer_ms=100\r\n\r\n"
               "[Files]\r\nlogs=" + d + "/logs\r\nscripts=" + d + "/scripts/\r\npasta_time=" + d +
               "/hours/\r\nrec_log=1\r\n\r\n"
               "[Color]\r\ncolor_cart=12345\r\ncolor_font=16777215\r\n\r\n"
               "[Language]\r\nLanguage=/opt/quelvora/portugues.lng\r\n\r\n"
               "[Wall]\r\ncountdown=0\r\nending_soon_s=5\r\nstop_all_key=Ctrl+Space\r\n\r\n"
               "[Remote]\r\nosc=1\r\nosc_port=9100\r\nhttp=0\r\nhttp_port=8765\r\nbind=127.0.0.1\r\ntoken=\r\n\r\n"
               "[NowPlaying]\r\nfile=/srv/now.txt\r\ntemplate={title}\r\njingles=0\r\n\r\n"
               "[Icecast]\r\nhost=\r\nport=8000\r\nmount=\r\nuser=source\r\npassword=\r\n\r\n"
               "[Midi]\r\ninput=\r\n\r\n"
               "[Loudness]\r\nnormalise_players=1\r\nnormalise_jingles=0\r\nnormalise_cue=1\r\nlist_column=0\r\n"
               "target=-16.5\r\nmax_boost=9\r\n\r\n"
               "[AGC]\r\nTarget=0,5\r\n";
    }

    // dir is declared before paths on purpose: members are initialised in declaration order, and
    // paths is built from dir.
    QTemporaryDir dir;
    qv::AppPaths paths = qv::test::tempAppPaths(dir);
    // The ConfigModel a test builds changes this cfg in place, so checks on cfg see what OK and
    // the immediate choices applied.
    qv::AppSettings cfg;
};

// An unchanged OK must leave both the file and the in-memory settings exactly as loaded.
TEST_F(ConfigModelTest, OkWithNoChangeLeavesEverySettingAsItWas)
{
    writeSettings(fullFile());
    load();
    const QByteArray before = settingsBytes();
    const qv::AppSettings cfgBefore = cfg;
    qv::ConfigModel model(cfg, paths.settingsFile());
    model.hooks.listOutputs = [] {
        // Four outputs make indexes 0 to 3 valid, so every device number in the file can be shown
        // selected.
        return std::vector<qv::OutputEntry>{{"No sound", true}, {"Default", true}, {"Studio", true}, {"USB", true}};
    };

    const qv::ConfigControls shown = model.controlsFromSettings();
    // Order is Canal 1, canal 2, Canal 3, Cue, taken straight from the file's 2, 3, 1 and 0.
    EXPECT_EQ(shown.device, (std::array<int, 4>{2, 3, 1, 0}));
    // Times are shown as text in the order time_mix, timefadein, timefadeout, timefademic.
    EXPECT_EQ(shown.times, (std::array<QString, 4>{"3500", "0", "9999", "1200"}));
    // Letras=2 selects the function box and clears the letter box.
    EXPECT_FALSE(shown.ck_letras);
    EXPECT_TRUE(shown.ck_function);
    EXPECT_TRUE(shown.ck_serial && shown.ck_stopblank && shown.ck_tag && shown.ck_log);
    EXPECT_FALSE(shown.ck_clock || shown.ck_agc);
    EXPECT_EQ(shown.serialPort, "/dev/ttyUSB1");
    EXPECT_EQ(shown.logs, dir.path() + "/logs");
    EXPECT_FALSE(shown.countdown);
    EXPECT_EQ(shown.endingSoonSeconds, 5);
    EXPECT_EQ(shown.stopAllKey, "Ctrl+Space");
    EXPECT_TRUE(shown.loudness.players && shown.loudness.cue);
    EXPECT_FALSE(shown.loudness.jingles || shown.loudness.listColumn);
    EXPECT_DOUBLE_EQ(shown.loudness.targetLufs, -16.5);
    EXPECT_DOUBLE_EQ(shown.loudness.maxBoostDb, 9.0);

    // OK returns badTime unset when every time field parsed, and an empty writeError when the file
    // could be written.
    const auto r = model.bt_okClick(shown);
    EXPECT_FALSE(r.badTime);
    EXPECT_TRUE(r.writeError.isEmpty());
    // Equal bytes mean the unchanged OK kept key case, order, line ends and the decimal comma as
    // loaded.
    EXPECT_EQ(settingsBytes(), before);
    // What the rest of the run sees is what it saw before, the gain control included.
    EXPECT_EQ(cfg.canal2, cfgBefore.canal2);
    EXPECT_EQ(cfg.cue, 0);
    EXPECT_EQ(cfg.letras, "2");
    EXPECT_EQ(cfg.time_mix, 3500);
    EXPECT_EQ(cfg.scripts, cfgBefore.scripts);
    EXPECT_EQ(cfg.logs, cfgBefore.logs);
    EXPECT_EQ(cfg.pasta_time, cfgBefore.pasta_time);
    EXPECT_EQ(cfg.language, cfgBefore.language);
    // The comma in "0,5" is read as a decimal point.
    EXPECT_FLOAT_EQ(cfg.agcValues.target, 0.5f);
    // The folders named there exist now.
    for (const char *f : {"/logs", "/scripts", "/hours"})
        EXPECT_TRUE(QDir(dir.path() + f).exists()) << f;
}

// The sound server's buffer: stored by OK, read back at the next start, a value out of its
// range in the file falls back to the default.
TEST_F(ConfigModelTest, TheServerBufferIsStoredAndReadBack)
{
    // No settings file exists here, so every control starts from its default.
    load();
    qv::ConfigModel model(cfg, paths.settingsFile());
    qv::ConfigControls shown = model.controlsFromSettings();
    EXPECT_EQ(shown.serverBufferMs, qv::kDefaultServerBufferMs);
    // 120 is written as the plain number and read back unchanged at the next load.
    shown.serverBufferMs = 120;
    model.bt_okClick(shown);
    EXPECT_EQ(setting("Config", "server_buffer_ms"), "120");
    load();
    EXPECT_EQ(cfg.server_buffer_ms, 120);

    writeSettings("[Config]\r\nserver_buffer_ms=5000\r\n");
    load();
    EXPECT_EQ(cfg.server_buffer_ms, qv::kDefaultServerBufferMs);
}

// Remote control and now playing: stored by OK and read back; the listeners are restarted only
// when something of theirs changed; a file holding a secret is the owner's alone.
TEST_F(ConfigModelTest, RemoteSettingsAreStoredAndASecretKeepsTheFileToItsOwner)
{
    load();
    qv::ConfigModel model(cfg, paths.settingsFile());
    int restarts = 0;
    model.hooks.remoteSettingsChanged = [&restarts] { ++restarts; };
    qv::ConfigControls shown = model.controlsFromSettings();
    EXPECT_EQ(shown.remote.oscPort, 9000);
    EXPECT_EQ(shown.remote.httpPort, 8765);
    EXPECT_EQ(shown.remote.bind, "127.0.0.1");
    // An OK that changes no remote field must not call remoteSettingsChanged, so the restart count
    // stays 0.
    model.bt_okClick(shown);
    EXPECT_EQ(restarts, 0);
    // With no token or password stored, OK keeps the read bit for others on the file.
    EXPECT_NE(QFile::permissions(paths.settingsFile()) & QFile::ReadOther, 0) << "no secret: left as it was";

    shown.remote.http = true;
    shown.remote.httpPort = 8800;
    // Blanks for the address are trimmed to empty, which reads back as the loopback address.
    shown.remote.bind = "  ";
    // The token keeps its inner space, while the now-playing file below loses its outer blanks.
    shown.remote.token = "tok en";
    shown.remote.nowPlayingFile = " /srv/now.txt ";
    shown.remote.nowPlayingTemplate = "{caption} ({duration})";
    shown.remote.nowPlayingJingles = true;
    shown.remote.icecastHost = "stream.example";
    shown.remote.icecastPort = 8443;
    shown.remote.icecastMount = "/live";
    // A password holding =, ; and # must come back whole from the ini file.
    shown.remote.icecastPassword = "p=w;#";
    model.bt_okClick(shown);
    // Several remote fields changed in one OK still give a single restart.
    EXPECT_EQ(restarts, 1);
    // With a token and a password now stored, group and others lose read access to the file.
    EXPECT_EQ(QFile::permissions(paths.settingsFile()) & (QFile::ReadGroup | QFile::ReadOther), 0);
    load();
    EXPECT_TRUE(cfg.http);
    EXPECT_EQ(cfg.httpPort, 8800);
    EXPECT_EQ(cfg.remoteBind, "127.0.0.1") << "an empty address is the loopback";
    EXPECT_EQ(cfg.remoteToken, "tok en");
    EXPECT_EQ(cfg.nowPlayingFile, "/srv/now.txt");
    EXPECT_EQ(cfg.nowPlayingTemplate, "{caption} ({duration})");
    EXPECT_TRUE(cfg.nowPlayingJingles);
    EXPECT_EQ(cfg.icecastHost, "stream.example");
    EXPECT_EQ(cfg.icecastPort, 8443);
    EXPECT_EQ(cfg.icecastMount, "/live");
    // Never edited here, so the user keeps its default.
    EXPECT_EQ(cfg.icecastUser, "source");
    EXPECT_EQ(cfg.icecastPassword, "p=w;#");
}

TEST_F(ConfigModelTest, LoudnessSettingsAreStoredAndWhatShowsThemIsTold)
{
    load();
    qv::ConfigModel model(cfg, paths.settingsFile());
    int told = 0;
    // Counts calls to loudnessSettingsChanged, which this OK makes once.
    model.hooks.loudnessSettingsChanged = [&] { ++told; };
    qv::ConfigControls shown = model.controlsFromSettings();
    EXPECT_EQ(shown.loudness, qv::LoudnessSettings{}); // off, -23 LUFS, +12 dB
    shown.loudness.jingles = true;
    shown.loudness.listColumn = true;
    shown.loudness.targetLufs = -14.0;
    shown.loudness.maxBoostDb = 99.0; // beyond what the dialog offers: the most it allows
    model.bt_okClick(shown);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(cfg.loudness.jingles);
    // Players were left at the default off, so the key is written as 0.
    EXPECT_EQ(setting("Loudness", "normalise_players"), "0");
    EXPECT_EQ(setting("Loudness", "normalise_jingles"), "1");
    EXPECT_EQ(setting("Loudness", "list_column"), "1");
    // -14.0 is written without a decimal part.
    EXPECT_EQ(setting("Loudness", "target"), "-14");
    // The boost of 99 is clamped to 30 before it is stored.
    EXPECT_EQ(setting("Loudness", "max_boost"), "30");
    // stored holds the clamped values, so the reload must match them exactly.
    const qv::LoudnessSettings stored = cfg.loudness;
    load();
    EXPECT_EQ(cfg.loudness, stored);
}

TEST_F(ConfigModelTest, FirstRunOkStoresTheDefaultsAndTheFirstRunIsOver)
{
    load(); // no file yet
    qv::ConfigModel model(cfg, paths.settingsFile());
    const qv::ConfigControls shown = model.controlsFromSettings();
    // With no file, the three fades read 4000 ms and the mic fade 2000 ms.
    EXPECT_EQ(shown.times, (std::array<QString, 4>{"4000", "4000", "4000", "2000"}));
    EXPECT_EQ(shown.serialPort, "/dev/ttyS0");
    // Without a device list nothing can be selected: the default device is stored.
    EXPECT_EQ(shown.device, (std::array<int, 4>{-1, -1, -1, -1}));

    // Writing pri_vez as 0 marks the first run as over.
    model.bt_okClick(shown);
    EXPECT_EQ(cfg.pri_vez, "0");
    const std::pair<const char *, const char *> stored[] = {
        {"pri_vez", "0"},   {"Canal 1", "-1"},     {"Cue", "-1"},       {"Letras", "0"},
        {"time_mix", "4000"}, {"timefademic", "2000"}, {"clock_fmt", "1"}, {"serial_port", "/dev/ttyS0"}};
    for (const auto &[key, value] : stored)
        EXPECT_EQ(setting("Config", key), value) << key;
    // The default scripts folder lies under the data folder and ends with a slash; the time folder
    // stays empty.
    EXPECT_EQ(setting("Files", "scripts"), paths.dataFolder + "scripts/");
    EXPECT_EQ(setting("Files", "pasta_time"), "");
    EXPECT_EQ(setting("Files", "logs"), "<missing>"); // logging is off: the folder is left alone
    EXPECT_EQ(setting("Language", "Language"), "/opt/quelvora/english.lng");
    EXPECT_EQ(setting("Color", "color_cart"), "-16777201");
}

TEST_F(ConfigModelTest, EveryDeviceIsListedADisabledOneMarkedAndItCanBeChosen)
{
    // A manual engine with two named devices; the list built from it puts them at indexes 2 and 3.
    qv::Engine engine(qv::EngineConfig{.manual = true, .manual_device_names = {"Studio A", "Studio B"}});
    engine.init(-1, 44100);
    for (int d = 2; d <= 3; ++d)
        engine.init(d, 44100);
    // Device 3 is lost and time moved on before the list is read, so it shows with the -disabled
    // suffix but keeps its place.
    ASSERT_TRUE(engine.simulate_device_loss(3));
    engine.advance(50);

    load();
    cfg.canal1 = 3;
    cfg.canal2 = 7; // a number beyond the list
    qv::ConfigModel model(cfg, paths.settingsFile());
    model.hooks.listOutputs = [&engine] { return qv::listOutputs(engine); };
    std::vector<int> initialised;
    model.hooks.initDevice = [&](int d) { initialised.push_back(d); };

    qv::ConfigControls c = model.controlsFromSettings();
    ASSERT_EQ(c.devices.size(), 4);
    EXPECT_EQ(c.devices[2], "Studio A");
    EXPECT_EQ(c.devices[3], "Studio B-disabled");
    // A saved choice of a disabled device is still shown selected.
    EXPECT_EQ(c.device[0], 3);
    // A stored number past the end of the list shows as no selection, -1.
    EXPECT_EQ(c.device[1], -1);

    // 3 appears twice and 0 is chosen, so the order and repeats of the initDevice calls can be
    // checked.
    c.device = {3, 2, 0, 3};
    model.bt_okClick(c);
    EXPECT_EQ((std::array<int, 4>{cfg.canal1, cfg.canal2, cfg.canal3, cfg.cue}), (std::array<int, 4>{3, 2, 0, 3}));
    // initDevice is called once per chosen device, in the order Canal 1, Canal 2, Canal 3, Cue,
    // repeats included.
    EXPECT_EQ(initialised, (std::vector<int>{3, 2, 0, 3}));
    EXPECT_EQ(setting("Config", "Canal 1"), "3");
    EXPECT_EQ(setting("Config", "Cue"), "3");
}

TEST_F(ConfigModelTest, RedAndYellowAreKeptForCartsOnAirAndWaiting)
{
    // Pairs of chosen and stored cart colour: 255 becomes 250 and 65535 becomes 64250, while 254,
    // 250, 0x808000 and 0 are kept as chosen.
    const std::pair<qint32, qint32> cases[] = {
        {255, 250}, {65535, 64250}, {254, 254}, {250, 250}, {0x808000, 0x808000}, {0, 0}};
    for (const auto &[chosen, stored] : cases) {
        load();
        qv::ConfigModel model(cfg, paths.settingsFile());
        qint32 seenByWall = -1;
        // The hook reads cfg when called, so it proves cfg already held the adjusted colour when
        // the wall was told.
        model.hooks.cartColourChanged = [&] { seenByWall = cfg.color_cart; };
        model.chooseCartColour(chosen);
        EXPECT_EQ(seenByWall, stored) << chosen;
        // The text colour takes any colour, red included.
        model.chooseFontColour(255);
        EXPECT_EQ(cfg.color_font, 255);
        // OK with freshly read controls writes the colours chosen before it.
        model.bt_okClick(model.controlsFromSettings());
        EXPECT_EQ(setting("Color", "color_cart"), QString::number(stored)) << chosen;
        EXPECT_EQ(setting("Color", "color_font"), "255");
    }
}

TEST_F(ConfigModelTest, SwitchingTheLogWritesItsLineIntoThatDaysLog)
{
    const QString logs = dir.path() + "/new/logs"; // does not exist yet
    // Logging starts off with no logs folder set.
    writeSettings("[Config]\r\npri_vez=0\r\n[Files]\r\nrec_log=0\r\n");
    load();
    // The manual clock fixes the day, which names the day's file, and the time written at the
    // start of each line.
    qv::ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 15, 2)));
    qv::test::FakeDialogs dialogs;
    // The log asks cfg for its folder on each write, so it writes into the folder OK has just
    // stored.
    qv::PlayLog log(clock, dialogs, [this] { return cfg.logs; });
    qv::ConfigModel model(cfg, paths.settingsFile());
    // Called when the log box changes state; the later OKs that keep it on or off add no line.
    model.hooks.writeLogSwitchLine = [&](bool on) { log.writeSwitchLine(on); };
    bool viewLog = false;
    model.hooks.loggingSwitched = [&](bool on) { viewLog = on; };
    const QString day = logs + "/03042026.txt";

    qv::ConfigControls c = model.controlsFromSettings();
    c.ck_log = true;
    // Blanks around the path are trimmed, and the folder, missing so far, exists by the time the
    // line is written into it.
    c.logs = "  " + logs + " ";
    model.bt_okClick(c);
    // The line carries the clock's time as hh:mm:ss and ends with CRLF.
    EXPECT_EQ(qv::test::readAll(day), "09:15:02 - log enabled!\r\n");
    EXPECT_TRUE(viewLog);
    EXPECT_EQ(setting("Files", "logs"), logs);
    EXPECT_EQ(setting("Files", "rec_log"), "1");

    // OK again with logging on: no second line.
    clock.advanceMs(60'000);
    model.bt_okClick(model.controlsFromSettings());
    EXPECT_EQ(qv::test::readAll(day), "09:15:02 - log enabled!\r\n");

    // A later time tells the disabled line apart from the first.
    clock.set(QDateTime(QDate(2026, 3, 4), QTime(11, 0, 0)));
    c = model.controlsFromSettings();
    c.ck_log = false;
    c.logs = dir.path() + "/elsewhere"; // not taken while logging is off
    model.bt_okClick(c);
    EXPECT_EQ(qv::test::readAll(day), "09:15:02 - log enabled!\r\n11:00:00 - log disabled!\r\n");
    EXPECT_FALSE(viewLog);
    EXPECT_EQ(setting("Files", "rec_log"), "0");
    // With logging off, the stored folder stays the one set before.
    EXPECT_EQ(setting("Files", "logs"), logs);
    EXPECT_FALSE(QDir(dir.path() + "/elsewhere").exists());

    // Off and staying off: nothing is written.
    clock.advanceMs(60'000);
    model.bt_okClick(model.controlsFromSettings());
    EXPECT_EQ(qv::test::readAll(day), "09:15:02 - log enabled!\r\n11:00:00 - log disabled!\r\n");
    // The log has shown no error or message through all of this.
    EXPECT_TRUE(dialogs.errors.isEmpty() && dialogs.messages.isEmpty());
}

TEST_F(ConfigModelTest, TheTwoHotkeyBoxesExcludeEachOther)
{
    // Clicks on the two boxes in turn, from both clear.
    struct Step {
        bool letras; // which box is clicked
        bool on;
        bool wantLetras, wantFunction;
    };
    // Turning one box on clears the other; turning a box off leaves both clear.
    const Step steps[] = {{true, true, true, false},   {false, true, false, true}, {true, true, true, false},
                          {true, false, false, false}, {false, true, false, true}, {false, false, false, false}};
    qv::ConfigControls c;
    for (const Step &s : steps) {
        s.letras ? c.setLetras(s.on) : c.setFunction(s.on);
        EXPECT_EQ(c.ck_letras, s.wantLetras);
        EXPECT_EQ(c.ck_function, s.wantFunction);
    }

    // Stored style -> boxes -> stored style.
    const std::tuple<const char *, bool, bool, const char *> styles[] = {
        {"1", true, false, "1"}, {"2", false, true, "2"}, {"0", false, false, "0"}, {"3", false, false, "0"}};
    // Style 1 checks the letter box, 2 the function box, 0 neither; 3 shows neither and is written
    // back as 0.
    for (const auto &[stored, letras, function, written] : styles) {
        load();
        cfg.letras = stored;
        qv::ConfigModel model(cfg, paths.settingsFile());
        const qv::ConfigControls shown = model.controlsFromSettings();
        EXPECT_EQ(shown.ck_letras, letras) << stored;
        EXPECT_EQ(shown.ck_function, function) << stored;
        model.bt_okClick(shown);
        EXPECT_EQ(setting("Config", "Letras"), written) << stored;
    }
}

TEST_F(ConfigModelTest, TimeFields)
{
    // parseTime takes 0 to 9999 with leading blanks and zeros allowed; empty, all blank, a sign,
    // an inner blank, letters, or 10000 and above give no value.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"", std::nullopt}, {"    ", std::nullopt}, {" 250", 250},      {"0", 0},
        {"9999", 9999},    {"0042", 42},         {"abc", std::nullopt}, {"12a", std::nullopt},
        {"10000", std::nullopt}, {"-5", std::nullopt}, {"1 2", std::nullopt}, {"+7", std::nullopt}};
    for (const auto &[text, want] : cases)
        EXPECT_EQ(qv::ConfigModel::parseTime(text), want) << text;

    // A bad field stores nothing at all, not even what comes before it.
    writeSettings(fullFile());
    load();
    const QByteArray before = settingsBytes();
    qv::ConfigModel model(cfg, paths.settingsFile());
    int inits = 0;
    model.hooks.initDevice = [&](int) { ++inits; };
    qv::ConfigControls c = model.controlsFromSettings();
    // Changes placed before the bad field, devices and serial, let the checks show that none of
    // them is applied.
    c.device = {0, 0, 0, 0};
    c.ck_serial = false;
    c.times[0] = "100";
    c.times[2] = "12345";
    const auto r = model.bt_okClick(c);
    ASSERT_TRUE(r.badTime);
    // field counts from 0 in the order of times, so 2 is timefadeout.
    EXPECT_EQ(r.badTime->field, 2);
    EXPECT_EQ(r.badTime->text, "12345");
    EXPECT_EQ(settingsBytes(), before);
    // No device was initialised and cfg kept its values, so the refusal happens before anything is
    // applied.
    EXPECT_EQ(inits, 0);
    EXPECT_EQ(cfg.serial, "1");
    EXPECT_EQ(cfg.time_mix, 3500);

    // A blank field is refused like any other that holds no number: nothing is stored.
    c.times = {"0", "7", "7", " "};
    const auto blank = model.bt_okClick(c);
    ASSERT_TRUE(blank.badTime);
    // Field 3 is the blank mic fade, reached after the first three parsed.
    EXPECT_EQ(blank.badTime->field, 3);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(cfg.time_mix, 3500);

    // All four parse, "0007" as 7, so this OK goes through.
    c.times = {"0", "0007", "7", "0"};
    EXPECT_FALSE(model.bt_okClick(c).badTime);
    EXPECT_EQ((std::array<int, 4>{cfg.time_mix, cfg.timefadein, cfg.timefadeout, cfg.timefademic}),
              (std::array<int, 4>{0, 7, 7, 0}));
    EXPECT_EQ(setting("Config", "timefadeout"), "7");
    EXPECT_EQ(setting("Config", "time_mix"), "0");
}

TEST_F(ConfigModelTest, FoldersGetTheirSlashAndAreCreated)
{
    load();
    qv::ConfigModel model(cfg, paths.settingsFile());
    QString scriptsSeen;
    // Records the folder scriptsFolderChanged is given, which must be the final, slash-ended path.
    model.hooks.scriptsFolderChanged = [&](const QString &f) { scriptsSeen = f; };
    qv::ConfigControls c = model.controlsFromSettings();
    // Blanks are trimmed and a slash appended, giving .../s/rot/, which is created along with its
    // missing parent.
    c.scripts = " " + dir.path() + "/s/rot ";
    c.pastaTime = dir.path() + "/h";
    model.bt_okClick(c);
    EXPECT_EQ(cfg.scripts, dir.path() + "/s/rot/");
    EXPECT_EQ(scriptsSeen, cfg.scripts);
    EXPECT_EQ(setting("Files", "pasta_time"), dir.path() + "/h/");
    EXPECT_TRUE(QDir(dir.path() + "/s/rot").exists());
    EXPECT_TRUE(QDir(dir.path() + "/h").exists());

    // No time folder: empty, nothing created.
    c.pastaTime = "   ";
    model.bt_okClick(c);
    // An all-blank time folder is stored empty in the file and in cfg.
    EXPECT_EQ(setting("Files", "pasta_time"), "");
    EXPECT_EQ(cfg.pasta_time, "");
}

TEST_F(ConfigModelTest, ImmediateChoicesOutliveCancelAndOnlyOkStoresThem)
{
    writeSettings(fullFile());
    load();
    const QByteArray before = settingsBytes();
    qv::ConfigModel model(cfg, paths.settingsFile());
    bool agcOn = false;
    QString applied;
    model.hooks.agcSwitched = [&](bool on) { agcOn = on; };
    model.hooks.loadLanguage = [&](const QString &p) { applied = p; };

    // Each of these three choices updates cfg and tells the running program through its hook, but
    // none writes the file.
    model.ck_agcClick(true);
    model.chooseLanguage("/opt/quelvora/espanol.lng");
    model.chooseCartColour(0x00FF00);
    // The run uses them at once; the file is untouched (a Cancel ends here).
    EXPECT_TRUE(agcOn);
    EXPECT_EQ(cfg.agc, "1");
    EXPECT_EQ(applied, "/opt/quelvora/espanol.lng");
    EXPECT_EQ(cfg.language, applied);
    EXPECT_EQ(cfg.color_cart, 0x00FF00);
    EXPECT_EQ(settingsBytes(), before);

    // The next OK stores the language and the colour; AGC is the exit save's business.
    model.bt_okClick(model.controlsFromSettings());
    EXPECT_EQ(setting("Language", "Language"), "/opt/quelvora/espanol.lng");
    EXPECT_EQ(setting("Color", "color_cart"), QString::number(0x00FF00));
    // OK does not write the AGC switch at all.
    EXPECT_EQ(setting("Config", "AGC"), "<missing>");
}

TEST_F(ConfigModelTest, OkReadsTheGainControlAgainAndAppliesClockAndStopSwitches)
{
    // The file as loaded at start: gain with a decimal comma, a target and a delay.
    writeSettings("[Config]\r\npri_vez=0\r\n[AGC]\r\ngain=2,5\r\nTarget=0.5\r\nDelay=1\r\n");
    load();
    // The AGC section is replaced while the program runs, with a new gain, a rate and no target.
    writeSettings("[Config]\r\npri_vez=0\r\n[AGC]\r\ngain=3.0\r\nRate=0,1\r\n"); // edited while running
    qv::ConfigModel model(cfg, paths.settingsFile());
    qv::AgcSettingValues seen;
    // OK reads the AGC values again from the file as it is now and passes them to agcValuesRead.
    model.hooks.agcValuesRead = [&](const qv::AgcSettingValues &v) { seen = v; };
    int clockChanges = 0;
    // The hook checks that cfg already holds the new clock format when it is called.
    model.hooks.clockFormatChanged = [&] { ++clockChanges; EXPECT_EQ(cfg.clock_fmt, "0"); };
    std::optional<bool> infinity;
    model.hooks.showInfinity = [&](bool shown) { infinity = shown; };

    qv::ConfigControls c = model.controlsFromSettings();
    c.ck_clock = false;
    c.ck_stopblank = true;
    model.bt_okClick(c);
    EXPECT_FLOAT_EQ(seen.gain, 3.0f);
    EXPECT_FLOAT_EQ(seen.rate, 0.1f);
    // Target, gone from the file, reads 0.75 rather than the 0.5 loaded at start, so the values
    // are not carried over from before.
    EXPECT_FLOAT_EQ(seen.target, 0.75f);
    EXPECT_FLOAT_EQ(cfg.agcValues.gain, 3.0f);
    EXPECT_EQ(clockChanges, 1);
    EXPECT_EQ(setting("Config", "clock_fmt"), "0");
    // With stopblank checked, showInfinity is told false.
    EXPECT_EQ(infinity, false);
    EXPECT_EQ(setting("Config", "stopblank"), "1");
}

TEST_F(ConfigModelTest, AFolderWhereTheFileShouldBeIsLeftAloneAndTheValuesHoldForTheRun)
{
    // A folder sits where the settings file belongs.
    ASSERT_TRUE(QDir().mkpath(paths.settingsFile()));
    load();
    qv::ConfigModel model(cfg, paths.settingsFile());
    qv::ConfigControls c = model.controlsFromSettings();
    c.times[0] = "1234";
    const auto r = model.bt_okClick(c);
    // The folder in the way is not reported as a write error, and the new time still takes effect
    // for the run.
    EXPECT_TRUE(r.writeError.isEmpty());
    EXPECT_EQ(cfg.time_mix, 1234);
    EXPECT_TRUE(QFileInfo(paths.settingsFile()).isDir());

    // A folder the file cannot be written into: said.
    paths.settingsFolder = dir.path() + "/missing/";
    qv::ConfigModel other(cfg, paths.settingsFile());
    EXPECT_FALSE(other.bt_okClick(other.controlsFromSettings()).writeError.isEmpty());
}

} // namespace
