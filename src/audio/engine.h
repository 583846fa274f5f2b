#pragma once
// Quelvora's playback engine: FFmpeg decodes files, SDL2 plays them, our mixer applies
// volumes, slides, the AGC effect, measures levels and fires end notifications.
//
// Threads
//  - Controller: the thread that owns the Engine (the UI thread). Every public method is
//    meant for it; calls are serialised internally, so another non-real-time thread may
//    call too, but the "current device" is shared by all callers.
//  - Mixing: one per initialised device (SDL callback / silent clock). It runs the
//    SyncProc notifications. On a manual engine there is none: advance() mixes.
//  - Decoding: a few worker threads fill streams' buffers, each stream by one of them at a
//    time (none on a manual engine). Controller calls never wait for a file read: a seek
//    asked for while a worker reads that file is carried out by the worker.
//  - Device watch (real engines): one thread notices lost and returning outputs and moves
//    streams; it takes the same internal lock as the controller's calls.
//
// Notifications: stop() and free_stream() remove every notification of the stream. When
// they return, none of them runs any more, not even one whose event the mixing thread was
// hearing at that moment; a player that stops an item and starts the next is never told of
// the old item's end. Set them again before playing a stopped stream.
//
// Devices: 0 "No sound" (silent, always usable), 1 "Default" (the system default output,
// or silent when there is no output at all), 2.. SDL's outputs by name. A device whose
// output is lost keeps its streams where they are (see "lost outputs" below).
// Positions and lengths are in bytes of 16-bit samples at the file's own rate and channel
// count: bytes = frames * channels * 2.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_types.h"
#include "audio/error.h"

namespace qv {

// major << 16 | minor, compared by the start-up check.
inline constexpr std::uint32_t kAudioEngineVersion = 0x0001'0000;
inline constexpr std::uint32_t kAudioEffectsVersion = 0x0001'0000;

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static std::uint32_t version() { return kAudioEngineVersion; }
    static std::uint32_t effects_version() { return kAudioEffectsVersion; }
    // Runs the AGC on a test signal and checks it behaves (start-up check of the effect).
    static bool effect_available();

    bool manual() const;
    AudioError last_error() const;

    // ---- devices
    // False past the last device (error NoDevice).
    bool device_info(int device, DeviceInfo& out);
    // -1 means Default. Initialising again is harmless (true). The device becomes current.
    bool init(int device, int rate = 44100);
    // Frees the current device and every stream on it.
    bool free_device();
    // False (current unchanged) for a missing device or one not initialised; device 0
    // is always usable and initialises itself.
    bool set_device(int device);
    int current_device() const;  // -1 if none
    // Size of each new stream's decode-ahead buffer (does not delay starts or volume).
    void set_decode_ahead_ms(int ms);
    int device_rate(int device) const;            // 0 when not initialised
    std::uint64_t device_frames(int device) const;  // frames mixed so far

    // What a sound server holds of each output's mix while something plays (10..500 ms),
    // for outputs opened from now on.
    void set_server_buffer_ms(int ms);
    // False for a device that is not initialised (error DeviceNotInit) or not there.
    bool output_status(int device, OutputStatus& out);

    // ---- lost outputs. The engine watches its outputs (every 250 ms while one plays or is
    // lost; at rest when one reports itself gone or every few seconds; on a manual engine in
    // advance()). A lost output stops mixing at once: its streams keep their positions and
    // never end because of it. Those of a lost device other than "Default" are taken over by
    // "Default" when it plays (same rate, not itself silent); otherwise they are held (see
    // StreamInfo::held). New streams opened on a lost device go the same way. A lost output
    // is opened again when it is back (the device listed again; "Default" tried once a
    // second), and its streams go back to it and play on. At start, "Default" without any
    // real output runs silent: DeviceInfo::silent tells (after init).
    // What happened since the last call, oldest first (at most 256 are kept).
    std::vector<DeviceEvent> take_device_events();
    // Called on the engine's watch thread when new events are waiting (not on a manual
    // engine). It must only hand over to the caller's thread; set it empty before whatever
    // it reaches goes away (this waits for a call in progress).
    void set_device_notice(std::function<void()> notice);
    bool device_lost(int device) const;
    // Manual engine: the output of `device` vanishes / comes back, as a card pulled and
    // plugged in again. The engine notices in the next advance().
    bool simulate_device_loss(int device);
    bool simulate_device_return(int device);

