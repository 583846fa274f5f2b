#include "settings.h"

#include "time_texts.h"

#include <QFileInfo>
#include <QLocale>

namespace qv {

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kFiles = QStringLiteral("Files");
const QString kSize = QStringLiteral("Size");
const QString kLanguage = QStringLiteral("Language");
const QString kAgc = QStringLiteral("AGC");
const QString kColor = QStringLiteral("Color");
const QString kFavorites = QStringLiteral("FAVORITES");

class Reader {
public:
    Reader(const IniFile &ini, std::vector<BadSetting> *bad) : ini_(ini), bad_(bad) {}

    QString text(const QString &section, const QString &key, const QString &def) const
    {
        return ini_.readString(section, key, def);
    }

    // A number read as text and converted; a text that is not a number is reported.
    int number(const QString &section, const QString &key, int def) const
    {
        const QString v = ini_.readString(section, key, QString::number(def));
        bool ok = false;
        const int n = v.trimmed().toInt(&ok, 10);
        if (ok)
            return n;
        if (bad_)
            bad_->push_back({section, key, v, QString::number(def)});
        return def;
    }

    int integer(const QString &section, const QString &key, int def) const
    {
        return ini_.readInteger(section, key, def);
    }

private:
    const IniFile &ini_;
    std::vector<BadSetting> *bad_;
};

void putExitSettings(IniFile::Edit &edit, const ExitSettings &s)
{
    auto put = [&](const QString &section, const QString &key, const QString &value) {
        edit.writeString(section, key, value);
    };
    auto num = [&](const QString &section, const QString &key, int value) { edit.writeInteger(section, key, value); };

    put(kConfig, QStringLiteral("diretorio"), s.diretorio.isEmpty() ? QStringLiteral("/") : s.diretorio);
    put(kConfig, QStringLiteral("Mix"), s.mix);
    put(kConfig, QStringLiteral("Fade"), s.fade);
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

bool convertAll(const QString (&texts)[5], bool withSeparator, float (&out)[5])
{
    const QLocale system = QLocale::system();
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        const QString t = withSeparator ? converte(texts[i]) : texts[i];
        out[i] = system.toFloat(t.trimmed(), &ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

AppSettings defaultSettings(const AppPaths &paths)
{
    AppSettings s;
    s.diretorio = paths.musicFolder;
    s.language = paths.programFolder + QStringLiteral("english.lng");
    s.logs = paths.dataFolder + QStringLiteral("logs/");
    s.scripts = paths.dataFolder + QStringLiteral("scripts/");
    return s;
}

bool readAgcValues(const IniFile &ini, AgcSettingValues *out)
{
    const AgcSettingValues d;
    const QString texts[5] = {
        ini.readString(kAgc, QStringLiteral("gain"), QStringLiteral("1.00")),
        ini.readString(kAgc, QStringLiteral("Target"), QStringLiteral("0.75")),
        ini.readString(kAgc, QStringLiteral("Quiet"), QStringLiteral("0.02")),
        ini.readString(kAgc, QStringLiteral("Rate"), QStringLiteral("0.02")),
        ini.readString(kAgc, QStringLiteral("Delay"), QStringLiteral("0.50")),
    };
    float v[5] = {};
    if (!convertAll(texts, true, v) && !convertAll(texts, false, v))
        return false;
    out->gain = v[0];
    out->target = v[1];
    out->quiet = v[2];
    out->rate = v[3];
    out->delay = v[4];
    return true;
}

AppSettings readSettings(const IniFile &ini, const AppPaths &paths, std::vector<BadSetting> *bad)
{
    AppSettings s = defaultSettings(paths);
    const Reader r(ini, bad);

    s.pri_vez = r.text(kConfig, QStringLiteral("pri_vez"), s.pri_vez);
    s.canal1 = r.number(kConfig, QStringLiteral("Canal 1"), s.canal1);
    s.canal2 = r.number(kConfig, QStringLiteral("Canal 2"), s.canal2);
    s.canal3 = r.number(kConfig, QStringLiteral("Canal 3"), s.canal3);
    s.cue = r.number(kConfig, QStringLiteral("Cue"), s.cue);
    s.diretorio = r.text(kConfig, QStringLiteral("diretorio"), s.diretorio);
    s.clock = r.text(kConfig, QStringLiteral("clock"), s.clock);
    s.mix = r.text(kConfig, QStringLiteral("Mix"), s.mix);
    s.fade = r.text(kConfig, QStringLiteral("Fade"), s.fade);
    s.agc = r.text(kConfig, QStringLiteral("Agc"), s.agc);
    s.time_mix = r.number(kConfig, QStringLiteral("time_mix"), s.time_mix);
    s.timefadein = r.number(kConfig, QStringLiteral("timefadein"), s.timefadein);
    s.timefadeout = r.number(kConfig, QStringLiteral("timefadeout"), s.timefadeout);
    s.timefademic = r.number(kConfig, QStringLiteral("timefademic"), s.timefademic);
    s.stop_and_play = r.text(kConfig, QStringLiteral("stop_and_play"), s.stop_and_play);
    s.letras = r.text(kConfig, QStringLiteral("Letras"), s.letras);
    s.serial = r.text(kConfig, QStringLiteral("Serial"), s.serial);
    s.vol_final = r.number(kConfig, QStringLiteral("vol_final"), s.vol_final);
    s.monitor_out = r.number(kConfig, QStringLiteral("monitor_out"), s.monitor_out);
    s.stopblank = r.text(kConfig, QStringLiteral("stopblank"), s.stopblank);
    s.use_tag = r.text(kConfig, QStringLiteral("use_tag"), s.use_tag);
    s.language = r.text(kLanguage, QStringLiteral("Language"), s.language);

    s.logs = r.text(kFiles, QStringLiteral("logs"), s.logs);
    s.scripts = r.text(kFiles, QStringLiteral("scripts"), s.scripts);
    s.pasta_time = r.text(kFiles, QStringLiteral("pasta_time"), s.pasta_time);
    s.rec_log = r.text(kFiles, QStringLiteral("rec_log"), s.rec_log);

    s.height = r.number(kSize, QStringLiteral("height"), s.height);
    s.width = r.number(kSize, QStringLiteral("width"), s.width);
    s.left = std::max(0, r.number(kSize, QStringLiteral("left"), s.left));
    s.top = std::max(0, r.number(kSize, QStringLiteral("top"), s.top));
    s.state = r.text(kSize, QStringLiteral("state"), s.state);
    s.jinglesize = r.number(kSize, QStringLiteral("jinglesize"), s.jinglesize);
    s.width_P1L = r.number(kSize, QStringLiteral("width_P1L"), s.width_P1L);
    s.flb_name_width = r.number(kSize, QStringLiteral("flb_name_width"), s.flb_name_width);
    s.flb_size_width = r.number(kSize, QStringLiteral("flb_size_width"), s.flb_size_width);
    s.flb_date_width = r.number(kSize, QStringLiteral("flb_date_width"), s.flb_date_width);
    s.flb_dir_width = r.number(kSize, QStringLiteral("flb_dir_width"), s.flb_dir_width);
    s.flb_font_size = std::min(14, r.number(kSize, QStringLiteral("flb_font_size"), s.flb_font_size));

    if (!readAgcValues(ini, &s.agcValues) && bad) {
        bad->push_back({kAgc, QStringLiteral("gain, Target, Quiet, Rate, Delay"),
                        QStringLiteral("(one of them)"), QStringLiteral("1.00, 0.75, 0.02, 0.02, 0.50")});
    }

    s.favorites_fontsize = r.integer(kFavorites, QStringLiteral("favorites_fontsize"), s.favorites_fontsize);
    s.qtde = r.integer(kFavorites, QStringLiteral("qtde"), s.qtde);
    for (int n = 1; n <= s.qtde; ++n)
        s.favorites << r.text(kFavorites, QStringLiteral("favorite_%1").arg(n), QString());
    s.active_page = r.integer(kFavorites, QStringLiteral("active_page"), s.active_page);

    s.color_cart = r.number(kColor, QStringLiteral("color_cart"), s.color_cart);
    s.color_font = r.number(kColor, QStringLiteral("color_font"), s.color_font);

    s.clock_fmt = r.text(kConfig, QStringLiteral("clock_fmt"), s.clock_fmt);
    if (QFileInfo(s.language).fileName() == QStringLiteral("espanol.lng"))
        s.clock_fmt = QStringLiteral("0");
    return s;
}

QString describeBadSettings(const std::vector<BadSetting> &bad, const QString &file)
{
    QString text = QStringLiteral("Some values in the settings file %1 are not numbers; their defaults are used:").arg(file);
    for (const BadSetting &b : bad)
        text += QStringLiteral("\n[%1] %2 = \"%3\" (default %4)").arg(b.section, b.key, b.value, b.defaultText);
    return text;
}

ExitSettings exitSettingsFrom(const AppSettings &s)
{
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

