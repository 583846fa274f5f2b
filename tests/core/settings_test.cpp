/*
 * Tests of the settings layer: readSettings maps an IniFile and AppPaths to AppSettings, replacing
 * rejected values with defaults and listing them as BadSetting entries that describeBadSettings
 * formats, while writeExitSettings stores the ExitSettings subset and exitSettingsFrom pulls it
 * back out for comparison. The fixture writes raw file text into a temporary settings folder and
 * reads it through a fresh IniFile. A FileCalls subclass that fails renames, and a nearly full
 * SmallDisk, check that an exit save either lands whole or leaves the old file.
 */
#include "core/settings.h"
#include "support/small_disk.h"

#include <QFile>
#include <cerrno>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Only settingsFolder is a real folder; the other three are fixed strings the defaults are
    // built from, e.g. dataFolder /data/q/ gives logs /data/q/logs/.
    void SetUp() override
    {
        paths.programFolder = "/opt/quelvora/";
        paths.settingsFolder = dir.path() + "/";
        paths.dataFolder = "/data/q/";
        paths.musicFolder = "/home/op/Music/";
    }
    // Truncates and rewrites the settings file with content, then parses it through a new IniFile;
    // pass bad to collect rejected values, or leave it null to ignore them.
    qv::AppSettings read(const QByteArray &content, std::vector<qv::BadSetting> *bad = nullptr)
    {
        QFile f(paths.settingsFile());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        f.close();
        return qv::readSettings(qv::IniFile(paths.settingsFile()), paths, bad);
    }
    QTemporaryDir dir;
    qv::AppPaths paths;
};

TEST_F(SettingsTest, DefaultsOnThisPlatform)
{
    std::vector<qv::BadSetting> bad;
    // A missing file is not an error: nothing is reported and every field takes the default built
    // from paths.
    const qv::AppSettings s = qv::readSettings(qv::IniFile(dir.path() + "/absent.ini"), paths, &bad);
    EXPECT_TRUE(bad.empty());
    EXPECT_EQ(s.pri_vez, "1");
    EXPECT_EQ(s.diretorio, "/home/op/Music/");
    EXPECT_EQ(s.logs, "/data/q/logs/");
    EXPECT_EQ(s.scripts, "/data/q/scripts/");
    EXPECT_EQ(s.language, "/opt/quelvora/english.lng");
    EXPECT_EQ(s.time_mix, 4000);
    EXPECT_EQ(s.timefademic, 2000);
    EXPECT_EQ(s.vol_final, -2000);
    // The same default the range test names qv::kClBtnFace.
    EXPECT_EQ(s.color_cart, -16777201);
    EXPECT_EQ(s.qtde, 10);
    // Matches qtde: with qtde = 0 the edge check further down gets an empty list.
    EXPECT_EQ(s.favorites.size(), 10);
    EXPECT_FLOAT_EQ(s.agcValues.target, 0.75f);
    EXPECT_EQ(s.clock_fmt, "1");
    EXPECT_EQ(s.serial_port, "/dev/ttyS0");
}

TEST_F(SettingsTest, FileSemantics)
{
    // Section and key names match regardless of case, as [config], mix and SERIAL_PORT show.
    const qv::AppSettings s = read("[config]\nmix=1\nagc=1\n"
                                   "page3=\nclock_fmt=1\nSERIAL_PORT=/dev/ttyUSB0\n"
                                   "[Size]\nleft=-8\ntop=-1\nstate=wsmaximized\nflb_font_size=20\n"
                                   "[Language]\nLanguage=/l/espanol.lng\n");
    EXPECT_EQ(s.mix, "1");
    EXPECT_EQ(s.agc, "1");
    // The small negatives -8 and -1 come back as 0, whereas left = 40000 in the range test is
    // reported and replaced by its default.
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.state, "wsmaximized");
    EXPECT_EQ(s.serial_port, "/dev/ttyUSB0");
    // A size of 20 comes back as 14, while -3 in the range test falls back to its default of 10.
    EXPECT_EQ(s.flb_font_size, 14);
    // The language file never changes the clock: "24-hour clock" ticked stays 24 hours.
    EXPECT_EQ(s.clock_fmt, "1");
    // An empty value is a value: page3= reads as empty, not as the fallback x.
    EXPECT_EQ(qv::IniFile(paths.settingsFile()).readString("Config", "page3", "x"), "");
}

