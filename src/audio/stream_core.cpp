#include "audio/stream_core.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace qv {

StreamCore::StreamCore(AudioHandle h, int dev, int dev_rate, std::unique_ptr<FileDecoder> dec,
                       std::size_t ring_frames, std::size_t reserve)
    : handle(h),
      device(dev),
      device_rate(dev_rate),
      src_rate(dec->src_rate()),
      src_channels(dec->src_channels()),
      codec(dec->codec_name()),
      reserve_frames(reserve),
      decoder(std::move(dec)),
      ring(ring_frames + reserve),
      // A quarter of what the worker fills used up: plenty of time left for the refill, and
      // room enough that the worker does not take the ring for full.
      refill_mark((ring.capacity() - reserve - DecodeWorker::kMinFill) * 3 / 4)
{
    length.store(decoder->length_frames());
    length_exact.store(decoder->length_exact());
    // Levels describe what was heard over the last 20 ms, like a meter's integration time.
    m_level_window = std::max(1, device_rate / 50);
    m_agc_ahead.reset(new float[2 * std::size_t(Agc::lookahead_frames(device_rate))]);
}

void StreamCore::produce(std::size_t max_frames)
{
    if (producer_done.load(std::memory_order_relaxed))
        return;
    decoder->fill(ring, max_frames);
    if (decoder->exhausted()) {
        const std::int64_t end = decoder->source_position();
        end_position.store(end, std::memory_order_relaxed);
        if (decoder->position_exact()) {
            // The real count is known now: a header's wrong estimate is corrected.
            length.store(end, std::memory_order_relaxed);
            length_exact.store(true, std::memory_order_relaxed);
        }
        producer_done.store(true, std::memory_order_release);
    }
}

std::size_t StreamCore::worker_room() const
{
    const std::size_t free = ring.writable();
    return free > reserve_frames ? free - reserve_frames : 0;
}

AudioError StreamCore::seek(std::int64_t frames, std::size_t prefill_frames, bool discard_now)
{
    std::uint32_t ticket;
    {
        std::lock_guard lock(m_request_mutex);
        m_requested = -1;  // this one is newer
        seek_target.store(frames, std::memory_order_relaxed);
        // Until seek_done catches up the mixer plays nothing of this stream, so neither the
        // old audio nor a half-prepared new position is heard.
        ticket = seek_started.fetch_add(1, std::memory_order_seq_cst) + 1;
    }
    return seek_now(frames, prefill_frames, discard_now, ticket);
}

void StreamCore::request_seek(std::int64_t frames)
{
    std::lock_guard lock(m_request_mutex);
    m_requested = frames;
    seek_target.store(frames, std::memory_order_relaxed);
    seek_started.fetch_add(1, std::memory_order_seq_cst);
}

std::shared_ptr<FileScan> StreamCore::background_scan(const std::shared_ptr<StreamCore>& stream)
{
    std::shared_ptr<FileScan> scan = stream->decoder->scan();
    if (!scan)
        return scan;
    scan->on_finished = [weak = std::weak_ptr<StreamCore>(stream)](std::int64_t counted) {
        auto s = weak.lock();
        if (!s)
            return;
        if (counted >= 0) {
            s->length.store(counted, std::memory_order_relaxed);
            s->length_exact.store(true, std::memory_order_relaxed);
        }
        // Taken over here rather than by the next seek, which may come from the UI thread
        // (an hour's index takes milliseconds to load). A decode in progress takes it over
        // itself at its next fill; a read that hangs is not waited for.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (std::unique_lock decode(s->decode_mutex, std::try_to_lock); decode.owns_lock()) {
                s->decoder->adopt_scan();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    return scan;
}

void StreamCore::apply_requested_seek(bool only_if_quick)
{
    std::int64_t frames;
    std::uint32_t ticket;
    {
        std::lock_guard lock(m_request_mutex);
        if (m_requested < 0 || (only_if_quick && !decoder->seek_is_quick(m_requested)))
            return;
        frames = m_requested;
        m_requested = -1;
        ticket = seek_started.load(std::memory_order_seq_cst);
    }
    // A failed seek ends the stream; there is no caller left to tell.
    seek_now(frames, reserve_frames, false, ticket);
}

AudioError StreamCore::seek_now(std::int64_t frames, std::size_t prefill_frames, bool discard_now,
                                std::uint32_t ticket)
{
    const std::int64_t len = length.load(std::memory_order_relaxed);
    const bool beyond = len > 0 && frames >= len && length_exact.load(std::memory_order_relaxed);
    const AudioError e = beyond ? decoder->seek(std::max(frames, decoder->length_frames())) : decoder->seek(frames);
    producer_done.store(false, std::memory_order_relaxed);
    seek_discard_to.store(ring.write_index(), std::memory_order_relaxed);
    std::int64_t base = frames;
    if (decoder->exhausted()) {
        base = beyond ? len : std::min(frames, decoder->source_position());
        end_position.store(base, std::memory_order_relaxed);
        producer_done.store(true, std::memory_order_relaxed);
    }
    seek_base.store(base, std::memory_order_relaxed);
    if (discard_now)
        ring.discard_to(ring.write_index());
    // The new audio goes behind the old, into the room the worker leaves free; the mixer
    // drops the old part when it takes the seek over.
    if (prefill_frames > 0)
        produce(std::min(prefill_frames, ring.writable()));
    seek_done.store(ticket, std::memory_order_release);
    return e;
}

std::size_t StreamCore::fresh_frames() const
{
    const std::uint64_t w = ring.write_index();
    if (seek_applied.load(std::memory_order_acquire) != seek_done.load(std::memory_order_acquire)) {
        const std::uint64_t from = seek_discard_to.load(std::memory_order_relaxed);
        return w > from ? std::size_t(w - from) : 0;
    }
    return ring.readable();
}

namespace {
// Set while this thread runs a notification, so a callback that breaks the rules and
// calls the engine cannot make disarm_syncs() wait for itself.
thread_local bool t_in_notification = false;
}  // namespace

void StreamCore::fire(SyncKind kind)
{
    // Announced before any slot is looked at: disarm_syncs() clears the slots first and then
    // waits for m_firing to drop, so either this call sees the cleared slots or the
    // controller waits until its callbacks are done (all seq_cst, one total order).
    m_firing.fetch_add(1, std::memory_order_seq_cst);
    for (auto& slot : syncs) {
        AudioHandle id = slot.id.load(std::memory_order_seq_cst);
        if (id == 0 || slot.kind.load(std::memory_order_relaxed) != int(kind))
            continue;
        SyncProc proc = slot.proc.load(std::memory_order_relaxed);
        void* user = slot.user.load(std::memory_order_relaxed);
        // Claiming the slot makes the notification one-time even against a concurrent removal.
        if (slot.id.compare_exchange_strong(id, 0, std::memory_order_seq_cst) && proc) {
            t_in_notification = true;
            proc(id, handle, 0, user);
            t_in_notification = false;
        }
    }
    m_firing.fetch_sub(1, std::memory_order_seq_cst);
}

void StreamCore::disarm_syncs(bool wait_for_mixer)
{
    for (auto& slot : syncs)
        slot.id.exchange(0, std::memory_order_seq_cst);
    if (!wait_for_mixer || t_in_notification)
        return;
    // Only as long as a callback that sets a flag: the mixing thread never waits here.
    while (m_firing.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

void StreamCore::publish_position(std::int64_t pos, std::uint64_t heard_at)
{
    m_position_seq.fetch_add(1, std::memory_order_acq_rel);
    position.store(pos, std::memory_order_relaxed);
    m_position_heard_at.store(heard_at, std::memory_order_relaxed);
    m_position_seq.fetch_add(1, std::memory_order_acq_rel);
}

std::int64_t StreamCore::heard_position(std::uint64_t heard_device_frame) const
{
    for (;;) {
        const std::uint32_t before = m_position_seq.load(std::memory_order_acquire);
        const std::int64_t pos = position.load(std::memory_order_relaxed);
        const std::uint64_t at = m_position_heard_at.load(std::memory_order_relaxed);
        const std::int64_t floor = m_position_floor.load(std::memory_order_relaxed);
        if ((before & 1u) || m_position_seq.load(std::memory_order_acquire) != before)
            continue;  // the mixer is publishing: a few instructions
        return heard_source_frame(pos, at, floor, heard_device_frame, src_rate, device_rate);
    }
}

void StreamCore::apply_requests(std::uint64_t device_frame)
{
    const std::uint32_t done = seek_done.load(std::memory_order_acquire);
    if (done != m_seek_seen) {
        ring.discard_to(seek_discard_to.load(std::memory_order_relaxed));
        m_base = seek_base.load(std::memory_order_relaxed);
        m_consumed = 0;
        m_seek_seen = done;
        m_position_floor.store(m_base, std::memory_order_relaxed);
        publish_position(m_base, device_frame);
        seek_applied.store(done, std::memory_order_release);
    }

    VolumeCommand cmd;
    std::uint32_t version = 0;
    if (volume_box.version() != m_volume_version && volume_box.read(cmd, version) && version != m_volume_version) {
        m_volume_version = version;
        if (cmd.slide && cmd.frames > 0) {
            m_sliding = true;
            m_slide_start = cmd.start;
            m_slide_target = cmd.target;
            m_slide_total = cmd.frames;
            m_slide_done = 0;
            m_volume = cmd.start;
        } else {
            m_sliding = false;
            m_volume = cmd.target;
            if (cmd.slide)
                fire(SyncKind::SlideEnd);  // a zero-length slide still ends
        }
        volume_now.store(m_volume, std::memory_order_relaxed);
        volume_applied.store(version, std::memory_order_release);
    }

    AgcParams params;
    if (agc_box.version() != m_agc_version && agc_box.read(params, version) && version != m_agc_version) {
        m_agc_version = version;
        m_agc.reset(params, device_rate);
    }
}

void StreamCore::publish_level(float l, float r, int frames)
{
    m_peak_l = std::max(m_peak_l, l);
    m_peak_r = std::max(m_peak_r, r);
    m_peak_frames += frames;
    if (m_peak_frames < m_level_window)
        return;
    auto scale = [](float v) { return std::uint32_t(std::lround(std::min(v, 1.0f) * 32768.0f)); };
    level.store(scale(m_peak_l) | scale(m_peak_r) << 16, std::memory_order_relaxed);
    m_peak_l = m_peak_r = 0.0f;
    m_peak_frames = 0;
}

bool StreamCore::mix(float* out, int n, std::uint64_t device_frame, float* scratch)
{
    apply_requests(device_frame);
    if (state.load(std::memory_order_acquire) != int(StreamState::Playing)) {
        m_was_playing = false;
        m_peak_l = m_peak_r = 0.0f;
        m_peak_frames = 0;
        level.store(0, std::memory_order_relaxed);
        return true;
    }
    if (!m_was_playing) {
        // What was heard before this start (or resume) is behind the listener already.
        m_position_floor.store(position.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_was_playing = true;
        m_await_first = true;
    }
    if (seek_started.load(std::memory_order_acquire) != m_seek_seen) {
        publish_level(0.0f, 0.0f, n);  // the controller is repositioning: wait, hear nothing
        return true;
    }

    const bool done = producer_done.load(std::memory_order_acquire);
    const int take = int(ring.read(scratch, std::size_t(n)));
    const bool in_time = take == n || done;
    if (!in_time)
        underruns.fetch_add(1, std::memory_order_relaxed);  // the gap is silence; position waits

    float peak_l = 0.0f, peak_r = 0.0f;
    bool slide_ended = false;
    if (take > 0) {
        if (m_await_first) {
            first_sample_frame.store(device_frame, std::memory_order_relaxed);
            m_await_first = false;
        }
        const float g = gain.load(std::memory_order_relaxed);
        if (g != 1.0f)
            for (int i = 0; i < 2 * take; ++i)
                scratch[i] *= g;
        if (agc_on.load(std::memory_order_acquire)) {
            // The buffer already holds what comes next: the effect turns down ahead of a loud onset.
            const int ahead = int(ring.peek(m_agc_ahead.get(), std::size_t(Agc::lookahead_frames(device_rate))));
            if (g != 1.0f)
                for (int i = 0; i < 2 * ahead; ++i)
                    m_agc_ahead[std::size_t(i)] *= g;
            m_agc.process(scratch, take, m_agc_ahead.get(), ahead);
        }
        if (m_sliding) {
            const float span = m_slide_target - m_slide_start;
            const double inv = 1.0 / double(m_slide_total);
            for (int f = 0; f < take; ++f) {
                if (m_slide_done < m_slide_total) {
                    ++m_slide_done;
                    m_volume = m_slide_done == m_slide_total
                                   ? m_slide_target
                                   : m_slide_start + span * float(double(m_slide_done) * inv);
                }
                const float l = scratch[2 * f] * m_volume, r = scratch[2 * f + 1] * m_volume;
                peak_l = std::max(peak_l, std::fabs(l));
                peak_r = std::max(peak_r, std::fabs(r));
                out[2 * f] += l;
                out[2 * f + 1] += r;
            }
            if (m_slide_done >= m_slide_total) {
                m_sliding = false;
                slide_ended = true;
            }
        } else {
            const float v = m_volume;
            for (int f = 0; f < take; ++f) {
                const float l = scratch[2 * f] * v, r = scratch[2 * f + 1] * v;
                peak_l = std::max(peak_l, std::fabs(l));
                peak_r = std::max(peak_r, std::fabs(r));
                out[2 * f] += l;
                out[2 * f + 1] += r;
            }
        }
        m_consumed += take;
        publish_position(m_base + m_consumed * src_rate / device_rate, device_frame + std::uint64_t(take));
        volume_now.store(m_volume, std::memory_order_relaxed);
    }
    publish_level(peak_l, peak_r, n);
    if (refill_bell && !done && ring.readable() < refill_mark &&
        !refill_asked.load(std::memory_order_acquire)) {
        refill_asked.store(true, std::memory_order_relaxed);
        refill_bell->ring();
    }
    if (slide_ended)
        fire(SyncKind::SlideEnd);

    if (done && ring.readable() == 0 && seek_started.load(std::memory_order_acquire) == m_seek_seen) {
        int expected = int(StreamState::Playing);
        if (state.compare_exchange_strong(expected, int(StreamState::Stopped), std::memory_order_acq_rel)) {
            publish_position(end_position.load(std::memory_order_relaxed), device_frame + std::uint64_t(take));
            m_was_playing = false;
            // A slide still running when the file ends is over too: whoever waits for its
            // end (a fade-out started a little before the end) must hear of it.
            if (m_sliding) {
                m_sliding = false;
                m_volume = m_slide_target;
                volume_now.store(m_volume, std::memory_order_relaxed);
                fire(SyncKind::SlideEnd);
            }
            fire(SyncKind::End);
        }
    }
    return in_time;
}

}  // namespace qv
