/*
 * Maps the settings file to AppSettings and back. readSettings starts from defaultSettings and
 * reads every key through Reader, which checks numbers against a Range or a test and adds each
 * rejected value to an optional BadSetting list; describeBadSettings turns that list into one
 * message. The AGC values are converted separately with the system locale. At exit,
 * exitSettingsFrom copies the fields that are written back, and writeExitSettings sets all of them
 * in one edit, so the file is replaced once.
 */
#include "settings.h"

#include "time_texts.h"

#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <cmath>
#include <cstdint>
#include <limits>

namespace qv {

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kFiles = QStringLiteral("Files");
const QString kSize = QStringLiteral("Size");
const QString kLanguage = QStringLiteral("Language");
const QString kAgc = QStringLiteral("AGC");
const QString kColor = QStringLiteral("Color");
const QString kFavorites = QStringLiteral("FAVORITES");
const QString kWall = QStringLiteral("Wall");
const QString kRemote = QStringLiteral("Remote");
const QString kNowPlaying = QStringLiteral("NowPlaying");
const QString kIcecast = QStringLiteral("Icecast");
const QString kMidi = QStringLiteral("Midi");
const QString kDatabase = QStringLiteral("Database");
const QString kLoudness = QStringLiteral("Loudness");

// The values the program can work with. A number outside its range (a hand-edited file, a
// file from another program, a damaged one) would otherwise reach the players and the
// window as it stands: a fade-in of 24 days, two billion favourite tabs.
struct Range {
    int lo, hi;
    QString text() const { return QStringLiteral("%1 to %2").arg(lo).arg(hi); }
};
constexpr Range kDevice{-1, 255};        // -1 the library's default device, 0 "No sound"
constexpr Range kMilliseconds{0, 9999};  // what the configuration dialog's four-digit fields take
constexpr Range kMicLevel{-10000, 100};  // percent; below 0 is silence, as the default -2000
constexpr Range kMonitor{1, 64};
constexpr Range kServerBuffer{10, 500};
constexpr Range kWarningSeconds{0, 600};
constexpr Range kPort{1, 65535};
constexpr Range kWindowSize{1, 32767};   // the window system's coordinate limit
// With the lowest int as the lower bound, any negative value passes the check; readSettings then
// raises it to 0.
constexpr Range kPosition{std::numeric_limits<int>::min(), 32767}; // negatives are read as 0
constexpr Range kWidth{0, 32767};
constexpr Range kFontSize{1, 72};
constexpr Range kFavouriteCount{0, 100};
constexpr Range kFavouriteIndex{-1, 99}; // -1: no favourite tab selected, as the exit writes it

bool isColourValue(int c)
{
    // 0x00BBGGRR, or a system colour: high byte 0xFF and an index in the low byte.
    const auto u = static_cast<std::uint32_t>(c);
    // 0x00FF0000 and 0xFF000005 pass; 0x01000000 fails, because its high byte is neither 0 nor
    // 0xFF.
    return u <= 0xFFFFFFu || (u & 0xFFFFFF00u) == 0xFF000000u;
}

class Reader {
public:
    Reader(const IniFile &ini, std::vector<BadSetting> *bad) : ini_(ini), bad_(bad) {}

    // Not checked at all: a missing key gives `def`, and "key=" gives an empty text.
    QString text(const QString &section, const QString &key, const QString &def) const
    {
        return ini_.readString(section, key, def);
    }

    // A number read as text and converted; a text that is not a number, or a number out of
    // range, is reported and gives the default.
    int number(const QString &section, const QString &key, int def, Range range) const
    {
        // For kPosition the allowed text reads "at most 32767", since printing the lowest int as a
        // lower limit would mean nothing to the operator.
        return checked(section, key, def, [range](int n) { return n >= range.lo && n <= range.hi; },
                       range.lo == std::numeric_limits<int>::min() ? QStringLiteral("at most %1").arg(range.hi)
                                                                   : range.text());
    }