TEST_F(SettingsTest, BadNumbersAreReportedAndFallBack)
{
    std::vector<qv::BadSetting> bad;
    // A unit suffix (4s) is rejected, an empty number counts as bad, and the key Canal 1 is read
    // with its space as written.
    const qv::AppSettings s = read("[Config]\ntime_mix=4s\nCanal 1=2\nvol_final=\n"
                                   "[FAVORITES]\nqtde=lots\n[AGC]\nTarget=abc\n",
                                   &bad);
    EXPECT_EQ(s.time_mix, 4000);
    EXPECT_EQ(s.canal1, 2);
    EXPECT_EQ(s.vol_final, -2000);
    EXPECT_EQ(s.qtde, 10); // integer keys of FAVORITES fall back silently
    EXPECT_FLOAT_EQ(s.agcValues.target, 0.75f);
    // Three reports in file order: qtde is not among them, so the Config keys come first and AGC
    // last.
    ASSERT_EQ(bad.size(), 3u);
    EXPECT_EQ(bad[0].key, "time_mix");
    EXPECT_EQ(bad[0].value, "4s");
    EXPECT_EQ(bad[1].key, "vol_final");
    EXPECT_EQ(bad[2].section, "AGC");
    const QString msg = qv::describeBadSettings(bad, paths.settingsFile());
    // The message quotes the raw value and names the default that replaced it.
    EXPECT_TRUE(msg.contains("[Config] time_mix = \"4s\" (default 4000)"));
}

