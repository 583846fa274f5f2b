#pragma once
// What the configuration dialog shows and stores, without widgets: which setting each
// control shows, the rules between controls (the two hotkey boxes, the reserved cart
// colours), and what OK writes, in its order. Everything OK or a click does outside the
// settings (sound cards, the wall, the log, the clock) goes through ConfigHooks, which
// the main window wires; a hook left empty is skipped.
#include "core/settings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace qv {

// One output as the sound system names it.
struct OutputEntry {
    QString name;
    bool enabled = true;
};

// The four device lists in order: channel 1, channel 2, channel 3, cue.
inline constexpr int kDeviceLists = 4;
// The four time fields in order: mix, fade-in, fade-out, microphone fade.
inline constexpr int kTimeFields = 4;

// Remote control and now playing, edited in a dialog of their own inside the configuration.
struct RemoteControls {
    bool osc = false, http = false;
    int oscPort = 9000, httpPort = 8765;
    QString bind, token;
    QString nowPlayingFile, nowPlayingTemplate;
    bool nowPlayingJingles = false;
    QString icecastHost, icecastMount, icecastUser, icecastPassword;
    int icecastPort = 8000;
    QString midiInput;
    QStringList midiMap; // "note 1 36 cart/fire 5", one binding a line

    bool operator==(const RemoteControls &) const = default;
};

// The state of every control of the dialog.
struct ConfigControls {
    QStringList devices;                  // the same entries in all four lists
    std::array<int, kDeviceLists> device{}; // selected position, -1 none
    std::array<QString, kTimeFields> times;
    bool ck_letras = false, ck_function = false, ck_serial = false, ck_agc = false, ck_stopblank = false,
         ck_tag = false, ck_log = false, ck_clock = false;
    QString serialPort;
    QString logs, scripts, pastaTime;
    qint32 colorCart = 0, colorFont = 0; // the preview
    int serverBufferMs = kDefaultServerBufferMs;  // 10..500, from the next start
    bool countdown = true;      // a playing cart and jingle count down
    int endingSoonSeconds = 10; // 0: no ending-soon warning
    QString stopAllKey;         // portable key text ("Esc"); empty: no key
    RemoteControls remote;
    LoudnessSettings loudness;  // the three normalisation switches, target, boost, list column

    bool operator==(const ConfigControls &) const = default;

    // Ticking one hotkey box clears the other; both may be clear.
    void setLetras(bool on);
    void setFunction(bool on);
};

struct ConfigHooks {
    std::function<std::vector<OutputEntry>()> listOutputs;   // device 0, 1, 2 ... in order
    std::function<void(int device)> initDevice;              // at 44100 Hz; -1 the default device
    std::function<void(bool on)> agcSwitched;                // the AGC box, at once
    std::function<void()> cartFontColourChanged;             // the wall's 24 captions take color_font
    std::function<void()> cartColourChanged;                 // the shown page's idle carts take color_cart
    std::function<void(const QString &path)> loadLanguage;   // apply a language file at once
    std::function<void(bool shown)> showInfinity;            // img_infinito
    std::function<void(const QString &folder)> scriptsFolderChanged;
    std::function<void(bool enabled)> writeLogSwitchLine;    // "log enabled!" / "log disabled!"
    std::function<void(bool on)> loggingSwitched;            // the "View Log" button
    std::function<void()> clockFormatChanged;                // clock_fmt changed in the settings
    std::function<void()> wallSettingsChanged;               // countdown, warning or stop-all key stored
    std::function<void()> remoteSettingsChanged;             // remote control or now playing stored
    std::function<QStringList()> midiPorts;                  // the MIDI input ports there are
    // The next pad pressed on `input`, as "note 1 36"; returns why not, or empty while it waits.
    std::function<QString(const QString &input, std::function<void(const QString &)> learned)> learnMidi;
    std::function<void()> cancelMidiLearning;
    std::function<void()> loudnessSettingsChanged;           // [Loudness] stored: hints, list column
    std::function<void(const AgcSettingValues &)> agcValuesRead;
    // One line per device of the four lists that plays now: its buffer, latency and underruns.
    std::function<QStringList()> outputStatus;
};

// A time field that is no number of milliseconds from 0 to 9999.
struct TimeFieldError {
    int field = 0; // 0..3 as in ConfigControls::times
    QString text;
};

class ConfigModel {
public:
    // Red and yellow mark carts on air and waiting; the operator gets the nearest colours.
    static constexpr qint32 kPureRed = 255, kPureYellow = 65535;
    static constexpr qint32 kRedForCarts = 250, kYellowForCarts = 64250;
    static qint32 cartColourFor(qint32 chosen);

    // A number of milliseconds from 0 to 9999; nullopt for anything else, a blank field too.
    static std::optional<int> parseTime(const QString &text);

    // `cfg` is the run's settings, changed in place; the file is written by OK only.
    ConfigModel(AppSettings &cfg, QString settingsFile);

    ConfigHooks hooks;
    // False when the start-up check found no usable settings file: OK then keeps the values
    // for this run and writes nothing (the operator has been told once already).
    bool settingsWritable = true;

    // Entries of the device lists: every device, a disabled one with "-disabled".
    QStringList deviceEntries() const;
    // The controls as the settings stand now.
    ConfigControls controlsFromSettings() const;

    // Take effect at once and outlive Cancel.
    void ck_agcClick(bool on);
    void chooseCartColour(qint32 chosen);
    void chooseFontColour(qint32 chosen);
    void chooseLanguage(const QString &path);

    struct OkResult {
        std::optional<TimeFieldError> badTime; // nothing was stored; the dialog stays open
        QString writeError;                    // the file could not be written; the values hold for this run
    };
    // OK: the settings in memory and the file, in the order the operator's tools expect.
    OkResult bt_okClick(const ConfigControls &c);

    const AppSettings &settings() const { return cfg_; }
    const QString &settingsFile() const { return settingsFile_; }

private:
    RemoteControls remoteFromSettings() const;

    AppSettings &cfg_;
    QString settingsFile_;
};

} // namespace qv