    int colour(const QString &section, const QString &key, int def) const
    {
        return checked(section, key, def, isColourValue, QStringLiteral("a colour: 0 to 16777215 or a system colour"));
    }

    // The platform's integer read: a text that is not a number gives the default silently;
    // a number out of range is reported like any other.
    int integer(const QString &section, const QString &key, int def, Range range) const
    {
        // Example: "abc" gives the default with no report; "500" for a font size is reported with
        // "1 to 72".
        const int n = ini_.readInteger(section, key, def);
        if (n >= range.lo && n <= range.hi)
            return n;
        report(section, key, QString::number(n), def, range.text());
        return def;
    }

    // A decimal number ("-23", "-23.5"; a comma is taken for the point), reported like
    // number() when it is none or outside [lo, hi].
    double decimal(const QString &section, const QString &key, double def, double lo, double hi) const
    {
        // The default goes in as text, so a missing key parses back to `def` and is never
        // reported.
        const QString v = ini_.readString(section, key, QString::number(def));
        bool ok = false;
        // The copy is needed because replace() changes the string in place; "-23,5" reads as
        // -23.5.
        const double d = QString(v.trimmed()).replace(u',', u'.').toDouble(&ok);
        if (ok && std::isfinite(d) && d >= lo && d <= hi)
            return d;
        if (bad_)
            bad_->push_back({section, key, v, QString::number(def),
                             ok ? QStringLiteral("%1 to %2").arg(lo).arg(hi) : QString()});
        return def;
    }

private:
    template <typename Valid>
    int checked(const QString &section, const QString &key, int def, Valid valid, const QString &allowed) const
    {
        // The default goes in as text, so only keys that are present can be reported; " 42 "
        // passes after trimming.
        const QString v = ini_.readString(section, key, QString::number(def));
        bool ok = false;
        const int n = v.trimmed().toInt(&ok, 10);
        // Not a number is reported without an allowed range, and out of range is reported with
        // one.
        if (!ok) {
            report(section, key, v, def, {});
            return def;
        }
        if (!valid(n)) {
            report(section, key, v, def, allowed);
            return def;
        }
        return n;
    }

    void report(const QString &section, const QString &key, const QString &value, int def,
                const QString &allowed) const
    {
        if (bad_)
            bad_->push_back({section, key, value, QString::number(def), allowed});
    }