TEST_F(SettingsTest, NumbersOutsideTheirRangeAreReportedAndTheDefaultIsUsed)
{
    using S = qv::AppSettings;
    const struct {
        const char *section, *key, *value;
        // Every getter returns double so integer and float fields share one loop and one
        // EXPECT_FLOAT_EQ.
        std::function<double(const S &)> get;
        double expected;
    } cases[] = {
        // Device numbers: -1 is the library's default device, 0 "No sound".
        {"Config", "Canal 1", "2147483647", [](const S &s) { return s.canal1; }, 1},
        {"Config", "Canal 2", "-2", [](const S &s) { return s.canal2; }, 1},
        {"Config", "Canal 3", "256", [](const S &s) { return s.canal3; }, 1},
        {"Config", "Cue", "99999", [](const S &s) { return s.cue; }, 1},
        // Times: 0 to 9999 ms, as the configuration dialog allows.
        {"Config", "time_mix", "10000", [](const S &s) { return s.time_mix; }, 4000},
        {"Config", "timefadein", "2147483647", [](const S &s) { return s.timefadein; }, 4000},
        {"Config", "timefadeout", "-1", [](const S &s) { return s.timefadeout; }, 4000},
        {"Config", "timefademic", "-2147483648", [](const S &s) { return s.timefademic; }, 2000},
        {"Config", "vol_final", "101", [](const S &s) { return s.vol_final; }, -2000},
        {"Config", "vol_final", "-2147483648", [](const S &s) { return s.vol_final; }, -2000},
        {"Config", "monitor_out", "0", [](const S &s) { return s.monitor_out; }, 1},
        {"Size", "height", "0", [](const S &s) { return s.height; }, 600},
        {"Size", "width", "2147483647", [](const S &s) { return s.width; }, 800},
        {"Size", "left", "40000", [](const S &s) { return s.left; }, 0},
        {"Size", "top", "2147483647", [](const S &s) { return s.top; }, 0},
        {"Size", "jinglesize", "0", [](const S &s) { return s.jinglesize; }, 8},
        {"Size", "width_P1L", "-736", [](const S &s) { return s.width_P1L; }, 736},
        {"Size", "flb_name_width", "99999", [](const S &s) { return s.flb_name_width; }, 225},
        {"Size", "flb_size_width", "-1", [](const S &s) { return s.flb_size_width; }, 75},
        {"Size", "flb_date_width", "1000000", [](const S &s) { return s.flb_date_width; }, 75},
        {"Size", "flb_dir_width", "-150", [](const S &s) { return s.flb_dir_width; }, 150},
        {"Size", "flb_font_size", "-3", [](const S &s) { return s.flb_font_size; }, 10},
        {"FAVORITES", "qtde", "2147483647", [](const S &s) { return s.qtde; }, 10},
        {"FAVORITES", "qtde", "-1", [](const S &s) { return s.qtde; }, 10},
        {"FAVORITES", "favorites_fontsize", "0", [](const S &s) { return s.favorites_fontsize; }, 8},
        {"FAVORITES", "active_page", "-2", [](const S &s) { return s.active_page; }, 0},
        {"FAVORITES", "active_page", "100", [](const S &s) { return s.active_page; }, 0},
        {"Color", "color_cart", "16777216", [](const S &s) { return s.color_cart; }, qv::kClBtnFace},
        {"Color", "color_font", "-1", [](const S &s) { return s.color_font; }, qv::kClBtnFace},
        // Gain control: finite and inside what the effect can work with.
        {"AGC", "gain", "nan", [](const S &s) { return s.agcValues.gain; }, 1.0},
        {"AGC", "gain", "0", [](const S &s) { return s.agcValues.gain; }, 1.0},
        {"AGC", "Target", "inf", [](const S &s) { return s.agcValues.target; }, 0.75},
        {"AGC", "Target", "1.5", [](const S &s) { return s.agcValues.target; }, 0.75},
        {"AGC", "Quiet", "-0.02", [](const S &s) { return s.agcValues.quiet; }, 0.02},
        {"AGC", "Rate", "-inf", [](const S &s) { return s.agcValues.rate; }, 0.02},
        {"AGC", "Delay", "1e30", [](const S &s) { return s.agcValues.delay; }, 0.5},
        // Loudness: a broadcast target, and a boost that does not raise a quiet track into noise.
        {"Loudness", "target", "-60", [](const S &s) { return s.loudness.targetLufs; }, -23.0},
        {"Loudness", "target", "0", [](const S &s) { return s.loudness.targetLufs; }, -23.0},
        {"Loudness", "target", "nan", [](const S &s) { return s.loudness.targetLufs; }, -23.0},
        {"Loudness", "target", "-23 LUFS", [](const S &s) { return s.loudness.targetLufs; }, -23.0},
        {"Loudness", "max_boost", "-1", [](const S &s) { return s.loudness.maxBoostDb; }, 12.0},
        {"Loudness", "max_boost", "31", [](const S &s) { return s.loudness.maxBoostDb; }, 12.0},
    };
    for (const auto &c : cases) {
        std::vector<qv::BadSetting> bad;
        // Each case is a one-key file, e.g. [Config] then Canal 1=2147483647, so exactly one
        // report must come back.
        const QByteArray file = QByteArray("[") + c.section + "]\n" + c.key + "=" + c.value + "\n";
        const qv::AppSettings s = read(file, &bad);
        const std::string what = std::string(c.key) + "=" + c.value;
        EXPECT_FLOAT_EQ(c.get(s), c.expected) << what;
        // ASSERT ends the test on a wrong count, so bad[0] below is never read from an empty
        // vector.
        ASSERT_EQ(bad.size(), 1u) << what;
        EXPECT_EQ(bad[0].section, c.section) << what;
        EXPECT_EQ(bad[0].key, c.key) << what;
        EXPECT_EQ(bad[0].value, c.value) << what;
    }
    // The edges of each range are good values.
    std::vector<qv::BadSetting> bad;
    // The table rejects one step past each edge; here the edges themselves pass: vol_final 100
    // against 101, color_cart 0xFFFFFF against 0x1000000, qtde 0 which also empties favorites, and
    // Target 1 against 1.5.
    const qv::AppSettings s = read("[Config]\nCanal 1=-1\nCanal 2=0\ntime_mix=0\ntimefadein=9999\nvol_final=100\n"
                                   "[Color]\ncolor_cart=16777215\ncolor_font=-16777201\n"
                                   "[FAVORITES]\nqtde=0\n[AGC]\nRate=0\nDelay=0\nTarget=1\n",
                                   &bad);
    // The streamed key is evaluated only when the expectation fails, that is when bad holds at
    // least one entry.
    EXPECT_TRUE(bad.empty()) << bad.front().key.toStdString();
    EXPECT_EQ(s.canal1, -1);
    EXPECT_EQ(s.time_mix, 0);
    EXPECT_EQ(s.timefadein, 9999);
    EXPECT_EQ(s.color_cart, 0xFFFFFF);
    EXPECT_EQ(s.qtde, 0);
    EXPECT_TRUE(s.favorites.isEmpty());
    EXPECT_FLOAT_EQ(s.agcValues.target, 1.0f);
    // Built from five strings, section, key, value, default and range, as the expected message
    // shows; a range adds its allowed span after the default.
    const QString msg = qv::describeBadSettings({{"Config", "timefadein", "2147483647", "4000", "0 to 9999"}},
                                                paths.settingsFile());
    EXPECT_TRUE(msg.contains("[Config] timefadein = \"2147483647\" (default 4000; allowed 0 to 9999)"))
        << msg.toStdString();
}

TEST_F(SettingsTest, LoudnessSwitchesAndDecimals)
{
    // An empty file yields a default-constructed LoudnessSettings, with every switch off.
    const qv::AppSettings off = read("");
    EXPECT_EQ(off.loudness, qv::LoudnessSettings{});
    EXPECT_FALSE(off.loudness.players || off.loudness.jingles || off.loudness.cue || off.loudness.listColumn);
    std::vector<qv::BadSetting> bad;
    // target=-16,5 uses a comma decimal and reads as -16.5; max_boost=0 is the lower edge, with -1
    // rejected in the range test.
    const qv::AppSettings s = read("[Loudness]\nnormalise_players=1\nnormalise_jingles=0\nnormalise_cue=1\n"
                                   "list_column=1\ntarget=-16,5\nmax_boost=0\n",
                                   &bad);
    EXPECT_TRUE(bad.empty());
    EXPECT_TRUE(s.loudness.players);
    EXPECT_FALSE(s.loudness.jingles);
    EXPECT_TRUE(s.loudness.cue);
    EXPECT_TRUE(s.loudness.listColumn);
    EXPECT_DOUBLE_EQ(s.loudness.targetLufs, -16.5);
    EXPECT_DOUBLE_EQ(s.loudness.maxBoostDb, 0.0);
}

TEST_F(SettingsTest, AgcFractionsWithEitherSeparator)
{
    // "0,5" becomes "0.5" on a system whose separator is "."; "0.30" stays as it is.
    const qv::AppSettings s = read("[AGC]\ngain=0,5\nTarget=0.30\nQuiet=0.01\nRate=0.05\nDelay=1\n");
    EXPECT_FLOAT_EQ(s.agcValues.gain, 0.5f);
    EXPECT_FLOAT_EQ(s.agcValues.target, 0.30f);
    EXPECT_FLOAT_EQ(s.agcValues.quiet, 0.01f);
    EXPECT_FLOAT_EQ(s.agcValues.rate, 0.05f);
    EXPECT_FLOAT_EQ(s.agcValues.delay, 1.0f);
}

TEST_F(SettingsTest, ExitWriteKeepsOtherKeysAndRoundTrips)
{
    // page1, time_mix and favorite_1 are not part of ExitSettings; the write must keep them, as
    // the last three checks show.
    read("[Config]\npage1=/s/morning.rot\ntime_mix=3000\n[FAVORITES]\nfavorite_1=/m/rock\n");
    qv::ExitSettings e;
    e.diretorio = "";
    e.mix = "1";
    e.fade = "0";
    e.agc = "1";
    e.clock = "0";
    e.stopblank = "1";
    e.stop_and_play = "0";
    e.width = 1024;
    e.height = 700;
    e.left = 12;
    e.top = 34;
    e.state = "wsmaximized";
    e.active_page = 3;
    qv::IniFile ini(paths.settingsFile());
    ASSERT_TRUE(qv::writeExitSettings(ini, e));
    std::vector<qv::BadSetting> bad;
    const qv::AppSettings s = qv::readSettings(ini, paths, &bad);
    EXPECT_TRUE(bad.empty());
    EXPECT_EQ(s.diretorio, "/"); // an empty folder is stored as the root
    EXPECT_EQ(s.mix, "1");
    EXPECT_EQ(s.agc, "1"); // written as AGC, read as Agc
    EXPECT_EQ(s.stopblank, "1");
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.height, 700);
    EXPECT_EQ(s.left, 12);
    EXPECT_EQ(s.top, 34);
    EXPECT_EQ(s.state, "wsmaximized");
    EXPECT_EQ(s.active_page, 3);
    EXPECT_EQ(s.time_mix, 3000);
    EXPECT_EQ(s.favorites.value(0), "/m/rock");
    EXPECT_EQ(ini.readString("Config", "page1", ""), "/s/morning.rot");
}

// The exit writes -1 when a navigation in the file list left no favourite tab selected;
// the next start reads it without a word.
TEST_F(SettingsTest, NoFavouriteTabSelectedIsReadBack)
{
    qv::ExitSettings e;
    // -1 is accepted for active_page even though -2 is rejected by the range test.
    e.active_page = -1;
    qv::IniFile ini(paths.settingsFile());
    ASSERT_TRUE(qv::writeExitSettings(ini, e));
    EXPECT_EQ(ini.readString("FAVORITES", "active_page", ""), "-1");
    std::vector<qv::BadSetting> bad;
    const qv::AppSettings s = qv::readSettings(ini, paths, &bad);
    EXPECT_TRUE(bad.empty()) << bad.front().key.toStdString();
    EXPECT_EQ(s.active_page, -1);
}

// Replacements that fail from the n-th on, as a disk filling up or a kill in the middle of
// the exit save does; counts the replacements that were made.
class FailingFromReplacement final : public qv::FileCalls {
public:
    // failFrom is the 1-based number of the first rename that fails; 0 lets every rename through.
    explicit FailingFromReplacement(int failFrom) : failFrom_(failFrom) {}
    int rename(const char *from, const char *to) const override
    {
        // Counts every call and fails it with ENOSPC, as a full disk reports, once its number
        // reaches failFrom: with failFrom = 2 the first call renames and the second and later
        // return -1.
        if (failFrom_ > 0 && attempts_ + 1 >= failFrom_) {
            ++attempts_;
            errno = ENOSPC;
            return -1;
        }
        ++attempts_;
        return qv::FileCalls::rename(from, to);
    }
    int attempts() const { return attempts_; }

private:
    int failFrom_;
    // Mutable because rename is const in FileCalls.
    mutable int attempts_ = 0;
};

// Values derived from v, so exitValues(1) and exitValues(2) differ in every field (mix 1 against
// 0, state wsmaximized against wsnormal), while the remainders keep monitor_out in 1 to 3 and
// jinglesize in 8 to 11, which the read-back accepts.
qv::ExitSettings exitValues(int v)
{
    qv::ExitSettings e;
    e.diretorio = QStringLiteral("/music/%1/").arg(v);
    e.mix = e.fade = e.agc = e.clock = e.stopblank = e.stop_and_play = QString::number(v % 2);
    e.vol_final = v;
    e.monitor_out = v % 3 + 1;
    e.height = 500 + v;
    e.width = 700 + v;
    e.left = v;
    e.top = v + 1;
    e.jinglesize = 8 + v % 4;
    e.state = v % 2 ? "wsmaximized" : "wsnormal";
    e.width_P1L = 600 + v;
    e.flb_name_width = 200 + v;
    e.flb_size_width = 70 + v;
    e.flb_date_width = 71 + v;
    e.flb_dir_width = 140 + v;
    e.flb_font_size = 9 + v % 4;
    e.favorites_fontsize = 7 + v % 4;
    e.active_page = v % 5;
    return e;
}

