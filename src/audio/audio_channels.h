#pragma once
// The channel layer between the players and the engine: which device each playback path
// uses, opening files as streams of a channel, volumes in whole percent, and the end
// flags that the engine's notifications set. Controller (UI) thread only, except the
// six end callbacks, which run on the mixing thread and only set their flag.
//
// Channels: 1 and 2 main players, 3 jingles, 4 cue, 5 probe (measuring files).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "audio/engine.h"

namespace qv {

// Filled by the caller from the settings (Config/Agc and section AGC).
struct AgcSettings {
    bool enabled = false;  // Agc = "1"
    AgcParams params{};    // Target, Quiet, Rate, gain, Delay
};

struct AudioStartupCheck {
    bool engine_version_ok = false;
    bool default_device_ok = false;
    bool effects_ok = false;
};

class AudioChannels {
public:
    // time_of_day returns "hh:mm:ss" for the play-log prefixes.
    AudioChannels(Engine& engine, std::function<std::string()> time_of_day);

    AgcSettings agc;
    // The static gain a file opened on a channel plays with (loudness normalisation), known
    // at once from what is already measured; unset or 1: unity.
    std::function<float(int idx_canal, const std::string& path)> itemGain;

    AudioHandle stream_ch1 = 0, stream_ch2 = 0, stream_ch3 = 0, stream_cue = 0, stream_probe = 0;
    std::int32_t dur_ch1 = 0, dur_ch2 = 0, dur_ch3 = 0, dur_cue = 0, dur_probe = 0;  // ms
    int last_bass_error = 0;     // AudioError of the last failed open
    AudioHandle fxACGhandle = 0;  // AGC of the latest channel-1 or channel-2 stream
    AudioHandle sync_ch1 = 0, sync_ch2 = 0, sync_ch3 = 0, sync_cue = 0;
    // True = nothing playing or the item has ended. Written by the end callbacks.
    std::atomic<bool> fimplay1{true}, fimplay2{true}, fimplay3{true}, fimplay_HC1{true}, fimplay_HC2{true};
    // The cue file has played to its end (not set by stop, pause or free).
    std::atomic<bool> fimplay_cue{false};
    // Play-log prefix and folder suffix of channels 1 to 3, set by every AudioOpen.
    std::string inicio1, inicio2, inicio3, local1, local2, local3;

    // Start-up: engine version, the default device (initialised here) and the AGC effect.
    AudioStartupCheck VerificaAudio();
    // Initialises devices 1, 2, ... until there is no more; sets the 5000 ms buffer.
    void InicializaDevices();
    // Opens Arquivo on `device` for channel idx_canal, paused at 0. 0 on failure
    // (last_bass_error set, the channel's previous handle and length kept).
    AudioHandle AudioOpen(int idx_canal, const std::string& Arquivo, std::uint32_t device, bool faz_prescan);
    AudioHandle AudioCh(int idx_canal) const;
    // Gives stream h (opened on channel idx_canal from `path`, not played yet) the gain
    // itemGain says now; AudioOpen does it, and a pre-loaded item again at its first start.
    void applyItemGain(int idx_canal, AudioHandle h, const std::string& path);
    void AudioSetVol(AudioHandle canal, double volume, std::uint32_t device);
    int AudioGetVol(AudioHandle canal, std::uint32_t device);
    // Exit: frees channel 1's device, and channel 2's when it is another one.
    void LiberaDevices(std::uint32_t device_ch1, std::uint32_t device_ch2);

    // Extensions whose files are never pre-scanned, whatever the caller asks.
    static bool never_prescans(const std::string& path);

    // End callbacks (SyncProc); user must be this AudioChannels.
    static void fim_ch1(AudioHandle sync, AudioHandle stream, std::uint32_t data, void* user);
    static void fim_ch2(AudioHandle sync, AudioHandle stream, std::uint32_t data, void* user);
    static void fim_ch3(AudioHandle sync, AudioHandle stream, std::uint32_t data, void* user);
    static void fim_HC1(AudioHandle sync, AudioHandle stream, std::uint32_t data, void* user);
    static void fim_HC2(AudioHandle sync, AudioHandle stream, std::uint32_t data, void* user);
    static void fim_cue(AudioHandle sync, AudioHandle stream, std::uint32_t data, void* user);

private:
    Engine& engine_;
    std::function<std::string()> time_of_day_;
};

}  // namespace qv
