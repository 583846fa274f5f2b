#pragma once
// The engine's inside, shared by the files that make it up (not for use elsewhere):
//  - engine.cpp          the error state, the AGC check, and a manual engine's advance();
//  - device_set.cpp      the list of devices, opening and closing their outputs (controller,
//                        and the device watch when it opens an output again);
//  - device_watch.cpp    noticing lost and returning outputs and moving their streams (the
//                        device watch thread, or advance() on a manual engine);
//  - engine_streams.cpp  streams: opening, transport, positions, volumes, notifications
//                        (controller).
// Every member is guarded by `mutex` unless its comment says otherwise.
#include "audio/engine.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/agc.h"
#include "audio/decode_worker.h"
#include "audio/file_decoder.h"
#include "audio/mixer.h"
#include "audio/output_backend.h"
#include "audio/scan_worker.h"
#include "audio/sound_server_watch.h"
#include "audio/stream_core.h"

namespace qv {
namespace engine_internal {

constexpr int kSilentDevice = 0;
constexpr int kDefaultDevice = 1;
constexpr std::uint32_t kMaxStreams = 0xFFFF;
// Decoded on open and on play, so the first period never waits for the worker.
constexpr int kPrefillPeriods = 4;
// How often the device watch looks, how long an output may go without asking for audio
// before it counts as lost, and how often a lost output is tried again.
constexpr auto kWatchInterval = std::chrono::milliseconds(250);
constexpr std::int64_t kStallMs = 750;
constexpr std::int64_t kSettleMs = 2000;
constexpr std::int64_t kRetryMs = 1000;
// While every output rests (nothing plays), the watch is woken by a start or by an output
// that reports itself gone; this slow round only catches a driver stuck at rest.
constexpr auto kRestingWatchInterval = std::chrono::seconds(5);
// After a kick (a start, a device the server removed) an output may take a moment to stop
// resting: the watch looks closely for this long whatever the outputs say.
constexpr std::int64_t kCloseAfterKickMs = 2000;
// How long a resting output waits before it looks at its device by itself. With the sound
// server telling us of every device that goes, that look is only a safety net; without it,
// it is how an unplugged card at rest is noticed within a second.
constexpr int kRestMsTold = 10000;
constexpr int kRestMsAlone = 500;
constexpr std::size_t kMaxDeviceEvents = 256;

enum class DeviceKind { Silent, Default, Sdl };

struct Device {
    std::string name;
    DeviceKind kind = DeviceKind::Sdl;
    bool present = true;  // listed by SDL (on a manual engine: the simulated card is plugged in)
    bool fell_back_to_silent = false;
    bool lost = false;    // its output vanished: its streams are held or taken over by Default
    std::int64_t last_try_ms = 0;  // when it was last opened or tried again
    std::uint64_t seen_frames = 0;  // what it had mixed when the watch last saw progress
    std::int64_t seen_ms = 0;
    // A sound server can ask once after an open and then take most of a second to settle
    // its buffers (seen with PulseAudio): no stall counts before this moment.
    std::int64_t settle_until_ms = 0;
    // Lost because its output stopped asking for audio: that output is kept, detached, in
    // case it recovers; this is how often it had asked when it stopped.
    std::uint64_t stalled_calls = 0;
    std::shared_ptr<Mixer> mixer;  // null while not initialised
    std::unique_ptr<OutputBackend> output;
    std::unique_ptr<MixList> list;
    std::vector<std::shared_ptr<StreamCore>> streams;
    std::uint64_t manual_ms = 0;
    std::uint64_t manual_frames = 0;
    std::vector<float> manual_buffer;
    std::vector<float> captured;
};

inline Device make_device(std::string name, DeviceKind kind)
{
    Device d;
    d.name = std::move(name);
    d.kind = kind;
    return d;
}

// Something the mixer may still be reading; released once its render has finished.
struct Retired {
    std::shared_ptr<Mixer> mixer;
    std::uint64_t seq = 0;
    std::unique_ptr<MixList> list;
    std::shared_ptr<StreamCore> stream;
};

// A lost output the watch tries to open again, outside the engine lock.
struct Reopen {
    int device = -1;
    std::string name;  // empty: the system default
    std::shared_ptr<Mixer> mixer;
};

// What the device watch must do without the engine lock: SDL may take its time (or hang in
// a driver) opening and closing devices, and the controller must never wait for that.
struct WatchWork {
    std::vector<Reopen> reopen;
    std::vector<std::unique_ptr<OutputBackend>> closing;
};

struct Slot {
    std::shared_ptr<StreamCore> stream;
    int on_device = -1;  // whose mix holds it: its own device, or Default while its own is lost
    std::uint16_t generation = 0;
    VolumeCommand last_volume{};
    AudioHandle fx = 0;
    AgcParams agc{};
};

}  // namespace engine_internal
using namespace engine_internal;

struct Engine::Impl {
    EngineConfig config;
    mutable std::recursive_mutex mutex;
    AudioError last_error = AudioError::Ok;
    std::vector<Device> devices;
    int current = -1;
    bool sdl_ok = false;
    bool direct_server_output = false;  // outputs go to the sound server directly, not through SDL
    std::atomic<int> server_buffer_ms{kDefaultServerBufferMs};  // read by the watch thread when it opens an output
    int decode_ahead_ms = 5000;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free_slots;
    std::unordered_map<AudioHandle, AudioHandle> fx_streams;
    AudioHandle next_sync = 1;
    AudioHandle next_fx = 1;
    std::vector<Retired> retired;
    std::unique_ptr<DecodeWorker> worker;
    std::unique_ptr<ScanWorker> scanner;  // started by the first file that needs a scan
    std::vector<DeviceEvent> events;
    // Outputs whose thread stopped calling: never closed or freed (that could wait forever).
    std::vector<OutputBackend*> abandoned;
    std::int64_t manual_now_ms = 0;  // a manual engine's clock, driven by advance()
    std::thread watch;
    std::mutex watch_mutex;
    std::condition_variable watch_cv;
    bool watch_stop = false;
    bool watch_kick = false;
    std::shared_ptr<std::atomic<int>> rest_ms = std::make_shared<std::atomic<int>>(kRestMsAlone);
    std::unique_ptr<SoundServerWatch> server_watch;
    std::atomic<bool> server_changed{false};  // resting outputs must look at their device now
    std::int64_t close_watch_until_ms = 0;    // watch thread only
    // Told (on the watch thread, no engine lock held) that device events are waiting.
    std::mutex notice_mutex;
    std::function<void()> device_notice;
    std::size_t events_pushed = 0;   // under `mutex`
    std::size_t events_noticed = 0;  // watch thread only

    bool fail(AudioError e);
    bool ok();
    Slot* slot_of(AudioHandle h);
    StreamCore* stream_of(AudioHandle h);

    bool valid_device(int d) const { return d >= 0 && d < int(devices.size()); }

    void refresh_sdl_devices();
    void publish_list(Device& d);
    void retire(Retired r);
    void collect();
    void remove_stream(AudioHandle h);

    std::size_t prefill_frames(const StreamCore& s) const { return prefill_frames(*devices[std::size_t(s.device)].mixer); }

    // What a start decodes on the caller's thread: the first periods, and on a sound server
    // everything its first write takes (the whole server buffer after a rest).
    std::size_t prefill_frames(const Mixer& mixer) const;
    void prefill(StreamCore& s);
    void wake_output(AudioHandle h);

    // ---- lost outputs

    std::int64_t now_ms() const;
    void push_event(DeviceEvent e);
    DeviceEvent event(DeviceEventKind kind, int device, int output = -1, std::size_t streams = 0) const;

    // "Default" takes the streams of a lost device over only when it really plays them:
    // it is up, not lost, not the silent stand-in, and mixes at their rate.
    bool default_can_host(int device) const;
    int host_for(int device) const;

    // Moves the streams of `from`'s mix that `which` picks into `to`'s mix. A stream is never
    // mixed by two devices at once: `to` gets it only after `from` has finished any render
    // that could still see it (at once when `from` no longer mixes).
    template <typename Pick>
    std::size_t move_streams(int from, int to, Pick which)
    {
        Device& a = devices[std::size_t(from)];
        Device& b = devices[std::size_t(to)];
        std::vector<std::shared_ptr<StreamCore>> moving;
        for (auto& st : a.streams)
            if (which(*st))
                moving.push_back(st);
        if (moving.empty())
            return 0;
        std::erase_if(a.streams, [&](const auto& st) { return which(*st); });
        publish_list(a);
        const std::uint64_t seq = a.mixer->seq();
        while (!a.mixer->safe_to_release(seq))
            std::this_thread::yield();  // at most one period's render
        for (auto& st : moving) {
            slot_of(st->handle)->on_device = to;
            b.streams.push_back(st);
        }
        publish_list(b);
        if (b.output)
            b.output->wake();
        return moving.size();
    }

    // True when the output of an initialised device is gone; `stalled` when it is because
    // it stopped asking for audio (its thread may be stuck in the driver).
    bool output_gone(Device& d, std::int64_t now, bool& stalled);
    void lose(int i, bool stalled, std::int64_t now, WatchWork* work);

    // A manual engine's card comes back at once; a real output is left to the watch to open.
    void try_return(int i, std::int64_t now, WatchWork* work);

    // The device plays again (its new output, if any, is installed).
    void returned(int i, std::int64_t now);

    // Runs on the device watch (or in advance() on a manual engine), under the engine lock.
    void check_devices(WatchWork* work);
    static bool is_real(const Device& d);

    enum class Watching { Nothing, Resting, Closely };

    Watching watching() const;

    // Watch thread, engine lock not held.
    void tell_device_events();

    // On the watch thread, so the start-up never waits for the sound server.
    void connect_server_watch();

    // A sound server's outputs are spoken to directly (see output_pulse.cpp); SDL plays
    // everything else (ALSA, or a server that refused the direct stream).
    bool sound_server() const;

    std::unique_ptr<OutputBackend> open_output(const std::string& name, Mixer& mixer, AudioError& e,
                                               bool attached = true)
    {
        if (direct_server_output) {
            PulseOutputOptions o;
            o.attached = attached;
            o.on_gone = [this] { kick_watch(); };
            o.buffer_ms = server_buffer_ms.load();
            if (auto out = open_pulse_output(name, mixer, e, std::move(o)))
                return out;
        }
        return open_sdl_output(name, config.period_frames, mixer, e, output_options(attached));
    }

    // What the listener hears of a stream: outputs that know their sound server's delay
    // take what is mixed but not heard yet off the mixed position.
    std::int64_t heard_position(const StreamCore& s, int device) const;
    SdlOutputOptions output_options(bool attached = true);

    // The sound server removed a device or went away: outputs at rest learn which only by
    // looking, so all of them look now.
    void wake_resting_outputs();
    void kick_watch();
    void watch_loop();
    void release_device(Device& d);
};

}  // namespace qv
