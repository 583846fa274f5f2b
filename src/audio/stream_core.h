#pragma once
// The state of one playing file, shared by three parties:
//  - the controlling thread (Engine's public calls): writes requests, reads published values;
//  - the producer (decode worker, or advance() on a manual engine), under decode_mutex:
//    fills the ring;
//  - the mixing thread: mix() only. It never blocks, allocates, logs or reads files.
// Members are grouped by the thread that writes them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "audio/agc.h"
#include "audio/audio_types.h"
#include "audio/decode_worker.h"
#include "audio/file_decoder.h"
#include "audio/file_scan.h"
#include "audio/frame_ring.h"
#include "audio/output_clock.h"
#include "audio/seq_box.h"

namespace qv {

struct VolumeCommand {
    float start = 1.0f;
    float target = 1.0f;
    std::uint32_t frames = 0;  // length of the slide in device frames
    std::uint32_t slide = 0;   // 1: a slide (fires SlideEnd when it reaches target)
};

struct SyncSlot {
    std::atomic<AudioHandle> id{0};
    std::atomic<int> kind{0};
    std::atomic<SyncProc> proc{nullptr};
    std::atomic<void*> user{nullptr};
};

class StreamCore {
public:
    static constexpr int kMaxSyncs = 8;

    // reserve_frames of the ring are kept free by the worker for the audio of a new
    // position (see seek()).
    StreamCore(AudioHandle handle, int device, int device_rate, std::unique_ptr<FileDecoder> decoder,
               std::size_t ring_frames, std::size_t reserve_frames = 0);

    // ---- fixed at creation
    const AudioHandle handle;
    const int device;
    const int device_rate;
    const int src_rate;
    const int src_channels;
    const std::string codec;  // copied so asking for it never waits for a file read
    const std::size_t reserve_frames;
    bool stays_on_device = false;  // set before it is published; never taken over by Default

    // ---- producer side (hold decode_mutex)
    std::mutex decode_mutex;
    std::unique_ptr<FileDecoder> decoder;
    // Decodes up to max_frames into the ring; marks the end when the file is exhausted.
    void produce(std::size_t max_frames);
    // How much the background worker may still decode: it stops short of reserve_frames,
    // so a seek always finds room for the new position's first periods even while the
    // ring is full of old audio that the mixer has not dropped yet.
    std::size_t worker_room() const;
    // Controller, holding decode_mutex. Moves the decoder to src_frame and decodes up to
    // prefill_frames of the new position before the mixer may take it over, so a play()
    // that follows is heard from its first period. discard_now drops the old audio at once
    // (only when the caller is also the mixing thread, as on a manual engine).
    AudioError seek(std::int64_t src_frame, std::size_t prefill_frames, bool discard_now);
    // Controller, when decode_mutex is busy: whoever holds it next (a worker, or play())
    // carries the seek out, so the controller never waits for a file read. Until then the
    // mixer plays nothing of this stream and position_bytes reports the target.
    void request_seek(std::int64_t src_frame);
    // Holding decode_mutex: carries out a requested seek, prefilling reserve_frames.
    // only_if_quick leaves a seek that would read far into the file to a worker.
    void apply_requested_seek(bool only_if_quick = false);
    bool seek_wanted() const
    {
        return seek_started.load(std::memory_order_acquire) != seek_done.load(std::memory_order_acquire);
    }
    FrameRing ring;
    // When a playing stream's ring runs down to refill_mark the mixer rings refill_bell once
    // (null: nobody to ring, as on a manual engine); the worker that fills it up again
    // clears refill_asked.
    Doorbell* refill_bell = nullptr;  // set before the stream is published
    const std::size_t refill_mark;
    std::atomic<bool> refill_asked{false};
    std::atomic<bool> producer_done{false};
    std::atomic<std::int64_t> end_position{0};  // source frames at the end (valid with producer_done)