    const IniFile &ini_;
    std::vector<BadSetting> *bad_;
};

void putExitSettings(IniFile::Edit &edit, const ExitSettings &s)
{
    auto put = [&](const QString &section, const QString &key, const QString &value) {
        edit.writeString(section, key, value);
    };
    auto num = [&](const QString &section, const QString &key, int value) { edit.writeInteger(section, key, value); };

    // "key=" would read back as an empty folder rather than the default, so an empty folder is
    // saved as "/".
    put(kConfig, QStringLiteral("diretorio"), s.diretorio.isEmpty() ? QStringLiteral("/") : s.diretorio);
    put(kConfig, QStringLiteral("Mix"), s.mix);
    put(kConfig, QStringLiteral("Fade"), s.fade);
    // Read back as "Agc"; section and key names match without regard to case, so this is the same
    // key.
    put(kConfig, QStringLiteral("AGC"), s.agc);
    put(kConfig, QStringLiteral("clock"), s.clock);
    num(kConfig, QStringLiteral("vol_final"), s.vol_final);
    num(kConfig, QStringLiteral("monitor_out"), s.monitor_out);
    put(kConfig, QStringLiteral("stopblank"), s.stopblank);
    put(kConfig, QStringLiteral("stop_and_play"), s.stop_and_play);

    num(kSize, QStringLiteral("height"), s.height);
    num(kSize, QStringLiteral("width"), s.width);
    num(kSize, QStringLiteral("left"), s.left);
    num(kSize, QStringLiteral("top"), s.top);
    num(kSize, QStringLiteral("jinglesize"), s.jinglesize);
    put(kSize, QStringLiteral("state"), s.state);
    num(kSize, QStringLiteral("width_P1L"), s.width_P1L);
    num(kSize, QStringLiteral("flb_name_width"), s.flb_name_width);
    num(kSize, QStringLiteral("flb_size_width"), s.flb_size_width);
    num(kSize, QStringLiteral("flb_date_width"), s.flb_date_width);
    num(kSize, QStringLiteral("flb_dir_width"), s.flb_dir_width);
    num(kSize, QStringLiteral("flb_font_size"), s.flb_font_size);

    num(kFavorites, QStringLiteral("favorites_fontsize"), s.favorites_fontsize);
    num(kFavorites, QStringLiteral("active_page"), s.active_page);
}

struct AgcKey {
    const char *key;
    const char *defaultText;
    // A pointer to member, so one loop can fill or reset any of the five floats.
    float AgcSettingValues::*field;
    float lo, hi;
    bool loExcluded;
};

// The ranges are those the gain-control effect accepts; outside them it would not run.
const AgcKey kAgcKeys[5] = {
    {"gain", "1.00", &AgcSettingValues::gain, 0.0f, 1000.0f, true},
    {"Target", "0.75", &AgcSettingValues::target, 0.0f, 1.0f, true},
    {"Quiet", "0.02", &AgcSettingValues::quiet, 0.0f, 1.0f, true},
    {"Rate", "0.02", &AgcSettingValues::rate, 0.0f, 1.0f, false},
    {"Delay", "0.50", &AgcSettingValues::delay, 0.0f, 3600.0f, false},
};

bool inRange(const AgcKey &k, float v)
{
    // NaN fails every comparison, so it is out of range too.
    return (k.loExcluded ? v > k.lo : v >= k.lo) && v <= k.hi;
}

// Converts the five texts; `failed[i]` tells which could not be converted.
bool convertAll(const QString (&texts)[5], bool withSeparator, float (&out)[5], bool (&failed)[5])
{
    const QLocale system = QLocale::system();
    bool all = true;
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        // With `withSeparator`, each text first goes through converte(). Either way toFloat uses
        // the system locale, so the decimal separator follows the machine's settings.
        const QString t = withSeparator ? converte(texts[i]) : texts[i];
        out[i] = system.toFloat(t.trimmed(), &ok);
        failed[i] = !ok;
        all = all && ok;
    }
    // True only when all five texts converted.
    return all;
}

} // namespace

AppSettings defaultSettings(const AppPaths &paths)
{
    AppSettings s;
    s.diretorio = paths.musicFolder;
    s.language = paths.programFolder + QStringLiteral("english.lng");
    s.logs = paths.dataFolder + QStringLiteral("logs/");
    s.scripts = paths.dataFolder + QStringLiteral("scripts/");
    s.studio = QSysInfo::machineHostName();
    return s;
}

bool readAgcValues(const IniFile &ini, AgcSettingValues *out, std::vector<BadSetting> *bad)
{
    QString texts[5];
    for (int i = 0; i < 5; ++i)
        texts[i] = ini.readString(kAgc, QString::fromLatin1(kAgcKeys[i].key), QString::fromLatin1(kAgcKeys[i].defaultText));
    float v[5] = {};
    bool failed[5] = {};
    // The second pass, on the raw texts, runs only when the first one fails. On a second failure
    // `failed` holds the second pass's result, and *out is left as it was, so readSettings keeps
    // the defaults already in s.agcValues.
    if (!convertAll(texts, true, v, failed) && !convertAll(texts, false, v, failed)) {
        if (bad) {
            for (int i = 0; i < 5; ++i) {
                if (failed[i])
                    bad->push_back({kAgc, QString::fromLatin1(kAgcKeys[i].key), texts[i],
                                    QString::fromLatin1(kAgcKeys[i].defaultText), {}});
            }
        }
        return false;
    }
    const AgcSettingValues defaults;
    for (int i = 0; i < 5; ++i) {
        const AgcKey &k = kAgcKeys[i];
        if (inRange(k, v[i])) {
            out->*k.field = v[i];
            continue;
        }
        // An out-of-range value takes the default of a default-constructed AgcSettingValues,
        // reported as, for example, "above 0 to 1" for Target "1.5".
        out->*k.field = defaults.*k.field;
        if (bad)
            bad->push_back({kAgc, QString::fromLatin1(k.key), texts[i], QString::fromLatin1(k.defaultText),
                            QStringLiteral("%1%2 to %3").arg(k.loExcluded ? QStringLiteral("above ") : QString())
                                .arg(k.lo)
                                .arg(k.hi)});
    }
    return true;
}

AppSettings readSettings(const IniFile &ini, const AppPaths &paths, std::vector<BadSetting> *bad)
{
    // Starting from the defaults lets every missing key keep its default.
    AppSettings s = defaultSettings(paths);
    const Reader r(ini, bad);

    s.pri_vez = r.text(kConfig, QStringLiteral("pri_vez"), s.pri_vez);
    s.canal1 = r.number(kConfig, QStringLiteral("Canal 1"), s.canal1, kDevice);
    s.canal2 = r.number(kConfig, QStringLiteral("Canal 2"), s.canal2, kDevice);
    s.canal3 = r.number(kConfig, QStringLiteral("Canal 3"), s.canal3, kDevice);
    s.cue = r.number(kConfig, QStringLiteral("Cue"), s.cue, kDevice);
    s.diretorio = r.text(kConfig, QStringLiteral("diretorio"), s.diretorio);
    s.clock = r.text(kConfig, QStringLiteral("clock"), s.clock);
    s.mix = r.text(kConfig, QStringLiteral("Mix"), s.mix);
    s.fade = r.text(kConfig, QStringLiteral("Fade"), s.fade);
    s.agc = r.text(kConfig, QStringLiteral("Agc"), s.agc);
    s.time_mix = r.number(kConfig, QStringLiteral("time_mix"), s.time_mix, kMilliseconds);
    s.timefadein = r.number(kConfig, QStringLiteral("timefadein"), s.timefadein, kMilliseconds);
    s.timefadeout = r.number(kConfig, QStringLiteral("timefadeout"), s.timefadeout, kMilliseconds);
    s.timefademic = r.number(kConfig, QStringLiteral("timefademic"), s.timefademic, kMilliseconds);
    s.stop_and_play = r.text(kConfig, QStringLiteral("stop_and_play"), s.stop_and_play);
    s.letras = r.text(kConfig, QStringLiteral("Letras"), s.letras);
    s.serial = r.text(kConfig, QStringLiteral("Serial"), s.serial);
    s.serial_port = r.text(kConfig, QStringLiteral("serial_port"), s.serial_port);
    s.vol_final = r.number(kConfig, QStringLiteral("vol_final"), s.vol_final, kMicLevel);
    s.monitor_out = r.number(kConfig, QStringLiteral("monitor_out"), s.monitor_out, kMonitor);
    s.stopblank = r.text(kConfig, QStringLiteral("stopblank"), s.stopblank);
    s.use_tag = r.text(kConfig, QStringLiteral("use_tag"), s.use_tag);
    s.language = r.text(kLanguage, QStringLiteral("Language"), s.language);

    s.logs = r.text(kFiles, QStringLiteral("logs"), s.logs);
    s.scripts = r.text(kFiles, QStringLiteral("scripts"), s.scripts);
    s.pasta_time = r.text(kFiles, QStringLiteral("pasta_time"), s.pasta_time);
    s.rec_log = r.text(kFiles, QStringLiteral("rec_log"), s.rec_log);

    s.height = r.number(kSize, QStringLiteral("height"), s.height, kWindowSize);
    s.width = r.number(kSize, QStringLiteral("width"), s.width, kWindowSize);
    // Negatives pass the range check unreported and are raised to 0.
    s.left = std::max(0, r.number(kSize, QStringLiteral("left"), s.left, kPosition));
    s.top = std::max(0, r.number(kSize, QStringLiteral("top"), s.top, kPosition));
    s.state = r.text(kSize, QStringLiteral("state"), s.state);
    s.jinglesize = r.number(kSize, QStringLiteral("jinglesize"), s.jinglesize, kFontSize);
    s.width_P1L = r.number(kSize, QStringLiteral("width_P1L"), s.width_P1L, kWidth);
    s.flb_name_width = r.number(kSize, QStringLiteral("flb_name_width"), s.flb_name_width, kWidth);
    s.flb_size_width = r.number(kSize, QStringLiteral("flb_size_width"), s.flb_size_width, kWidth);
    s.flb_date_width = r.number(kSize, QStringLiteral("flb_date_width"), s.flb_date_width, kWidth);
    s.flb_dir_width = r.number(kSize, QStringLiteral("flb_dir_width"), s.flb_dir_width, kWidth);
    // Sizes up to 72 pass the range check, but anything above 14 is lowered to 14 without a
    // report.
    s.flb_font_size = std::min(14, r.number(kSize, QStringLiteral("flb_font_size"), s.flb_font_size, kFontSize));

    readAgcValues(ini, &s.agcValues, bad);

    s.favorites_fontsize = r.integer(kFavorites, QStringLiteral("favorites_fontsize"), s.favorites_fontsize, kFontSize);
    // qtde is capped at 100, so the loop below reads at most favorite_1 to favorite_100. A missing
    // entry adds an empty text, so `favorites` always holds qtde entries.
    s.qtde = r.integer(kFavorites, QStringLiteral("qtde"), s.qtde, kFavouriteCount);
    for (int n = 1; n <= s.qtde; ++n)
        s.favorites << r.text(kFavorites, QStringLiteral("favorite_%1").arg(n), QString());
    s.active_page = r.integer(kFavorites, QStringLiteral("active_page"), s.active_page, kFavouriteIndex);

    s.color_cart = r.colour(kColor, QStringLiteral("color_cart"), s.color_cart);
    s.color_font = r.colour(kColor, QStringLiteral("color_font"), s.color_font);

    s.clock_fmt = r.text(kConfig, QStringLiteral("clock_fmt"), s.clock_fmt);
    s.server_buffer_ms = r.number(kConfig, QStringLiteral("server_buffer_ms"), s.server_buffer_ms, kServerBuffer);

    // The countdown is on unless the value is exactly "0". The switches below are on only for
    // exactly "1", so "yes" counts as off; values are trimmed, so " 1" counts as on.
    s.cartCountdown = r.text(kWall, QStringLiteral("countdown"), QStringLiteral("1")) != QStringLiteral("0");
    s.endingSoonSeconds = r.number(kWall, QStringLiteral("ending_soon_s"), s.endingSoonSeconds, kWarningSeconds);
    s.stopAllKey = r.text(kWall, QStringLiteral("stop_all_key"), s.stopAllKey);

    s.osc = r.text(kRemote, QStringLiteral("osc"), QStringLiteral("0")) == QStringLiteral("1");
    s.oscPort = r.number(kRemote, QStringLiteral("osc_port"), s.oscPort, kPort);
    s.http = r.text(kRemote, QStringLiteral("http"), QStringLiteral("0")) == QStringLiteral("1");
    s.httpPort = r.number(kRemote, QStringLiteral("http_port"), s.httpPort, kPort);
    s.remoteBind = r.text(kRemote, QStringLiteral("bind"), s.remoteBind).trimmed();
    s.remoteToken = r.text(kRemote, QStringLiteral("token"), QString());

    s.nowPlayingFile = r.text(kNowPlaying, QStringLiteral("file"), QString()).trimmed();
    s.nowPlayingTemplate = r.text(kNowPlaying, QStringLiteral("template"), QString());
    s.nowPlayingJingles = r.text(kNowPlaying, QStringLiteral("jingles"), QStringLiteral("0")) == QStringLiteral("1");
    s.icecastHost = r.text(kIcecast, QStringLiteral("host"), QString()).trimmed();
    s.icecastPort = r.number(kIcecast, QStringLiteral("port"), s.icecastPort, kPort);
    s.icecastMount = r.text(kIcecast, QStringLiteral("mount"), QString()).trimmed();
    s.icecastUser = r.text(kIcecast, QStringLiteral("user"), s.icecastUser);
    s.icecastPassword = r.text(kIcecast, QStringLiteral("password"), QString());
    s.midiInput = r.text(kMidi, QStringLiteral("input"), QString()).trimmed();
    s.midiOutput = r.text(kMidi, QStringLiteral("output"), QString()).trimmed();
    s.midiApi = r.text(kMidi, QStringLiteral("api"), s.midiApi).trimmed();
    for (int n = 1; n <= kMaxMidiBindings; ++n) {
        const QString line = r.text(kMidi, QStringLiteral("map%1").arg(n), QString()).trimmed();
        if (line.isEmpty())
            break;
        s.midiMap << line;
    }

    s.dbConninfo = r.text(kDatabase, QStringLiteral("conninfo"), QString()).trimmed();
    s.studio = r.text(kDatabase, QStringLiteral("studio"), s.studio).trimmed();
    if (s.studio.isEmpty())
        s.studio = defaultSettings(paths).studio;

    auto on = [&](const QString &key) { return r.text(kLoudness, key, QStringLiteral("0")) == QStringLiteral("1"); };
    s.loudness.players = on(QStringLiteral("normalise_players"));
    s.loudness.jingles = on(QStringLiteral("normalise_jingles"));
    s.loudness.cue = on(QStringLiteral("normalise_cue"));
    s.loudness.listColumn = on(QStringLiteral("list_column"));
    s.loudness.targetLufs = r.decimal(kLoudness, QStringLiteral("target"), s.loudness.targetLufs, kMinTargetLufs, kMaxTargetLufs);
    s.loudness.maxBoostDb = r.decimal(kLoudness, QStringLiteral("max_boost"), s.loudness.maxBoostDb, 0.0, kMaxBoostLimitDb);
    return s;
}

QString describeBadSettings(const std::vector<BadSetting> &bad, const QString &file)
{
    QString text = QStringLiteral("Some values in the settings file %1 are not numbers or are out of range; "
                                  "their defaults are used:")
                       .arg(file);
    for (const BadSetting &b : bad) {
        // Example: "abc" for a numeric key gives `[Section] key = "abc" (default N)`; a value out
        // of range adds "; allowed" and its range before the closing parenthesis.
        text += QStringLiteral("\n[%1] %2 = \"%3\" (default %4").arg(b.section, b.key, b.value, b.defaultText);
        if (!b.allowed.isEmpty())
            text += QStringLiteral("; allowed ") + b.allowed;
        text += u')';
    }
    return text;
}

ExitSettings exitSettingsFrom(const AppSettings &s)
{
    // Only the fields putExitSettings writes are copied; the others, such as ports, language or
    // loudness, are not saved by the exit save.
    ExitSettings e;
    e.diretorio = s.diretorio;
    e.mix = s.mix;
    e.fade = s.fade;
    e.agc = s.agc;
    e.clock = s.clock;
    e.vol_final = s.vol_final;
    e.monitor_out = s.monitor_out;
    e.stopblank = s.stopblank;
    e.stop_and_play = s.stop_and_play;
    e.height = s.height;
    e.width = s.width;
    e.left = s.left;
    e.top = s.top;
    e.jinglesize = s.jinglesize;
    e.state = s.state;
    e.width_P1L = s.width_P1L;
    e.flb_name_width = s.flb_name_width;
    e.flb_size_width = s.flb_size_width;
    e.flb_date_width = s.flb_date_width;
    e.flb_dir_width = s.flb_dir_width;
    e.flb_font_size = s.flb_font_size;
    e.favorites_fontsize = s.favorites_fontsize;
    e.active_page = s.active_page;
    return e;
}

bool writeExitSettings(IniFile &ini, const ExitSettings &s)
{
    // One replacement of the file for all keys: a kill or a failure part-way leaves the
    // previous save whole instead of a mix of two.
    return ini.edit([&s](IniFile::Edit &edit) { putExitSettings(edit, s); });
}

} // namespace qv

