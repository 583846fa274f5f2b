/*
 * Wraps an audio engine in numbered channels: 1 to 3 are on air, 4 is cue and 5 is probe.
 * AudioOpen creates a paused stream on the chosen device, applies the item gain and, on channels 1
 * and 2, the AGC, then stores the handle and duration per channel for AudioCh to return. Channels
 * 1 to 3 also get a start text and a folder text. The fim_ callbacks only raise atomic end flags.
 */
#include "audio/audio_channels.h"

#include <algorithm>
#include <cctype>

namespace qv {
namespace {

// Returns the part from the last dot, dot included, lower-cased; empty when there is no dot or it
// lies in a folder name, so "/a.b/c" gives empty and "/x/Song.MP3" gives ".mp3".
std::string lower_extension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Keeps everything up to and including the last slash; a bare name without a slash gives an empty
// folder.
std::string folder_with_slash(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

AudioChannels::AudioChannels(Engine& engine, std::function<std::string()> time_of_day)
    : engine_(engine), time_of_day_(std::move(time_of_day))
{
}

AudioStartupCheck AudioChannels::VerificaAudio()
{
    AudioStartupCheck r;
    // Only the high 16 bits of each version are compared, so versions differing just in the low
    // part still pass.
    r.engine_version_ok = (Engine::version() >> 16) == (kAudioEngineVersion >> 16);
    r.default_device_ok = engine_.init(-1, 44100);
    r.effects_ok = (Engine::effects_version() >> 16) == (kAudioEffectsVersion >> 16) && Engine::effect_available();
    return r;
}

void AudioChannels::InicializaDevices()
{
    DeviceInfo info;
    // Device numbers start at 1 and run until device_info fails.
    for (int d = 1; engine_.device_info(d, info); ++d) {
        engine_.set_device(d);
        engine_.init(d, 44100);  // already initialised or failing: passed over
    }
    engine_.set_decode_ahead_ms(5000);
}

bool AudioChannels::never_prescans(const std::string& path)
{
    const std::string ext = lower_extension(path);
    return ext == ".wma" || ext == ".m4a" || ext == ".flac" || ext == ".ac3" || ext == ".opus";
}

AudioHandle AudioChannels::AudioOpen(int idx_canal, const std::string& Arquivo, std::uint32_t device,
                                     bool faz_prescan)
{
    if (idx_canal >= 1 && idx_canal <= 3) {
        static const char* const tags[] = {" [CH1] - ", " [CH2] - ", " [CH3] - "};
        // References select the channel's own fields, so the assignments below fill inicio1..3 and
        // local1..3 in place.
        std::string& inicio = idx_canal == 1 ? inicio1 : idx_canal == 2 ? inicio2 : inicio3;
        std::string& local = idx_canal == 1 ? local1 : idx_canal == 2 ? local2 : local3;
        inicio = (time_of_day_ ? time_of_day_() : std::string()) + tags[idx_canal - 1];
        local = " (" + folder_with_slash(Arquivo) + ")";
    }
    engine_.set_device(int(device));
    // Formats listed in never_prescans open without a prescan even when one is asked for.
    const bool prescan = faz_prescan && !never_prescans(Arquivo);
    // What the operator pre-listens to (and what is only measured) stays off the air even
    // when its card is lost.
    const AudioHandle h = engine_.create_stream(Arquivo, prescan, idx_canal == 4 || idx_canal == 5);
    if (h == 0) {
        last_bass_error = int(engine_.last_error());
        return 0;
    }
    // Paused before gain and AGC are set.
    engine_.pause(h);
    applyItemGain(idx_canal, h, Arquivo);
    if (agc.enabled && (idx_canal == 1 || idx_canal == 2)) {
        fxACGhandle = engine_.set_agc(h);
        AgcParams p;
        // Reads the effect's current parameters first and overwrites only these five from the
        // settings.
        if (fxACGhandle != 0 && engine_.agc_params(fxACGhandle, p)) {
            p.target = agc.params.target;
            p.quiet = agc.params.quiet;
            p.rate = agc.params.rate;
            p.gain = agc.params.gain;
            p.delay = agc.params.delay;
            engine_.set_agc_params(fxACGhandle, p);  // out-of-range settings: effect keeps its defaults
        }
    }
    const std::int64_t ms = engine_.bytes_to_ms(h, engine_.length_bytes(h));
    // Clamped to 0..INT32_MAX, so a negative length reads 0 and a very long one saturates instead
    // of wrapping.
    const std::int32_t dur = std::int32_t(std::clamp<std::int64_t>(ms, 0, INT32_MAX));
    // Channel numbers outside 1..5 still get a stream, but it is only returned, not stored.
    switch (idx_canal) {
    case 1: stream_ch1 = h; dur_ch1 = dur; break;
    case 2: stream_ch2 = h; dur_ch2 = dur; break;
    case 3: stream_ch3 = h; dur_ch3 = dur; break;
    case 4: stream_cue = h; dur_cue = dur; break;
    case 5: stream_probe = h; dur_probe = dur; break;
    default: break;
    }
    return h;
}

void AudioChannels::applyItemGain(int idx_canal, AudioHandle h, const std::string& path)
{
    // Before anything plays it: the item is heard at its gain from its first frame.
    if (itemGain && h != 0)
        engine_.set_gain(h, itemGain(idx_canal, path));
}

AudioHandle AudioChannels::AudioCh(int idx_canal) const
{
    switch (idx_canal) {
    case 1: return stream_ch1;
    case 2: return stream_ch2;
    case 3: return stream_ch3;
    case 4: return stream_cue;
    case 5: return stream_probe;
    default: return 0;
    }
}

void AudioChannels::AudioSetVol(AudioHandle canal, double volume, std::uint32_t device)
{
    engine_.set_device(int(device));
    if (canal != 0)
        engine_.set_volume(canal, float(volume / 100.0));
}

int AudioChannels::AudioGetVol(AudioHandle canal, std::uint32_t device)
{
    engine_.set_device(int(device));
    float v = 0.0f;
    // A failed volume read reports 0.
    if (!engine_.volume(canal, v))
        return 0;
    return int(double(v) * 100.0);  // truncated: 0.57f reads 56
}

void AudioChannels::LiberaDevices(std::uint32_t device_ch1, std::uint32_t device_ch2)
{
    // Only free a device that is really the one named; never whatever happens to be current.
    if (engine_.set_device(int(device_ch1)))
        engine_.free_device();
    if (device_ch2 != device_ch1 && engine_.set_device(int(device_ch2)))
        engine_.free_device();
}

// Each end callback ignores its handles and data and only sets its channel's atomic flag; `user`
// must point to an AudioChannels.
void AudioChannels::fim_ch1(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    static_cast<AudioChannels*>(user)->fimplay1.store(true);
}
void AudioChannels::fim_ch2(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    static_cast<AudioChannels*>(user)->fimplay2.store(true);
}
void AudioChannels::fim_ch3(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    static_cast<AudioChannels*>(user)->fimplay3.store(true);
}
void AudioChannels::fim_HC1(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    static_cast<AudioChannels*>(user)->fimplay_HC1.store(true);
}
void AudioChannels::fim_HC2(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    static_cast<AudioChannels*>(user)->fimplay_HC2.store(true);
}
void AudioChannels::fim_cue(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    static_cast<AudioChannels*>(user)->fimplay_cue.store(true);
}

}  // namespace qv
