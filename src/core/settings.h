#pragma once
// The program's settings: every key with its default, read at start in a fixed order
// and written at exit. The file format itself is IniFile's business.
#include "audio/audio_types.h"
#include "app_paths.h"
#include "ini_file.h"
#include "loudness.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

struct AgcSettingValues {
    float gain = 1.00f;
    float target = 0.75f;
    float quiet = 0.02f;
    float rate = 0.02f;
    float delay = 0.50f; // seconds
};

// MIDI bindings the settings hold at most (map1 .. map256).
inline constexpr int kMaxMidiBindings = 256;

// Value of the system colour clBtnFace as the settings store it.
inline constexpr int kClBtnFace = -16777201;

struct AppSettings {
    // [Config]
    QString pri_vez = QStringLiteral("1");
    int canal1 = 1, canal2 = 1, canal3 = 1, cue = 1;
    QString diretorio;
    QString clock = QStringLiteral("1");
    QString mix = QStringLiteral("0");
    QString fade = QStringLiteral("0");
    QString agc = QStringLiteral("0");
    int time_mix = 4000, timefadein = 4000, timefadeout = 4000, timefademic = 2000;
    QString stop_and_play = QStringLiteral("1");
    QString letras = QStringLiteral("0");
    QString serial = QStringLiteral("0");
    QString serial_port = QStringLiteral("/dev/ttyS0"); // the fader start's port
    int vol_final = -2000;
    int monitor_out = 1;
    QString stopblank = QStringLiteral("0");
    QString use_tag = QStringLiteral("0");
    QString clock_fmt = QStringLiteral("1");
    // What a sound server holds of each output's mix while something plays (ms), from the
    // next start: a margin against dropouts, and the delay of a cart fired over another.
    int server_buffer_ms = kDefaultServerBufferMs;
    // [Wall]
    bool cartCountdown = true;  // a playing cart and jingle count their time down
    int endingSoonSeconds = 10; // the last seconds of an item flash; 0: no warning
    QString stopAllKey = QStringLiteral("Esc"); // fades out everything on air (a key sequence's text)
    // [Remote]
    bool osc = false;                              // OSC over UDP, off until switched on
    int oscPort = 9000;
    bool http = false;                             // the HTTP API, WebSocket and web wall
    int httpPort = 8765;
    QString remoteBind = QStringLiteral("127.0.0.1"); // any other address needs the token
    QString remoteToken;
    // [NowPlaying] what goes on air, written to a file (empty: none) from a template
    QString nowPlayingFile;
    QString nowPlayingTemplate;                    // empty: "{artist} - {title}"
    bool nowPlayingJingles = false;
    // [Icecast] the web stream whose title follows what plays (no host: off)
    QString icecastHost;
    int icecastPort = 8000;
    QString icecastMount;
    QString icecastUser = QStringLiteral("source");
    QString icecastPassword;
    // [Midi] pads bound to actions ("note 1 36 cart/fire 5"); no input: MIDI off
    QString midiInput, midiOutput;
    QString midiApi = QStringLiteral("alsa");
    QStringList midiMap; // map1, map2, ... in order
    // [Database] The station's PostgreSQL database that also gets the play log; a libpq
    // connection string, empty: none. No password here: libpq reads .pgpass or PGPASSFILE.
    QString dbConninfo;
    QString studio; // the name this studio's rows carry; default the host name
    // [Loudness]: normalisation of the players, the jingles and the cue to one loudness
    LoudnessSettings loudness;
    // [Language]
    QString language;
    // [Files]
    QString logs, scripts, pasta_time;
    QString rec_log = QStringLiteral("0");
    // [Size]
    int height = 600, width = 800, left = 0, top = 0;
    QString state = QStringLiteral("wsnormal");
    int jinglesize = 8, width_P1L = 736;
    int flb_name_width = 225, flb_size_width = 75, flb_date_width = 75, flb_dir_width = 150;
    int flb_font_size = 10;
    // [AGC]
    AgcSettingValues agcValues;
    // [FAVORITES]
    int favorites_fontsize = 8, qtde = 10, active_page = 0;
    QStringList favorites; // favorite_1 .. favorite_qtde
    // [Color]
    int color_cart = kClBtnFace, color_font = kClBtnFace;
};

// A value that should have been a number and was not, or a number outside the range the
// program can work with; the default was used instead.
struct BadSetting {
    QString section, key, value, defaultText;
    QString allowed; // the range, for a number out of it; empty for a text that is no number
};

// Defaults that depend on where the program runs.
AppSettings defaultSettings(const AppPaths &paths);

// Reads every key in the start-up order. Values that are not numbers where numbers are
// expected, and numbers outside the range the program can work with, are listed in `bad`
// and replaced by their defaults.
AppSettings readSettings(const IniFile &ini, const AppPaths &paths, std::vector<BadSetting> *bad);

// Reads the five gain-control values: first with the system's decimal separator, then as
// they stand; false when both readings fail for any of them (defaults then stay in `out`,
// and the keys that could not be read are listed in `bad`). A value that is read but lies
// outside what the effect accepts (NaN and infinities included) gets its default and is
// listed too.
bool readAgcValues(const IniFile &ini, AgcSettingValues *out, std::vector<BadSetting> *bad = nullptr);

// One message naming every bad value, for the operator.
QString describeBadSettings(const std::vector<BadSetting> &bad, const QString &file);

// What the main window writes at exit, in the order it writes it.
struct ExitSettings {
    QString diretorio, mix, fade, agc, clock;
    int vol_final = -2000, monitor_out = 1;
    QString stopblank, stop_and_play;
    int height = 600, width = 800, left = 0, top = 0, jinglesize = 8;
    QString state;
    int width_P1L = 736, flb_name_width = 225, flb_size_width = 75, flb_date_width = 75, flb_dir_width = 150,
        flb_font_size = 10;
    int favorites_fontsize = 8, active_page = 0;

    bool operator==(const ExitSettings &) const = default;
};

// The exit values that come straight from the settings in memory; the window fills in
// its own size, position and state.
ExitSettings exitSettingsFrom(const AppSettings &s);

// False when some key could not be written (the file keeps what it had).
bool writeExitSettings(IniFile &ini, const ExitSettings &s);

} // namespace qv