    // ---- written by the controlling thread
    std::atomic<int> state{int(StreamState::Stopped)};
    std::atomic<std::uint32_t> seek_started{0};  // seek_started != seek_done: a seek is being set up
    std::atomic<std::uint32_t> seek_done{0};
    std::atomic<std::uint64_t> seek_discard_to{0};
    std::atomic<std::int64_t> seek_base{0};
    std::atomic<std::int64_t> seek_target{0};  // the latest position asked for
    SeqBox<VolumeCommand> volume_box;
    // The item's own static gain (loudness normalisation): on every frame from the first,
    // before the AGC and the volume; apart from the volume, so fades and slides never touch
    // it. Exactly 1 leaves the frames untouched.
    std::atomic<float> gain{1.0f};
    SeqBox<AgcParams> agc_box;
    std::atomic<bool> agc_on{false};
    SyncSlot syncs[kMaxSyncs];
    // The decoder's background scan (exact length, seek index) or null. When it finishes,
    // a length it counted is published here and the decoder takes the index over.
    // Call before the stream is shared.
    static std::shared_ptr<FileScan> background_scan(const std::shared_ptr<StreamCore>& stream);
    // Controller. Removes every notification of this stream; once it returns none of them
    // runs any more, not even one the mixing thread was about to fire. wait_for_mixer is
    // false where the caller is the mixing thread itself (a manual engine).
    void disarm_syncs(bool wait_for_mixer);
    // Frames of the current position already decoded: audio that a pending seek will
    // drop does not count.
    std::size_t fresh_frames() const;

    // ---- published by the mixing thread (and length by the producer)
    std::atomic<std::int64_t> length{0};  // source frames
    std::atomic<bool> length_exact{false};
    std::atomic<std::int64_t> position{0};  // source frames
    // Where the listener is, given the device frame the output is heard at now: `position`
    // less what has been mixed but not heard yet, never before the last start or seek.
    std::int64_t heard_position(std::uint64_t heard_device_frame) const;
    std::atomic<std::uint32_t> seek_applied{0};
    std::atomic<float> volume_now{1.0f};
    std::atomic<std::uint32_t> volume_applied{0};
    std::atomic<std::uint32_t> level{0};
    std::atomic<std::uint64_t> first_sample_frame{~std::uint64_t(0)};
    std::atomic<std::uint32_t> underruns{0};

    // Mixing thread: adds n frames of this stream into out. device_frame is the device's
    // frame counter at out[0]; scratch holds at least n stereo frames. False when it played
    // and had too little decoded (the gap is silence).
    bool mix(float* out, int n, std::uint64_t device_frame, float* scratch);

private:
    void apply_requests(std::uint64_t device_frame);
    // Mixing thread: `position` and the device frame at which it is heard, together.
    void publish_position(std::int64_t pos, std::uint64_t heard_at);

    // Written by the mixing thread, read together by heard_position() (a sequence lock).
    std::atomic<std::uint32_t> m_position_seq{0};
    std::atomic<std::uint64_t> m_position_heard_at{0};
    std::atomic<std::int64_t> m_position_floor{0};
    void fire(SyncKind kind);
    void publish_level(float l, float r, int frames);

    std::atomic<int> m_firing{0};  // fire() in progress; disarm_syncs() waits it out

    // A seek the controller left to the next holder of decode_mutex. Taken together with
    // seek_started, so seek_done never claims a request that has not been carried out.
    // Never touched by the mixer.
    std::mutex m_request_mutex;
    std::int64_t m_requested = -1;
    AudioError seek_now(std::int64_t src_frame, std::size_t prefill_frames, bool discard_now, std::uint32_t ticket);

    // Mixing thread only.
    std::uint32_t m_seek_seen = 0;
    std::uint32_t m_volume_version = 0;
    std::uint32_t m_agc_version = 0;
    std::int64_t m_base = 0;
    std::int64_t m_consumed = 0;
    float m_volume = 1.0f;
    bool m_sliding = false;
    float m_slide_start = 1.0f;
    float m_slide_target = 1.0f;
    std::uint32_t m_slide_total = 0;
    std::uint32_t m_slide_done = 0;
    bool m_was_playing = false;
    bool m_await_first = false;
    float m_peak_l = 0.0f;
    float m_peak_r = 0.0f;
    int m_peak_frames = 0;
    int m_level_window = 882;
    Agc m_agc;
    std::unique_ptr<float[]> m_agc_ahead;  // what the AGC sees of the frames after a period
};

}  // namespace qv
