#include "config_model.h"

#include "core/app_paths.h"
#include "core/ini_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qv {

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kFiles = QStringLiteral("Files");
const QString kWall = QStringLiteral("Wall");
const QString kRemote = QStringLiteral("Remote");
const QString kNowPlaying = QStringLiteral("NowPlaying");
const QString kIcecast = QStringLiteral("Icecast");
const QString kMidi = QStringLiteral("Midi");
const QString kColor = QStringLiteral("Color");
const QString kLanguage = QStringLiteral("Language");
const QString kLoudness = QStringLiteral("Loudness");

QString onOff(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool isOn(const QString &s)
{
    return s == QStringLiteral("1");
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Creation failures are not reported here: a logs folder that is still missing is named
// with the first line that cannot be written, and a scripts folder when a page is saved.
void createFolder(const QString &folder)
{
    QString ignored;
    ensureFolder(folder, &ignored);
}

// A folder, device or pipe where the settings file should be: the start-up check has named
// it and the run keeps its changes in memory only.
bool settingsPathUsable(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

} // namespace

void ConfigControls::setLetras(bool on)
{
    ck_letras = on;
    if (on)
        ck_function = false;
}

void ConfigControls::setFunction(bool on)
{
    ck_function = on;
    if (on)
        ck_letras = false;
}

qint32 ConfigModel::cartColourFor(qint32 chosen)
{
    if (chosen == kPureRed)
        return kRedForCarts;
    if (chosen == kPureYellow)
        return kYellowForCarts;
    return chosen;
}

std::optional<int> ConfigModel::parseTime(const QString &text)
{
    const QString t = text.trimmed();
    // Digits only, as the field takes them: no sign, no blank inside. A blank field is no
    // time either: taken as 0 it would switch a fade or the mix off without a word.
    if (t.isEmpty() || t.size() > 4 || !std::all_of(t.begin(), t.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; }))
        return std::nullopt;
    return t.toInt();
}

ConfigModel::ConfigModel(AppSettings &cfg, QString settingsFile) : cfg_(cfg), settingsFile_(std::move(settingsFile)) {}

QStringList ConfigModel::deviceEntries() const
{
    QStringList entries;
    if (!hooks.listOutputs)
        return entries;
    for (const OutputEntry &o : hooks.listOutputs())
        entries << (o.enabled ? o.name : o.name + QStringLiteral("-disabled"));
    return entries;
}

ConfigControls ConfigModel::controlsFromSettings() const
{
    ConfigControls c;
    c.devices = deviceEntries();
    const int stored[kDeviceLists] = {cfg_.canal1, cfg_.canal2, cfg_.canal3, cfg_.cue};
    for (int i = 0; i < kDeviceLists; ++i)
        c.device[i] = stored[i] >= 0 && stored[i] < c.devices.size() ? stored[i] : -1;
    const int times[kTimeFields] = {cfg_.time_mix, cfg_.timefadein, cfg_.timefadeout, cfg_.timefademic};
    for (int i = 0; i < kTimeFields; ++i)
        c.times[i] = QString::number(times[i]);
    // Both boxes follow the setting, so the dialog never shows a choice that is not stored.
    c.setLetras(cfg_.letras == QStringLiteral("1"));
    c.setFunction(cfg_.letras == QStringLiteral("2"));
    c.ck_serial = isOn(cfg_.serial);
    c.ck_agc = isOn(cfg_.agc);
    c.ck_stopblank = isOn(cfg_.stopblank);
    c.ck_tag = isOn(cfg_.use_tag);
    c.ck_log = isOn(cfg_.rec_log);
    c.ck_clock = isOn(cfg_.clock_fmt);
    c.serialPort = cfg_.serial_port;
    c.logs = cfg_.logs;
    c.scripts = cfg_.scripts;
    c.pastaTime = cfg_.pasta_time;
    c.colorCart = cfg_.color_cart;
    c.colorFont = cfg_.color_font;
    c.serverBufferMs = cfg_.server_buffer_ms;
    c.countdown = cfg_.cartCountdown;
    c.endingSoonSeconds = cfg_.endingSoonSeconds;
    c.stopAllKey = cfg_.stopAllKey;
    c.remote = remoteFromSettings();
    c.loudness = cfg_.loudness;
    return c;
}

RemoteControls ConfigModel::remoteFromSettings() const
{
    return {cfg_.osc,        cfg_.http,        cfg_.oscPort,           cfg_.httpPort,       cfg_.remoteBind,
            cfg_.remoteToken, cfg_.nowPlayingFile, cfg_.nowPlayingTemplate, cfg_.nowPlayingJingles, cfg_.icecastHost,
            cfg_.icecastMount, cfg_.icecastUser, cfg_.icecastPassword, cfg_.icecastPort, cfg_.midiInput, cfg_.midiMap};
}

void ConfigModel::ck_agcClick(bool on)
{
    cfg_.agc = onOff(on);
    if (hooks.agcSwitched)
        hooks.agcSwitched(on);
}

void ConfigModel::chooseCartColour(qint32 chosen)
{
    cfg_.color_cart = cartColourFor(chosen);
    if (hooks.cartColourChanged)
        hooks.cartColourChanged();
}

void ConfigModel::chooseFontColour(qint32 chosen)
{
    cfg_.color_font = chosen;
    if (hooks.cartFontColourChanged)
        hooks.cartFontColourChanged();
}

void ConfigModel::chooseLanguage(const QString &path)
{
    cfg_.language = path;
    if (hooks.loadLanguage)
        hooks.loadLanguage(path);
}

ConfigModel::OkResult ConfigModel::bt_okClick(const ConfigControls &c)
{
    OkResult result;
    // The time fields are checked before anything is stored, so a typing error never leaves
    // half of the dialog applied.
    std::array<int, kTimeFields> times{};
    for (int i = 0; i < kTimeFields; ++i) {
        const std::optional<int> t = parseTime(c.times[i]);
        if (!t) {
            result.badTime = TimeFieldError{i, c.times[i]};
            return result;
        }
        times[i] = *t;
    }

    // 1. The settings file: all keys are written in one replacement at the end.
    IniFile ini(settingsFile_);
    struct Write {
        QString section, key, value;
    };
    std::vector<Write> out;
    auto put = [&out](const QString &section, const QString &key, const QString &value) {
        out.push_back({section, key, value});
    };

    // 2. Devices: the new numbers apply to files opened from now on.
    int *numbers[kDeviceLists] = {&cfg_.canal1, &cfg_.canal2, &cfg_.canal3, &cfg_.cue};
    for (int i = 0; i < kDeviceLists; ++i) {
        *numbers[i] = c.device[i] >= 0 && c.device[i] < c.devices.size() ? c.device[i] : -1;
        if (hooks.initDevice)
            hooks.initDevice(*numbers[i]);
    }

    // 3.
    cfg_.pri_vez = QStringLiteral("0");
    put(kConfig, QStringLiteral("pri_vez"), cfg_.pri_vez);
    put(kConfig, QStringLiteral("Canal 1"), QString::number(cfg_.canal1));
    put(kConfig, QStringLiteral("Canal 2"), QString::number(cfg_.canal2));
    put(kConfig, QStringLiteral("Canal 3"), QString::number(cfg_.canal3));
    put(kConfig, QStringLiteral("Cue"), QString::number(cfg_.cue));

    // 4.
    cfg_.letras = c.ck_letras ? QStringLiteral("1") : c.ck_function ? QStringLiteral("2") : QStringLiteral("0");
    put(kConfig, QStringLiteral("Letras"), cfg_.letras);

    // 5. The port goes with the switch it serves.
    cfg_.serial = onOff(c.ck_serial);
    put(kConfig, QStringLiteral("Serial"), cfg_.serial);
    cfg_.serial_port = c.serialPort.trimmed();
    put(kConfig, QStringLiteral("serial_port"), cfg_.serial_port);

    // 6.
    cfg_.stopblank = onOff(c.ck_stopblank);
    put(kConfig, QStringLiteral("stopblank"), cfg_.stopblank);
    if (hooks.showInfinity)
        hooks.showInfinity(!c.ck_stopblank);

    // 7.
    cfg_.use_tag = onOff(c.ck_tag);
    put(kConfig, QStringLiteral("use_tag"), cfg_.use_tag);

    // 8.
    cfg_.time_mix = times[0];
    cfg_.timefadein = times[1];
    cfg_.timefadeout = times[2];
    cfg_.timefademic = times[3];
    put(kConfig, QStringLiteral("time_mix"), QString::number(cfg_.time_mix));
    put(kConfig, QStringLiteral("timefadein"), QString::number(cfg_.timefadein));
    put(kConfig, QStringLiteral("timefadeout"), QString::number(cfg_.timefadeout));
    put(kConfig, QStringLiteral("timefademic"), QString::number(cfg_.timefademic));

    // 9. The colours themselves changed when they were chosen.
    put(kColor, QStringLiteral("color_cart"), QString::number(cfg_.color_cart));
    put(kColor, QStringLiteral("color_font"), QString::number(cfg_.color_font));

    // 10.
    cfg_.scripts = withSlash(c.scripts.trimmed());
    createFolder(cfg_.scripts);
    if (hooks.scriptsFolderChanged)
        hooks.scriptsFolderChanged(cfg_.scripts);
    put(kFiles, QStringLiteral("scripts"), cfg_.scripts);

    // 11.
    cfg_.pasta_time = c.pastaTime.trimmed();
    if (!cfg_.pasta_time.isEmpty()) {
        cfg_.pasta_time = withSlash(cfg_.pasta_time);
        createFolder(cfg_.pasta_time);
    }
    put(kFiles, QStringLiteral("pasta_time"), cfg_.pasta_time);

    // 12. The switch line goes into the log while logging is on: after the new folder
    // exists, or before logging stops.
    const bool wasLogging = isOn(cfg_.rec_log);
    if (c.ck_log) {
        cfg_.logs = c.logs.trimmed();
        createFolder(cfg_.logs);
        put(kFiles, QStringLiteral("logs"), cfg_.logs);
        if (!wasLogging && hooks.writeLogSwitchLine)
            hooks.writeLogSwitchLine(true);
    } else if (wasLogging && hooks.writeLogSwitchLine) {
        hooks.writeLogSwitchLine(false);
    }
    cfg_.rec_log = onOff(c.ck_log);
    if (hooks.loggingSwitched)
        hooks.loggingSwitched(c.ck_log);
    put(kFiles, QStringLiteral("rec_log"), cfg_.rec_log);

    cfg_.server_buffer_ms = std::clamp(c.serverBufferMs, 10, 500);
    put(kConfig, QStringLiteral("server_buffer_ms"), QString::number(cfg_.server_buffer_ms));

    cfg_.cartCountdown = c.countdown;
    cfg_.endingSoonSeconds = std::clamp(c.endingSoonSeconds, 0, 600);
    cfg_.stopAllKey = c.stopAllKey.trimmed();
    put(kWall, QStringLiteral("countdown"), onOff(c.countdown));
    put(kWall, QStringLiteral("ending_soon_s"), QString::number(cfg_.endingSoonSeconds));
    put(kWall, QStringLiteral("stop_all_key"), cfg_.stopAllKey);
    if (hooks.wallSettingsChanged)
        hooks.wallSettingsChanged();

    const RemoteControls &r = c.remote;
    const bool remoteChanged = r != remoteFromSettings();
    cfg_.osc = r.osc;
    cfg_.oscPort = std::clamp(r.oscPort, 1, 65535);
    cfg_.http = r.http;
    cfg_.httpPort = std::clamp(r.httpPort, 1, 65535);
    cfg_.remoteBind = r.bind.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : r.bind.trimmed();
    cfg_.remoteToken = r.token;
    cfg_.nowPlayingFile = r.nowPlayingFile.trimmed();
    cfg_.nowPlayingTemplate = r.nowPlayingTemplate;
    cfg_.nowPlayingJingles = r.nowPlayingJingles;
    cfg_.icecastHost = r.icecastHost.trimmed();
    cfg_.icecastPort = std::clamp(r.icecastPort, 1, 65535);
    cfg_.icecastMount = r.icecastMount.trimmed();
    cfg_.icecastUser = r.icecastUser.trimmed();
    cfg_.icecastPassword = r.icecastPassword;
    put(kRemote, QStringLiteral("osc"), onOff(cfg_.osc));
    put(kRemote, QStringLiteral("osc_port"), QString::number(cfg_.oscPort));
    put(kRemote, QStringLiteral("http"), onOff(cfg_.http));
    put(kRemote, QStringLiteral("http_port"), QString::number(cfg_.httpPort));
    put(kRemote, QStringLiteral("bind"), cfg_.remoteBind);
    put(kRemote, QStringLiteral("token"), cfg_.remoteToken);
    put(kNowPlaying, QStringLiteral("file"), cfg_.nowPlayingFile);
    put(kNowPlaying, QStringLiteral("template"), cfg_.nowPlayingTemplate);
    put(kNowPlaying, QStringLiteral("jingles"), onOff(cfg_.nowPlayingJingles));
    put(kIcecast, QStringLiteral("host"), cfg_.icecastHost);
    put(kIcecast, QStringLiteral("port"), QString::number(cfg_.icecastPort));
    put(kIcecast, QStringLiteral("mount"), cfg_.icecastMount);
    put(kIcecast, QStringLiteral("user"), cfg_.icecastUser);
    put(kIcecast, QStringLiteral("password"), cfg_.icecastPassword);
    cfg_.midiInput = r.midiInput.trimmed();
    put(kMidi, QStringLiteral("input"), cfg_.midiInput);
    // Bindings are numbered from 1 without gaps; a shorter list empties the numbers after it.
    const int storedBindings = int(cfg_.midiMap.size());
    cfg_.midiMap.clear();
    for (const QString &line : r.midiMap)
        if (!line.trimmed().isEmpty() && cfg_.midiMap.size() < kMaxMidiBindings)
            cfg_.midiMap << line.simplified();
    for (int n = 1; n <= std::max<int>(storedBindings, int(cfg_.midiMap.size())); ++n)
        put(kMidi, QStringLiteral("map%1").arg(n), n <= cfg_.midiMap.size() ? cfg_.midiMap[n - 1] : QString());
    if (remoteChanged && hooks.remoteSettingsChanged)
        hooks.remoteSettingsChanged();

    // Normalisation applies to items opened from now on; one playing keeps its gain.
    cfg_.loudness = c.loudness;
    cfg_.loudness.targetLufs = std::clamp(c.loudness.targetLufs, kMinTargetLufs, kMaxTargetLufs);
    cfg_.loudness.maxBoostDb = std::clamp(c.loudness.maxBoostDb, 0.0, kMaxBoostLimitDb);
    put(kLoudness, QStringLiteral("normalise_players"), onOff(cfg_.loudness.players));
    put(kLoudness, QStringLiteral("normalise_jingles"), onOff(cfg_.loudness.jingles));
    put(kLoudness, QStringLiteral("normalise_cue"), onOff(cfg_.loudness.cue));
    put(kLoudness, QStringLiteral("list_column"), onOff(cfg_.loudness.listColumn));
    put(kLoudness, QStringLiteral("target"), QString::number(cfg_.loudness.targetLufs));
    put(kLoudness, QStringLiteral("max_boost"), QString::number(cfg_.loudness.maxBoostDb));
    if (hooks.loudnessSettingsChanged)
        hooks.loudnessSettingsChanged();

    // 13.
    cfg_.clock_fmt = onOff(c.ck_clock);
    put(kConfig, QStringLiteral("clock_fmt"), cfg_.clock_fmt);
    if (hooks.clockFormatChanged)
        hooks.clockFormatChanged();

    // 14. A language loaded in the dialog is the current one already.
    put(kLanguage, QStringLiteral("Language"), cfg_.language);

    // 16. (before 15: the gain-control values are read from the file as it now stands)
    if (settingsWritable && settingsPathUsable(settingsFile_)) {
        const bool written = ini.edit([&out](IniFile::Edit &e) {
            for (const Write &w : out)
                e.writeString(w.section, w.key, w.value);
        });
        if (!written)
            result.writeError = ini.errorString();
        // The access token and the stream's password are for the owner's eyes only.
        else if (!cfg_.remoteToken.isEmpty() || !cfg_.icecastPassword.isEmpty())
            QFile::setPermissions(settingsFile_, QFile::ReadOwner | QFile::WriteOwner);
    }

    // 15. Unreadable values keep the ones in use.
    AgcSettingValues agc = cfg_.agcValues;
    if (readAgcValues(ini, &agc)) {
        cfg_.agcValues = agc;
        if (hooks.agcValuesRead)
            hooks.agcValuesRead(agc);
    }
    return result;
}

} // namespace qv
