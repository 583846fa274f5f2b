// Streams: opening, transport, positions, volumes, slides, notifications, levels and the AGC
// effect. Runs on the controller (the UI thread), under the engine's mutex; what the mixer
// needs it hands over through each stream's atomics and latest-value boxes.
#include "audio/engine_impl.h"

namespace qv {

// A handle keeps the slot's generation in its high bits and the slot index plus one in its low 16
// bits, so index 0 and handle 0 never name a slot. Example: handle 0x30002 gives index 2, i.e.
// slots[1], and matches only while that slot holds a stream with generation 3. No error is set
// here; each caller picks its own.
Slot* Engine::Impl::slot_of(AudioHandle h)
{
    const std::uint32_t index = (h & 0xFFFFu);
    const std::uint32_t gen = h >> 16;
    if (index == 0 || index > slots.size())
        return nullptr;
    Slot& s = slots[index - 1];
    // A freed slot has no stream and a raised generation, so a handle kept from before
    // free_stream() stops matching even after the slot is reused.
    if (!s.stream || s.generation != gen)
        return nullptr;
    return &s;
}

// The same lookup as slot_of(), but it records BadHandle, so callers only return their own failure
// value.
StreamCore* Engine::Impl::stream_of(AudioHandle h)
{
    Slot* s = slot_of(h);
    if (!s) {
        last_error = AudioError::BadHandle;
        return nullptr;
    }
    return s->stream.get();
}

// Must follow every change to d.streams, because the mixer reads only the published list of raw
// pointers, never d.streams. The old list may still be read by a render in progress, so it is
// retired, not destroyed. Needs d.mixer to be set.
void Engine::Impl::publish_list(Device& d)
{
    auto list = std::make_unique<MixList>();
    list->streams.reserve(d.streams.size());
    for (auto& s : d.streams)
        list->streams.push_back(s.get());
    d.mixer->set_list(list.get());
    Retired r;
    r.mixer = d.mixer;
    // The sequence number is read after the new list is installed; the old list is kept until the
    // mixer reports that number as safe to release.
    r.seq = d.mixer->seq();
    r.list = std::move(d.list);
    d.list = std::move(list);
    retire(std::move(r));
}

// An item the mixer is already past, or one without a mixer, is dropped when `r` goes out of
// scope. Any other item waits in `retired` for collect().
void Engine::Impl::retire(Retired r)
{
    if (r.mixer && !r.mixer->safe_to_release(r.seq))
        retired.push_back(std::move(r));
}

// Frees parked items whose mixer has passed their sequence number. create_stream() and
// free_stream() call it, so `retired` does not pile up over a long run.
void Engine::Impl::collect()
{
    std::erase_if(retired, [](const Retired& r) { return r.mixer->safe_to_release(r.seq); });
}

// The order matters. The stream is marked Stopped and its notifications disarmed first, so nothing
// fires for a freed handle. The generation is raised so the handle dies, and the worker drops the
// stream. Last, the stream leaves the mix of the device that hosts it, which may be Default. The
// StreamCore itself is retired, so a render still holding its pointer keeps valid memory.
void Engine::Impl::remove_stream(AudioHandle h)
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
    // The 16-bit generation wraps from 65535 to 1, skipping 0; new slots also start at 1.
    ++slot->generation;
    if (slot->generation == 0)
        slot->generation = 1;
    // The index is 0-based, as create_stream() expects when it reuses a slot.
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

// Example: a 1024-frame period at 48000 Hz with a 200 ms server buffer gives max(4096, 9600 +
// 1024) = 10624 frames. Without a direct server output it is just 4096.
std::size_t Engine::Impl::prefill_frames(const Mixer& mixer) const
{
    const std::size_t periods = std::size_t(mixer.max_period()) * kPrefillPeriods;
    if (!direct_server_output)
        return periods;
    const std::size_t buffer = std::size_t(server_buffer_ms.load()) * std::size_t(mixer.rate()) / 1000;
    return std::max(periods, buffer + std::size_t(mixer.max_period()));
}

// A manual engine decodes inside advance(), so nothing is done here. The early return skips taking
// the lock when no seek is pending and the file is fully decoded or enough fresh frames are
// already buffered.
void Engine::Impl::prefill(StreamCore& s)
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
    // A seek left pending for the worker is carried out now, while this thread holds the decoder.
    s.apply_requested_seek(true);
    if (s.seek_wanted())
        return;  // the worker finds the new place
    const std::size_t fresh = s.fresh_frames();
    if (!s.producer_done.load(std::memory_order_relaxed) && fresh < frames)
        s.produce(std::min(frames - fresh, s.ring.writable()));
}

// Wakes the device that mixes the stream (on_device, possibly Default), not necessarily the one it
// was opened on. Each caller has checked `h` just before.
void Engine::Impl::wake_output(AudioHandle h)
{
    const Slot* slot = slot_of(h);
    Device& d = devices[std::size_t(slot->on_device)];
    if (d.output)
        d.output->wake();
    if (is_real(d))
        kick_watch();  // it stops resting: from now on a stall counts
}

std::int64_t Engine::Impl::heard_position(const StreamCore& s, int device) const
{
    const Device& d = devices[std::size_t(device)];
    // No output, no reported server delay, or a lost device: the mixed position is what counts as
    // heard.
    if (!d.mixer || !d.output || d.output->buffer_ms() == 0 || d.lost)
        return s.position.load(std::memory_order_relaxed);
    const std::uint64_t mixed = d.mixer->frames_rendered();
    // Clamped to `mixed` so the subtraction cannot go below frame 0. Example: mixed 48000, unheard
    // 4800 gives device frame 43200, which heard_position() turns into a stream position.
    const std::int64_t unheard = std::min<std::int64_t>(d.output->unheard_frames(), std::int64_t(mixed));
    return s.heard_position(mixed - std::uint64_t(unheard));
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
    // A reused slot keeps the generation that remove_stream() raised. A new slot starts at 1.
    // kMaxStreams is 65535, so index + 1 always fits the low 16 bits.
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
    // Example: index 4 with generation 2 gives (2 << 16) | 5 = 0x20005.
    const AudioHandle h = AudioHandle(slot.generation) << 16 | (index + 1);
    const int period = d.mixer->max_period();
    // A manual engine decodes just in time, so a small buffer is enough there.
    const std::size_t prefill = m.prefill_frames(*d.mixer);
    // Example for a real engine at 48000 Hz with 5000 ms decode-ahead and a 4096-frame prefill:
    // max(8192, 240000) = 240000 frames.
    const std::size_t ring_frames =
        m.config.manual ? std::size_t(period) * 8
                        : std::max<std::size_t>(prefill * 2,
                                                std::size_t(m.decode_ahead_ms) * std::size_t(d.mixer->rate()) / 1000);
    const std::size_t reserve = m.config.manual ? 0 : prefill;
    auto s = std::make_shared<StreamCore>(h, m.current, d.mixer->rate(), std::move(decoder), ring_frames, reserve);
    s->stays_on_device = stays_on_device;
    if (m.worker)
        s->refill_bell = m.worker->doorbell();
    // The first periods are decoded before the stream is published to any mix or worker.
    m.prefill(*s);
    // Only a real engine hands the scan to the ScanWorker, which is created by the first stream
    // that needs one.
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
    // The worker learns of the stream only after it sits in its host's mix.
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
    // The prefill runs before the state turns Playing, so the mixer's first look finds decoded
    // audio.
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
    // Only the state and the notifications change here. The stream keeps its slot and its place in
    // the mix until free_stream().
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
    // Items whose render has already finished are released at once, not at the next
    // create_stream().
    m.collect();
    return m.ok();
}

StreamState Engine::state(AudioHandle h)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    StreamCore* s = m.stream_of(h);
    // An invalid handle also reads as Stopped; only last_error() tells the two apart.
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
    // `output` is the device that mixes the stream. `held` is true only while that device is lost,
    // so a stream taken over by Default is not held.
    out.output = m.slot_of(h)->on_device;
    out.held = m.devices[std::size_t(out.output)].lost;
    out.length_exact = s->length_exact.load(std::memory_order_relaxed);
    // A pending seek means decoding starts again from the new place, so the stream does not count
    // as decoded to the end.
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
    // Example: 441000 frames in stereo gives 441000 * 2 * 2 = 1764000 bytes.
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
    // There are three cases. A seek not yet carried out reports its target. A seek carried out but
    // not yet taken over by the mixer (the two counters differ) reports its base. Otherwise the
    // position the listener hears is reported.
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
    // Truncated to whole frames. Example: 10 bytes of stereo (4 bytes a frame) gives frame 2.
    const std::int64_t frames = bytes / (s->src_channels * 2);
    AudioError e;
    if (m.config.manual) {
        std::lock_guard decode(s->decode_mutex);
        // Manual engines mix on this thread, so the old audio can go now and the next
        // advance() decodes from the new place.
        e = s->seek(frames, 0, true);
    } else if (std::unique_lock decode(s->decode_mutex, std::try_to_lock);
               decode.owns_lock() && s->decoder->seek_is_quick(frames)) {
        // Done here only when no worker holds the decoder and the decoder says the place is quick
        // to reach; it then prefills from the new place.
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
    // A failed direct seek is reported only after the worker and the output have been woken.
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
    // NaN, infinities, negatives and values over 1e9 s are refused, which keeps the frame count
    // well inside int64.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 1e9) {
        m.fail(AudioError::BadParameter);
        return -1;
    }
    // Whole frames; a product that misses an integer only by rounding error counts as that integer.
    const double x = seconds * double(s->src_rate);
    const double nearest = std::round(x);
    // Example: 3.675 s at 44100 Hz is 162067.5, so 162067 frames. A product of 44100.0000001
    // counts as 44100.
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
    // Integers only. Example: 3.675 s at 48000 Hz stereo is 705600 bytes, and 705600 * 1000 /
    // 192000 = 3675.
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
    // NaN is refused, everything else clamped: 1.5 becomes 1 and -0.2 becomes 0. The command is an
    // immediate set (no slide frames, no slide flag).
    volume = std::clamp(volume, 0.0f, 1.0f);
    slot->last_volume = VolumeCommand{volume, volume, 0, 0};
    slot->stream->volume_box.write(slot->last_volume);
    return m.ok();
}

bool Engine::set_gain(AudioHandle h, float gain)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    Slot* slot = m.slot_of(h);
    if (!slot)
        return m.fail(AudioError::BadHandle);
    if (!std::isfinite(gain) || gain < 0.0f || gain > 64.0f)
        return m.fail(AudioError::BadParameter);
    slot->stream->gain.store(gain, std::memory_order_release);
    return m.ok();
}

bool Engine::gain(AudioHandle h, float& out)
{
    Impl& m = *impl_;
    std::lock_guard lock(m.mutex);
    Slot* slot = m.slot_of(h);
    if (!slot)
        return m.fail(AudioError::BadHandle);
    out = slot->stream->gain.load(std::memory_order_acquire);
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
    // Once the mixer has taken the latest box version, the live volume is reported. Before that,
    // the pending command's value is reported: a slide's start, or a set's target.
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
    // The slide begins at the volume reported now, so a slide in progress continues from where it
    // stands. `mutex` is recursive, so this nested call can lock it again.
    volume(h, start);
    StreamCore& s = *slot->stream;
    // Frames at the device's rate. Example: 1000 ms at 48000 Hz gives 48000 frames, capped to 32
    // bits.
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
    // Takes the stream's first free entry (id 0). TooMany results when every entry is in use.
    for (auto& slot : s->syncs) {
        if (slot.id.load(std::memory_order_acquire) != 0)
            continue;
        // 0 means a free entry and a failed call, so the counter skips it when it wraps.
        AudioHandle id = m.next_sync++;
        if (id == 0)
            id = m.next_sync++;
        slot.kind.store(int(kind), std::memory_order_relaxed);
        slot.proc.store(proc, std::memory_order_relaxed);
        slot.user.store(user, std::memory_order_relaxed);
        // The id is stored last, with release, so whoever sees a nonzero id also sees kind, proc
        // and user.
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
            // Clears only the entry that still holds this id. A notification that has already
            // fired no longer matches and ends in the BadHandle case.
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
    // The packed peaks exactly as the mixer last stored them.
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
    // The first call takes a new handle from its own counter, maps it to the stream and resets the
    // parameters to their defaults. The box is written before agc_on, so the mixer turning it on
    // finds the parameters. Later calls leave the parameters as they are.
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
    // A freed stream's fx entry is erased by remove_stream(); slot_of() also turns down a stale
    // stream handle.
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
    // Freed slots stay in `slots` without a stream, so only slots that hold one are counted.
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

}  // namespace qv