TEST_F(SettingsTest, ExitSaveIsOneReplacementSoTheFileHoldsOneSave)
{
    const qv::ExitSettings before = exitValues(1), after = exitValues(2);
    // 0: nothing fails; n: the n-th replacement and every later one fail.
    for (const int failFrom : {0, 1, 2, 5, 12, 23}) {
        // Each pass starts from a fresh file and a complete save of before, written through the
        // ordinary file calls.
        read("[Config]\npri_vez=0\npage1=/s/a.rot\n");
        {
            qv::IniFile plain(paths.settingsFile());
            ASSERT_TRUE(qv::writeExitSettings(plain, before));
        }
        const FailingFromReplacement calls(failFrom);
        qv::IniFile ini(paths.settingsFile(), calls);
        const bool saved = qv::writeExitSettings(ini, after);
        const qv::ExitSettings onDisk = qv::exitSettingsFrom(qv::readSettings(ini, paths, nullptr));
        // One rename per save means only failFrom = 1 can make it fail; the larger counts would
        // catch a save that renamed more than once.
        EXPECT_EQ(saved, failFrom != 1) << failFrom;
        // On failure every exit field must still hold before, so a save applied in part shows as a
        // mismatch.
        EXPECT_TRUE(onDisk == (saved ? after : before)) << "a mix of two saves, failing from " << failFrom;
        EXPECT_EQ(calls.attempts(), 1) << failFrom;
        EXPECT_EQ(ini.readString("Config", "page1", ""), "/s/a.rot");
    }
}

TEST(SettingsOnAFullDisk, ExitSaveKeepsTheOldFileOrWritesTheNewOne)
{
    qv::test::SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    qv::AppPaths paths;
    paths.settingsFolder = disk.path() + "/";
    // rec_log in [Files] is not an exit setting; it must survive whether the save succeeds or
    // fails.
    const QByteArray old = "[Config]\r\npri_vez=0\r\nMix=0\r\n[Files]\r\nrec_log=1\r\n[Size]\r\nwidth=900\r\n";
    qv::ExitSettings e;
    e.mix = "1";
    e.width = 1024;
    // Each pass unfills the disk, rewrites the old file, then passes free to fill before saving.
    for (const qint64 free : {0, 4096, 64 * 1024}) {
        disk.unfill();
        {
            QFile f(paths.settingsFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
        }
        ASSERT_TRUE(disk.fill(free));
        qv::IniFile ini(paths.settingsFile());
        const bool saved = qv::writeExitSettings(ini, e);
        const qv::AppSettings s = qv::readSettings(ini, paths, nullptr);
        EXPECT_EQ(s.pri_vez, "0") << free;
        EXPECT_EQ(s.rec_log, "1") << "logging must survive a failed save, free " << free;
        // Either outcome is allowed at each amount of free space, but only as all new values, or
        // as the old bytes unchanged with an error naming the file.
        if (saved) {
            EXPECT_EQ(s.mix, "1") << free;
            EXPECT_EQ(s.width, 1024) << free;
        } else {
            QFile f(paths.settingsFile());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == old) << "free " << free;
            EXPECT_TRUE(ini.errorString().contains(paths.settingsFile())) << ini.errorString().toStdString();
        }
        // No temporary or leftover file may remain beside the settings file after either outcome.
        EXPECT_EQ(disk.entries(), QStringList{"quelvora.ini"}) << free;
    }
}

} // namespace