    // ---- streams (created on the current device, stopped at position 0)
    // prescan only matters on a manual engine (counts a file without an exact header at
    // once); a real engine never makes the caller wait for a whole file (see README).
    // stays_on_device: when its output is lost the stream is held there, never taken over by
    // "Default" (pre-listening must not go on air).
    AudioHandle create_stream(const std::string& utf8_path, bool prescan, bool stays_on_device = false);
    bool play(AudioHandle stream);  // resumes where it stood
    bool pause(AudioHandle stream);
    bool stop(AudioHandle stream);  // also removes its notifications (see above)
    bool free_stream(AudioHandle stream);
    StreamState state(AudioHandle stream);  // Stopped for an invalid handle (error BadHandle)
    bool stream_info(AudioHandle stream, StreamInfo& out);

    std::int64_t length_bytes(AudioHandle stream);    // -1 on error
    std::int64_t position_bytes(AudioHandle stream);  // -1 on error
    // At or beyond the end the stream ends (a playing stream fires End at the next period).
    // The first period after it (and a play()) is already heard from the new position. When
    // a worker is reading the file at that moment the seek is left to it: the call returns
    // true, and a position that cannot be set ends the stream then.
    bool set_position_bytes(AudioHandle stream, std::int64_t bytes);
    double bytes_to_seconds(AudioHandle stream, std::int64_t bytes);        // < 0 on error
    std::int64_t seconds_to_bytes(AudioHandle stream, double seconds);      // -1 on error
    // Whole milliseconds, truncated, computed in integers (no 3.675 s -> 3674 ms).
    std::int64_t bytes_to_ms(AudioHandle stream, std::int64_t bytes);       // -1 on error

    // Volume 0..1, applied by the mixer at its next period.
    bool set_volume(AudioHandle stream, float volume);
    bool volume(AudioHandle stream, float& out);
    // Linear slide from the current volume over ms of playing time; fires SlideEnd at the end.
    bool slide_volume(AudioHandle stream, float target, std::uint32_t ms);

    // The stream's static gain (a factor, 0..64; 1 is unity), apart from the volume: heard
    // from the first frame a following play() mixes, before the AGC. Setting it never waits.
    bool set_gain(AudioHandle stream, float gain);
    bool gain(AudioHandle stream, float& out);

    // One-time notification; returns its handle, 0 on failure.
    AudioHandle set_sync(AudioHandle stream, SyncKind kind, SyncProc proc, void* user);
    bool remove_sync(AudioHandle stream, AudioHandle sync);

    // Peak of the last 20 ms heard: left in the low 16 bits, right in the high, 0..32768.
    std::uint32_t level(AudioHandle stream);

    // ---- AGC effect: one per stream; setting it again returns the same handle.
    AudioHandle set_agc(AudioHandle stream);
    bool agc_params(AudioHandle fx, AgcParams& out);
    bool set_agc_params(AudioHandle fx, const AgcParams& params);

    // ---- diagnostics (tests, benchmarks)
    // Device frame at which the latest play() was first heard; ~0 if not yet.
    std::uint64_t first_sample_frame(AudioHandle stream);
    std::uint32_t underruns(AudioHandle stream);
    // Streams open and notifications waiting on them: what a long run must not pile up.
    std::size_t stream_count() const;
    std::size_t sync_count() const;
    // Manual engine with manual_capture: the interleaved stereo frames `device` has mixed
    // since the last call, as a sound card would have received them.
    std::vector<float> take_mixed(int device);

    // ---- manual engine: mixes every initialised device for ms of simulated time,
    // decoding on demand. Notifications fire inside this call.
    void advance(std::uint32_t ms);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv
