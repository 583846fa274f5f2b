#include "audio/engine.h"

#include <SDL.h>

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

#include <pthread.h>

#include "audio/agc.h"
#include "audio/decode_worker.h"
#include "audio/file_decoder.h"
#include "audio/mixer.h"
#include "audio/output_backend.h"
#include "audio/scan_worker.h"
#include "audio/sound_server_watch.h"
#include "audio/stream_core.h"

namespace qv {
namespace {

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

Device make_device(std::string name, DeviceKind kind)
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

}  // namespace

struct Engine::Impl {
    EngineConfig config;
    mutable std::recursive_mutex mutex;
    AudioError last_error = AudioError::Ok;
    std::vector<Device> devices;
    int current = -1;
    bool sdl_ok = false;
    bool direct_server_output = false;  // outputs go to the sound server directly, not through SDL
    std::atomic<int> server_buffer_ms{40};  // read by the watch thread when it opens an output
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

    bool fail(AudioError e)
    {
        last_error = e;
        return false;
    }
    bool ok()
    {
        last_error = AudioError::Ok;
        return true;
    }

    Slot* slot_of(AudioHandle h)
    {
        const std::uint32_t index = (h & 0xFFFFu);
        const std::uint32_t gen = h >> 16;
        if (index == 0 || index > slots.size())
            return nullptr;
        Slot& s = slots[index - 1];
        if (!s.stream || s.generation != gen)
            return nullptr;
        return &s;
    }
    StreamCore* stream_of(AudioHandle h)
    {
        Slot* s = slot_of(h);
        if (!s) {
            last_error = AudioError::BadHandle;
            return nullptr;
        }
        return s->stream.get();
    }

    bool valid_device(int d) const { return d >= 0 && d < int(devices.size()); }

    void refresh_sdl_devices()
    {
        if (!sdl_ok || config.manual)
            return;
        std::vector<std::string> names;
        const int n = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < n; ++i)
            if (const char* name = SDL_GetAudioDeviceName(i, 0))
                names.emplace_back(name);
        for (auto& d : devices) {
            if (d.kind != DeviceKind::Sdl)
                continue;
            auto it = std::find(names.begin(), names.end(), d.name);
            d.present = it != names.end();
            if (it != names.end())
                names.erase(it);
        }
        // New outputs go to the end so device numbers already in the settings keep their meaning.
        for (auto& name : names)
            devices.push_back(make_device(name, DeviceKind::Sdl));
    }

    void publish_list(Device& d)
    {
        auto list = std::make_unique<MixList>();
        list->streams.reserve(d.streams.size());
        for (auto& s : d.streams)
            list->streams.push_back(s.get());
        d.mixer->set_list(list.get());
        Retired r;
        r.mixer = d.mixer;
        r.seq = d.mixer->seq();
        r.list = std::move(d.list);
        d.list = std::move(list);
        retire(std::move(r));
    }

    void retire(Retired r)
    {
        if (r.mixer && !r.mixer->safe_to_release(r.seq))
            retired.push_back(std::move(r));
    }

    void collect()
    {
        std::erase_if(retired, [](const Retired& r) { return r.mixer->safe_to_release(r.seq); });
    }

    void remove_stream(AudioHandle h)
    {
        Slot* slot = slot_of(h);
        if (!slot)
            return;
        std::shared_ptr<StreamCore> s = std::move(slot->stream);
        s->state.store(int(StreamState::Stopped), std::memory_order_release);
        s->disarm_syncs(!config.manual);
        if (slot->fx)
            fx_streams.erase(slot->fx);
        slot->fx = 0;
        ++slot->generation;
        if (slot->generation == 0)
            slot->generation = 1;
        free_slots.push_back(std::uint32_t(slot - slots.data()));
        if (worker)
            worker->remove(s.get());
        Device& d = devices[std::size_t(slot->on_device)];
        std::erase_if(d.streams, [&](const auto& p) { return p.get() == s.get(); });
        publish_list(d);
        Retired r;
        r.mixer = d.mixer;
        r.seq = d.mixer->seq();
        r.stream = std::move(s);
        retire(std::move(r));
    }

    std::size_t prefill_frames(const StreamCore& s) const { return prefill_frames(*devices[std::size_t(s.device)].mixer); }

    // What a start decodes on the caller's thread: the first periods, and on a sound server
    // everything its first write takes (the whole server buffer after a rest).
    std::size_t prefill_frames(const Mixer& mixer) const
    {
        const std::size_t periods = std::size_t(mixer.max_period()) * kPrefillPeriods;
        if (!direct_server_output)
            return periods;
        const std::size_t buffer = std::size_t(server_buffer_ms.load()) * std::size_t(mixer.rate()) / 1000;
        return std::max(periods, buffer + std::size_t(mixer.max_period()));
    }

    void prefill(StreamCore& s)
    {
        if (config.manual)
            return;
        const std::size_t frames = prefill_frames(s);
        if (!s.seek_wanted() && (s.producer_done.load(std::memory_order_acquire) || s.fresh_frames() >= frames))
            return;
        // Held by a worker only while it decodes this very stream, which fills it anyway;
        // waiting would put the UI thread behind a file read that may be stuck.
        std::unique_lock lock(s.decode_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return;
        s.apply_requested_seek(true);
        if (s.seek_wanted())
            return;  // the worker finds the new place
        const std::size_t fresh = s.fresh_frames();
        if (!s.producer_done.load(std::memory_order_relaxed) && fresh < frames)
            s.produce(std::min(frames - fresh, s.ring.writable()));
    }

    void wake_output(AudioHandle h)
    {
        const Slot* slot = slot_of(h);
        Device& d = devices[std::size_t(slot->on_device)];
        if (d.output)
            d.output->wake();
        if (is_real(d))
            kick_watch();  // it stops resting: from now on a stall counts
    }

    // ---- lost outputs

    std::int64_t now_ms() const
    {
        if (config.manual)
            return manual_now_ms;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void push_event(DeviceEvent e)
    {
        if (events.size() >= kMaxDeviceEvents)
            events.erase(events.begin());
        events.push_back(std::move(e));
        ++events_pushed;
    }

    DeviceEvent event(DeviceEventKind kind, int device, int output = -1, std::size_t streams = 0) const
    {
        return DeviceEvent{kind, device, devices[std::size_t(device)].name, output, streams};
    }

    // "Default" takes the streams of a lost device over only when it really plays them:
    // it is up, not lost, not the silent stand-in, and mixes at their rate.
    bool default_can_host(int device) const
    {
        const Device& def = devices[std::size_t(kDefaultDevice)];
        const Device& d = devices[std::size_t(device)];
        return device != kDefaultDevice && def.mixer && !def.lost && !def.fell_back_to_silent && d.mixer &&
               def.mixer->rate() == d.mixer->rate();
    }

    int host_for(int device) const
    {
        return devices[std::size_t(device)].lost && default_can_host(device) ? kDefaultDevice : device;
    }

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
    bool output_gone(Device& d, std::int64_t now, bool& stalled)
    {
        stalled = false;
        if (config.manual)
            return d.kind != DeviceKind::Silent && !d.present;
        if (!is_real(d))
            return false;
        if (d.output->gone())
            return true;
        const std::uint64_t frames = d.mixer->frames_rendered();
        if (frames != d.seen_frames || frames == 0 || now < d.settle_until_ms || d.output->resting()) {
            d.seen_frames = frames;
            d.seen_ms = now;
            return false;
        }
        stalled = now - d.seen_ms > kStallMs;
        return stalled;
    }

    void lose(int i, bool stalled, std::int64_t now, WatchWork* work)
    {
        Device& d = devices[std::size_t(i)];
        if (d.output) {
            d.output->detach();  // from here on nothing of this device is mixed
            if (stalled)
                d.stalled_calls = d.output->callbacks();  // kept: closing could wait for a stuck thread
            else if (work)
                work->closing.push_back(std::move(d.output));
            else
                d.output.reset();
        }
        d.lost = true;
        d.last_try_ms = now;
        for (auto& st : d.streams)
            st->level.store(0, std::memory_order_relaxed);  // held: no meter standing at its last value
        push_event(event(DeviceEventKind::Lost, i));
    }

    // A manual engine's card comes back at once; a real output is left to the watch to open.
    void try_return(int i, std::int64_t now, WatchWork* work)
    {
        Device& d = devices[std::size_t(i)];
        if (!d.present)
            return;
        if (config.manual) {
            returned(i, now);
            return;
        }
        if (d.output) {  // the output that stopped asking for audio
            if (d.output->callbacks() != d.stalled_calls) {
                d.output->attach();  // it recovered (a machine that stood still for a while)
                returned(i, now);
                return;
            }
            if (!d.output->gone() || !work)
                return;  // still stuck: never open the device twice
            // SDL gave up on it, so its thread runs again and closing it is safe.
            work->closing.push_back(std::move(d.output));
        }
        if (work && now - d.last_try_ms >= kRetryMs) {
            d.last_try_ms = now;
            work->reopen.push_back(Reopen{i, d.kind == DeviceKind::Default ? std::string() : d.name, d.mixer});
        }
    }

    // The device plays again (its new output, if any, is installed).
    void returned(int i, std::int64_t now)
    {
        Device& d = devices[std::size_t(i)];
        d.seen_frames = d.mixer->frames_rendered();
        d.seen_ms = now;
        d.settle_until_ms = now + kSettleMs;
        d.lost = false;
        push_event(event(DeviceEventKind::Returned, i));
        std::size_t home = 0;
        for (int j = 0; j < int(devices.size()); ++j)
            if (j != i && devices[std::size_t(j)].mixer)
                home += move_streams(j, i, [i](const StreamCore& st) { return st.device == i; });
        if (home > 0)
            push_event(event(DeviceEventKind::Moved, i, i, home));
        if (d.output)
            d.output->wake();
    }

    // Runs on the device watch (or in advance() on a manual engine), under the engine lock.
    void check_devices(WatchWork* work)
    {
        const std::int64_t now = now_ms();
        const bool any_lost = std::any_of(devices.begin(), devices.end(), [](const Device& d) { return d.lost; });
        if (any_lost)
            refresh_sdl_devices();
        for (int i = 0; i < int(devices.size()); ++i) {
            Device& d = devices[std::size_t(i)];
            if (!d.mixer)
                continue;
            bool stalled = false;
            if (!d.lost && output_gone(d, now, stalled))
                lose(i, stalled, now, work);
            else if (d.lost)
                try_return(i, now, work);
        }
        // Streams of lost devices go to "Default" when it can play them (now, or again).
        for (int i = 0; i < int(devices.size()); ++i)
            if (devices[std::size_t(i)].lost && default_can_host(i))
                if (const std::size_t n =
                        move_streams(i, kDefaultDevice, [](const StreamCore& st) { return !st.stays_on_device; }))
                    push_event(event(DeviceEventKind::Moved, i, kDefaultDevice, n));
        collect();
    }

    static bool is_real(const Device& d)
    {
        return d.output && d.kind != DeviceKind::Silent && !d.fell_back_to_silent;
    }

    enum class Watching { Nothing, Resting, Closely };

    Watching watching() const
    {
        Watching w = Watching::Nothing;
        for (const Device& d : devices) {
            if (d.lost || (is_real(d) && !d.output->resting()))
                return Watching::Closely;
            if (is_real(d))
                w = Watching::Resting;
        }
        return w;
    }

    // Watch thread, engine lock not held.
    void tell_device_events()
    {
        std::size_t pushed;
        {
            std::lock_guard lock(mutex);
            pushed = events_pushed;
        }
        if (pushed == events_noticed)
            return;
        events_noticed = pushed;
        std::lock_guard lock(notice_mutex);
        if (device_notice)
            device_notice();
    }

    // On the watch thread, so the start-up never waits for the sound server.
    void connect_server_watch()
    {
        if (!sound_server())
            return;
        auto watch = SoundServerWatch::connect([this] {
            server_changed.store(true);
            kick_watch();
        });
        std::lock_guard lock(mutex);
        server_watch = std::move(watch);
    }

    // A sound server's outputs are spoken to directly (see output_pulse.cpp); SDL plays
    // everything else (ALSA, or a server that refused the direct stream).
    bool sound_server() const
    {
        const char* driver = sdl_ok ? SDL_GetCurrentAudioDriver() : nullptr;
        return driver && (std::string_view(driver) == "pulseaudio" || std::string_view(driver) == "pipewire");
    }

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
    std::int64_t heard_position(const StreamCore& s, int device) const
    {
        const Device& d = devices[std::size_t(device)];
        if (!d.mixer || !d.output || d.output->buffer_ms() == 0 || d.lost)
            return s.position.load(std::memory_order_relaxed);
        const std::uint64_t mixed = d.mixer->frames_rendered();
        const std::int64_t unheard = std::min<std::int64_t>(d.output->unheard_frames(), std::int64_t(mixed));
        return s.heard_position(mixed - std::uint64_t(unheard));
    }

    SdlOutputOptions output_options(bool attached = true)
    {
        SdlOutputOptions o;
        o.attached = attached;
        o.on_gone = [this] { kick_watch(); };  // from the output's own thread
        o.rest_ms = rest_ms;
        return o;
    }

    // The sound server removed a device or went away: outputs at rest learn which only by
    // looking, so all of them look now.
    void wake_resting_outputs()
    {
        for (Device& d : devices)
            if (is_real(d))
                d.output->wake();
    }

    void kick_watch()
    {
        {
            std::lock_guard lock(watch_mutex);
            watch_kick = true;
        }
        watch_cv.notify_all();
    }

    void watch_loop()
    {
        pthread_setname_np(pthread_self(), "qv-devices");
        connect_server_watch();
        for (;;) {
            Watching watch_now;
            WatchWork work;
            const std::int64_t round_ms = now_ms();
            {
                std::lock_guard lock(mutex);
                if (server_changed.exchange(false))
                    wake_resting_outputs();
                rest_ms->store(server_watch && server_watch->alive() ? kRestMsTold : kRestMsAlone);
                if (watching() != Watching::Nothing)
                    check_devices(&work);
                watch_now = watching();  // after the check: a device it found lost is watched closely
                if (watch_now == Watching::Resting && round_ms < close_watch_until_ms)
                    watch_now = Watching::Closely;
            }
            work.closing.clear();
            for (Reopen& r : work.reopen) {
                AudioError e = AudioError::Ok;
                // Opened silent: it mixes only once it is installed under the lock.
                auto out = open_output(r.name, *r.mixer, e, false);
                if (!out)
                    continue;
                std::lock_guard lock(mutex);
                Device& d = devices[std::size_t(r.device)];
                if (d.mixer == r.mixer && d.lost) {  // not freed or found meanwhile
                    out->attach();
                    d.output = std::move(out);
                    returned(r.device, now_ms());
                }
                // An output not taken is closed here; it never mixed.
            }
            tell_device_events();
            // Never holds watch_mutex while taking the engine lock (the controller kicks
            // holding the engine lock). With no real output there is nothing to watch.
            std::unique_lock lock(watch_mutex);
            if (watch_now == Watching::Closely)
                watch_cv.wait_for(lock, kWatchInterval, [this] { return watch_stop; });
            else if (watch_now == Watching::Resting)
                watch_cv.wait_for(lock, kRestingWatchInterval, [this] { return watch_stop || watch_kick; });
            else
                watch_cv.wait(lock, [this] { return watch_stop || watch_kick; });
            if (std::exchange(watch_kick, false))
                close_watch_until_ms = now_ms() + kCloseAfterKickMs;
            if (watch_stop)
                return;
        }
    }

    void release_device(Device& d)
    {
        const int index = int(&d - devices.data());
        // Streams of lost devices that this one hosts go back to be held there.
        for (int j = 0; j < int(devices.size()); ++j)
            if (j != index && devices[std::size_t(j)].mixer)
                move_streams(index, j, [j](const StreamCore& st) { return st.device == j; });
        std::vector<AudioHandle> handles;
        for (const Slot& slot : slots)
            if (slot.stream && (slot.stream->device == index || slot.on_device == index))
                handles.push_back(slot.stream->handle);
        for (AudioHandle h : handles)
            remove_stream(h);
        if (d.lost && d.output) {
            // A stalled output: closing it could wait forever for its thread, so it is kept
            // and never destroyed.
            abandoned.push_back(d.output.release());
        }
        d.output.reset();  // no render runs after this
        d.lost = false;
        std::erase_if(retired, [&](const Retired& r) { return r.mixer == d.mixer; });
        d.mixer.reset();
        d.list.reset();
        d.fell_back_to_silent = false;
        d.manual_ms = d.manual_frames = 0;
    }
};

Engine::Engine(EngineConfig config) : impl_(std::make_unique<Impl>())
{
    Impl& m = *impl_;
    config.period_frames = std::clamp(config.period_frames, 64, 8192);
    config.decode_ahead_ms = std::clamp(config.decode_ahead_ms, 100, 60000);
    m.config = config;
    m.server_buffer_ms.store(std::clamp(config.server_buffer_ms, 10, 500));
    m.decode_ahead_ms = config.decode_ahead_ms;
    m.devices.push_back(make_device("No sound", DeviceKind::Silent));
    m.devices.push_back(make_device("Default", DeviceKind::Default));
    if (config.manual) {
        for (const auto& name : config.manual_device_names)
            m.devices.push_back(make_device(name, DeviceKind::Sdl));
        return;
    }
    // The program decides what SIGTERM and SIGINT do; SDL must not swallow them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m.sdl_ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    const char* choice = std::getenv("QUELVORA_AUDIO_OUTPUT");  // "sdl": SDL even on a sound server
    m.direct_server_output = m.sound_server() && !(choice && std::string_view(choice) == "sdl");
    m.refresh_sdl_devices();
    m.worker = std::make_unique<DecodeWorker>();
    m.watch = std::thread([&m] { m.watch_loop(); });
}

Engine::~Engine()
{
    Impl& m = *impl_;
    if (m.watch.joinable()) {
        {
            std::lock_guard lock(m.watch_mutex);
            m.watch_stop = true;
        }
        m.watch_cv.notify_all();
        m.watch.join();
    }
    m.server_watch.reset();  // made by the watch; its thread only kicks the watch
    std::lock_guard lock(m.mutex);
    for (auto& d : m.devices)
        if (d.mixer)
            m.release_device(d);
    m.worker.reset();
    m.retired.clear();
    // Closing SDL would wait for the threads of abandoned outputs, which may never come back.
    if (m.sdl_ok && m.abandoned.empty())
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Engine::effect_available()
{
    // A quiet tone must be raised, a loud one held below full scale, and nothing may go non-finite.
    Agc agc;
    AgcParams p;
    agc.reset(p, 44100);
    std::vector<float> block(2 * 441);
    float quiet_peak = 0.0f, loud_peak = 0.0f;
    for (int b = 0; b < 300; ++b) {
        const float amp = b < 200 ? 0.1f : 0.95f;
        for (int i = 0; i < 441; ++i)
            block[2 * i] = block[2 * i + 1] = amp * std::sin(float(i) * 0.0628f);
        agc.process(block.data(), 441);
        for (float v : block) {
            if (!std::isfinite(v))
                return false;
            (b < 200 ? quiet_peak : loud_peak) = std::max(b < 200 ? quiet_peak : loud_peak, std::fabs(v));
        }
    }
    return quiet_peak > 0.2f && loud_peak <= 1.0f;
}

bool Engine::manual() const { return impl_->config.manual; }

AudioError Engine::last_error() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->last_error;
}

bool Engine::device_info(int device, DeviceInfo& out)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (device == 0)
        m.refresh_sdl_devices();
    if (!m.valid_device(device))
        return m.fail(AudioError::NoDevice);
    const Device& d = m.devices[std::size_t(device)];
    out.name = d.name;
    out.enabled = d.kind == DeviceKind::Silent || (d.present && !d.lost);
    out.initialised = d.mixer != nullptr;
    out.silent = d.kind == DeviceKind::Silent || d.fell_back_to_silent;
    return m.ok();
}

bool Engine::init(int device, int rate)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (device == -1)
        device = kDefaultDevice;
    if (!m.valid_device(device))
        return m.fail(AudioError::NoDevice);
    if (rate < 8000 || rate > 192000)
        return m.fail(AudioError::BadParameter);
    Device& d = m.devices[std::size_t(device)];
    if (d.mixer) {
        m.current = device;
        return m.ok();
    }
    auto mixer = std::make_shared<Mixer>(rate, m.config.period_frames);
    if (!m.config.manual) {
        AudioError e = AudioError::Ok;
        switch (d.kind) {
        case DeviceKind::Silent:
            break;
        case DeviceKind::Default:
            if (m.sdl_ok)
                d.output = m.open_output("", *mixer, e);
            // No output at all: play silently so the program and its timing still work.
            d.fell_back_to_silent = d.output == nullptr;
            break;
        case DeviceKind::Sdl:
            if (!d.present)
                return m.fail(AudioError::DeviceFailed);
            d.output = m.open_output(d.name, *mixer, e);
            if (!d.output)
                return m.fail(e);
            break;
        }
        if (!d.output)
            d.output = open_silent_output(m.config.period_frames, *mixer);
    } else {
        d.manual_buffer.assign(std::size_t(m.config.period_frames) * 2, 0.0f);
    }
    d.list = std::make_unique<MixList>();
    mixer->set_list(d.list.get());
    d.mixer = std::move(mixer);
    d.lost = false;
    d.seen_frames = 0;
    d.seen_ms = d.last_try_ms = m.now_ms();
    d.settle_until_ms = d.seen_ms + kSettleMs;
    m.current = device;
    if (!m.config.manual)
        m.kick_watch();
    return m.ok();
}

bool Engine::free_device()
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (!m.valid_device(m.current) || !m.devices[std::size_t(m.current)].mixer)
        return m.fail(AudioError::DeviceNotInit);
    m.release_device(m.devices[std::size_t(m.current)]);
    m.current = -1;
    return m.ok();
}

bool Engine::set_device(int device)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (!m.valid_device(device))
        return m.fail(AudioError::NoDevice);
    if (!m.devices[std::size_t(device)].mixer) {
        // "No sound" must mean no sound: never let its streams fall through to the last used card.
        if (device == kSilentDevice)
            return init(kSilentDevice);
        return m.fail(AudioError::DeviceNotInit);
    }
    m.current = device;
    return m.ok();
}

void Engine::set_server_buffer_ms(int ms)
{
    impl_->server_buffer_ms.store(std::clamp(ms, 10, 500));
}

bool Engine::output_status(int device, OutputStatus& out)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (!m.valid_device(device))
        return m.fail(AudioError::NoDevice);
    const Device& d = m.devices[std::size_t(device)];
    if (!d.mixer)
        return m.fail(AudioError::DeviceNotInit);
    out = OutputStatus{};
    out.late_buffers = d.mixer->late_buffers();
    if (m.is_real(d) && !d.lost) {
        out.real = true;
        out.buffer_ms = d.output->buffer_ms();
        out.direct = out.buffer_ms > 0;
        out.latency_ms = int(d.output->unheard_frames() * 1000 / d.mixer->rate());
        out.resting = d.output->resting();
        out.underruns = d.output->underruns();
        out.real_time = d.output->real_time();
    }
    return m.ok();
}

int Engine::current_device() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->current;
}

void Engine::set_decode_ahead_ms(int ms)
{
    std::lock_guard lock(impl_->mutex);
    impl_->decode_ahead_ms = std::clamp(ms, 100, 60000);
}

int Engine::device_rate(int device) const
{
    std::lock_guard lock(impl_->mutex);
    if (!impl_->valid_device(device) || !impl_->devices[std::size_t(device)].mixer)
        return 0;
    return impl_->devices[std::size_t(device)].mixer->rate();
}

std::uint64_t Engine::device_frames(int device) const
{
    std::lock_guard lock(impl_->mutex);
    if (!impl_->valid_device(device) || !impl_->devices[std::size_t(device)].mixer)
        return 0;
    return impl_->devices[std::size_t(device)].mixer->frames_rendered();
}

AudioHandle Engine::create_stream(const std::string& utf8_path, bool prescan, bool stays_on_device)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    m.collect();
    if (!m.valid_device(m.current) || !m.devices[std::size_t(m.current)].mixer) {
        m.fail(AudioError::DeviceNotInit);
        return 0;
    }
    Device& d = m.devices[std::size_t(m.current)];
    std::unique_ptr<FileDecoder> decoder;
    // Whatever reading of the whole file is still needed happens on the scan thread; only
    // a manual engine (tests, simulations) waits for it here, when asked.
    if (AudioError e = FileDecoder::open(utf8_path, d.mixer->rate(), prescan && m.config.manual, decoder);
        e != AudioError::Ok) {
        m.fail(e);
        return 0;
    }
    std::uint32_t index;
    if (!m.free_slots.empty()) {
        index = m.free_slots.back();
        m.free_slots.pop_back();
    } else if (m.slots.size() < kMaxStreams) {
        index = std::uint32_t(m.slots.size());
        m.slots.emplace_back();
        m.slots.back().generation = 1;
    } else {
        m.fail(AudioError::TooMany);
        return 0;
    }
    Slot& slot = m.slots[index];
    const AudioHandle h = AudioHandle(slot.generation) << 16 | (index + 1);
    const int period = d.mixer->max_period();
    // A manual engine decodes just in time, so a small buffer is enough there.
    const std::size_t prefill = m.prefill_frames(*d.mixer);
    const std::size_t ring_frames =
        m.config.manual ? std::size_t(period) * 8
                        : std::max<std::size_t>(prefill * 2,
                                                std::size_t(m.decode_ahead_ms) * std::size_t(d.mixer->rate()) / 1000);
    const std::size_t reserve = m.config.manual ? 0 : prefill;
    auto s = std::make_shared<StreamCore>(h, m.current, d.mixer->rate(), std::move(decoder), ring_frames, reserve);
    s->stays_on_device = stays_on_device;
    if (m.worker)
        s->refill_bell = m.worker->doorbell();
    m.prefill(*s);
    if (auto scan = StreamCore::background_scan(s); scan && !m.config.manual) {
        if (!m.scanner)
            m.scanner = std::make_unique<ScanWorker>();
        m.scanner->add(std::move(scan));
    }
    slot.stream = s;
    slot.last_volume = VolumeCommand{};
    slot.fx = 0;
    // On a lost device it goes where that device's streams went, or is held there.
    slot.on_device = stays_on_device ? m.current : m.host_for(m.current);
    Device& host = m.devices[std::size_t(slot.on_device)];
    host.streams.push_back(s);
    m.publish_list(host);
    if (m.worker)
        m.worker->add(s);
    m.ok();
    return h;
}

bool Engine::play(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return false;
    m.prefill(*s);
    s->state.store(int(StreamState::Playing), std::memory_order_release);
    if (m.worker)
        m.worker->wake();
    m.wake_output(h);
    return m.ok();
}

bool Engine::pause(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return false;
    s->state.store(int(StreamState::Paused), std::memory_order_release);
    return m.ok();
}

bool Engine::stop(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return false;
    s->state.store(int(StreamState::Stopped), std::memory_order_release);
    s->disarm_syncs(!m.config.manual);
    return m.ok();
}

bool Engine::free_stream(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (!m.stream_of(h))
        return false;
    m.remove_stream(h);
    m.collect();
    return m.ok();
}

StreamState Engine::state(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return StreamState::Stopped;
    m.ok();
    return StreamState(s->state.load(std::memory_order_acquire));
}

bool Engine::stream_info(AudioHandle h, StreamInfo& out)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return false;
    out.rate = s->src_rate;
    out.channels = s->src_channels;
    out.device = s->device;
    out.output = m.slot_of(h)->on_device;
    out.held = m.devices[std::size_t(out.output)].lost;
    out.length_exact = s->length_exact.load(std::memory_order_relaxed);
    out.decoded_to_end = s->producer_done.load(std::memory_order_acquire) && !s->seek_wanted();
    out.codec = s->codec;
    return m.ok();
}

std::int64_t Engine::length_bytes(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return -1;
    m.ok();
    return s->length.load(std::memory_order_relaxed) * s->src_channels * 2;
}

std::int64_t Engine::position_bytes(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return -1;
    m.ok();
    // Until the mixer has taken a new position over, report the one asked for.
    std::int64_t frames;
    if (s->seek_wanted())
        frames = s->seek_target.load(std::memory_order_relaxed);
    else if (s->seek_applied.load(std::memory_order_acquire) != s->seek_done.load(std::memory_order_relaxed))
        frames = s->seek_base.load(std::memory_order_relaxed);
    else
        frames = m.heard_position(*s, m.slot_of(h)->on_device);
    return frames * s->src_channels * 2;
}

bool Engine::set_position_bytes(AudioHandle h, std::int64_t bytes)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return false;
    if (bytes < 0)
        return m.fail(AudioError::BadParameter);
    const std::int64_t frames = bytes / (s->src_channels * 2);
    AudioError e;
    if (m.config.manual) {
        std::lock_guard decode(s->decode_mutex);
        // Manual engines mix on this thread, so the old audio can go now and the next
        // advance() decodes from the new place.
        e = s->seek(frames, 0, true);
    } else if (std::unique_lock decode(s->decode_mutex, std::try_to_lock);
               decode.owns_lock() && s->decoder->seek_is_quick(frames)) {
        e = s->seek(frames, m.prefill_frames(*s), false);
    } else {
        // A worker is reading this file, and the read may hang, or finding the place means
        // reading far into the file first: leave the seek to the worker.
        s->request_seek(frames);
        e = AudioError::Ok;
    }
    if (m.worker)
        m.worker->wake();
    m.wake_output(h);  // a sleeping clock takes the new position over (and drops the old audio)
    if (e != AudioError::Ok)
        return m.fail(e);
    return m.ok();
}

double Engine::bytes_to_seconds(AudioHandle h, std::int64_t bytes)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return -1.0;
    m.ok();
    return double(bytes) / (double(s->src_channels) * 2.0 * double(s->src_rate));
}

std::int64_t Engine::seconds_to_bytes(AudioHandle h, double seconds)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return -1;
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 1e9) {
        m.fail(AudioError::BadParameter);
        return -1;
    }
    // Whole frames; a product that misses an integer only by rounding error counts as that integer.
    const double x = seconds * double(s->src_rate);
    const double nearest = std::round(x);
    const std::int64_t frames = std::int64_t(std::fabs(x - nearest) < 1e-6 ? nearest : std::floor(x));
    m.ok();
    return frames * s->src_channels * 2;
}

std::int64_t Engine::bytes_to_ms(AudioHandle h, std::int64_t bytes)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return -1;
    if (bytes < 0) {
        m.fail(AudioError::BadParameter);
        return -1;
    }
    m.ok();
    return bytes * 1000 / (std::int64_t(s->src_channels) * 2 * s->src_rate);
}

bool Engine::set_volume(AudioHandle h, float volume)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    Slot* slot = m.slot_of(h);
    if (!slot)
        return m.fail(AudioError::BadHandle);
    if (std::isnan(volume))
        return m.fail(AudioError::BadParameter);
    volume = std::clamp(volume, 0.0f, 1.0f);
    slot->last_volume = VolumeCommand{volume, volume, 0, 0};
    slot->stream->volume_box.write(slot->last_volume);
    return m.ok();
}

bool Engine::volume(AudioHandle h, float& out)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    Slot* slot = m.slot_of(h);
    if (!slot)
        return m.fail(AudioError::BadHandle);
    StreamCore& s = *slot->stream;
    if (s.volume_applied.load(std::memory_order_acquire) == s.volume_box.version())
        out = s.volume_now.load(std::memory_order_relaxed);
    else
        out = slot->last_volume.slide ? slot->last_volume.start : slot->last_volume.target;
    return m.ok();
}

bool Engine::slide_volume(AudioHandle h, float target, std::uint32_t ms)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    Slot* slot = m.slot_of(h);
    if (!slot)
        return m.fail(AudioError::BadHandle);
    if (std::isnan(target))
        return m.fail(AudioError::BadParameter);
    float start = 1.0f;
    volume(h, start);
    StreamCore& s = *slot->stream;
    const std::uint64_t frames = std::uint64_t(ms) * std::uint64_t(s.device_rate) / 1000;
    slot->last_volume = VolumeCommand{start, std::clamp(target, 0.0f, 1.0f),
                                      std::uint32_t(std::min<std::uint64_t>(frames, 0xFFFFFFFFu)), 1};
    s.volume_box.write(slot->last_volume);
    return m.ok();
}

AudioHandle Engine::set_sync(AudioHandle h, SyncKind kind, SyncProc proc, void* user)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return 0;
    if (!proc || (kind != SyncKind::End && kind != SyncKind::SlideEnd)) {
        m.fail(AudioError::BadParameter);
        return 0;
    }
    for (auto& slot : s->syncs) {
        if (slot.id.load(std::memory_order_acquire) != 0)
            continue;
        AudioHandle id = m.next_sync++;
        if (id == 0)
            id = m.next_sync++;
        slot.kind.store(int(kind), std::memory_order_relaxed);
        slot.proc.store(proc, std::memory_order_relaxed);
        slot.user.store(user, std::memory_order_relaxed);
        slot.id.store(id, std::memory_order_release);
        m.ok();
        return id;
    }
    m.fail(AudioError::TooMany);
    return 0;
}

bool Engine::remove_sync(AudioHandle h, AudioHandle sync)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return false;
    if (sync != 0)
        for (auto& slot : s->syncs) {
            AudioHandle expected = sync;
            if (slot.id.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
                return m.ok();
        }
    return m.fail(AudioError::BadHandle);  // unknown, or it has fired already
}

std::uint32_t Engine::level(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    if (!s)
        return 0;
    m.ok();
    return s->level.load(std::memory_order_relaxed);
}

AudioHandle Engine::set_agc(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    Slot* slot = m.slot_of(h);
    if (!slot) {
        m.fail(AudioError::BadHandle);
        return 0;
    }
    if (slot->fx == 0) {
        slot->fx = m.next_fx++;
        m.fx_streams[slot->fx] = h;
        slot->agc = AgcParams{};
        slot->stream->agc_box.write(slot->agc);
        slot->stream->agc_on.store(true, std::memory_order_release);
    }
    m.ok();
    return slot->fx;
}

bool Engine::agc_params(AudioHandle fx, AgcParams& out)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    auto it = m.fx_streams.find(fx);
    Slot* slot = it == m.fx_streams.end() ? nullptr : m.slot_of(it->second);
    if (!slot)
        return m.fail(AudioError::BadHandle);
    out = slot->agc;
    return m.ok();
}

bool Engine::set_agc_params(AudioHandle fx, const AgcParams& params)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    auto it = m.fx_streams.find(fx);
    Slot* slot = it == m.fx_streams.end() ? nullptr : m.slot_of(it->second);
    if (!slot)
        return m.fail(AudioError::BadHandle);
    if (!Agc::valid(params))
        return m.fail(AudioError::BadParameter);
    slot->agc = params;
    slot->stream->agc_box.write(params);
    return m.ok();
}

std::uint64_t Engine::first_sample_frame(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    return s ? s->first_sample_frame.load(std::memory_order_relaxed) : ~std::uint64_t(0);
}

std::uint32_t Engine::underruns(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    return s ? s->underruns.load(std::memory_order_relaxed) : 0;
}

std::size_t Engine::stream_count() const
{
    const Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    std::size_t n = 0;
    for (const Slot& slot : m.slots)
        n += slot.stream ? 1 : 0;
    return n;
}

std::size_t Engine::sync_count() const
{
    const Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    std::size_t n = 0;
    for (const Slot& slot : m.slots) {
        if (!slot.stream)
            continue;
        for (const auto& sync : slot.stream->syncs)
            n += sync.id.load(std::memory_order_acquire) != 0 ? 1 : 0;
    }
    return n;
}

std::vector<float> Engine::take_mixed(int device)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (!m.valid_device(device))
        return {};
    return std::exchange(m.devices[std::size_t(device)].captured, {});
}

void Engine::advance(std::uint32_t ms)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (!m.config.manual)
        return;
    m.manual_now_ms += ms;
    for (std::size_t di = 0; di < m.devices.size(); ++di) {
        Device& d = m.devices[di];
        // An unplugged card mixes nothing from that moment on, as a lost SDL output does.
        if (!d.mixer || d.lost || !d.present)
            continue;
        std::shared_ptr<Mixer> mixer = d.mixer;  // a callback may not free it, but be safe
        d.manual_ms += ms;
        const std::uint64_t target = d.manual_ms * std::uint64_t(mixer->rate()) / 1000;
        while (d.manual_frames < target) {
            const int n = int(std::min<std::uint64_t>(std::uint64_t(mixer->max_period()), target - d.manual_frames));
            // Decode on demand: enough for this period plus one frame, so an end is seen
            // in the period that plays the last sample, plus what the AGC looks ahead at.
            const std::size_t want = std::size_t(n) + 1 + std::size_t(Agc::lookahead_frames(mixer->rate()));
            for (auto& s : d.streams) {
                if (s->state.load(std::memory_order_relaxed) != int(StreamState::Playing))
                    continue;
                std::lock_guard decode(s->decode_mutex);
                for (int guard = 0; guard < 1000 && s->ring.readable() < want &&
                                    !s->producer_done.load(std::memory_order_relaxed);
                     ++guard)
                    s->produce(want - s->ring.readable());
            }
            mixer->render(d.manual_buffer.data(), n);
            if (m.config.manual_capture)
                d.captured.insert(d.captured.end(), d.manual_buffer.begin(), d.manual_buffer.begin() + 2 * n);
            d.manual_frames += std::uint64_t(n);
        }
    }
    m.check_devices(nullptr);
}

void Engine::set_device_notice(std::function<void()> notice)
{
    std::lock_guard lock(impl_->notice_mutex);
    impl_->device_notice = std::move(notice);
}

std::vector<DeviceEvent> Engine::take_device_events()
{
    std::lock_guard lock(impl_->mutex);
    return std::exchange(impl_->events, {});
}

bool Engine::device_lost(int device) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->valid_device(device) && impl_->devices[std::size_t(device)].lost;
}

bool Engine::simulate_device_loss(int device)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (!m.config.manual || !m.valid_device(device) || device == kSilentDevice)
        return m.fail(AudioError::BadParameter);
    m.devices[std::size_t(device)].present = false;
    return m.ok();
}

bool Engine::simulate_device_return(int device)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    if (!m.config.manual || !m.valid_device(device) || device == kSilentDevice)
        return m.fail(AudioError::BadParameter);
    m.devices[std::size_t(device)].present = true;
    return m.ok();
}

}  // namespace qv
