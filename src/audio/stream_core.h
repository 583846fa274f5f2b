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

#include "audio/agc.h"
#include "audio/audio_types.h"
#include "audio/file_decoder.h"
#include "audio/frame_ring.h"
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

    StreamCore(AudioHandle handle, int device, int device_rate, std::unique_ptr<FileDecoder> decoder,
               std::size_t ring_frames);

    // ---- fixed at creation
    const AudioHandle handle;
    const int device;
    const int device_rate;
    const int src_rate;
    const int src_channels;

    // ---- producer side (hold decode_mutex)
    std::mutex decode_mutex;
    std::unique_ptr<FileDecoder> decoder;
    // Decodes up to max_frames into the ring; marks the end when the file is exhausted.
    void produce(std::size_t max_frames);
    FrameRing ring;
    std::atomic<bool> producer_done{false};
    std::atomic<std::int64_t> end_position{0};  // source frames at the end (valid with producer_done)

    // ---- written by the controlling thread
    std::atomic<int> state{int(StreamState::Stopped)};
    std::atomic<std::uint32_t> seek_started{0};  // seek_started != seek_done: a seek is being set up
    std::atomic<std::uint32_t> seek_done{0};
    std::atomic<std::uint64_t> seek_discard_to{0};
    std::atomic<std::int64_t> seek_base{0};
    SeqBox<VolumeCommand> volume_box;
    SeqBox<AgcParams> agc_box;
    std::atomic<bool> agc_on{false};
    SyncSlot syncs[kMaxSyncs];

    // ---- published by the mixing thread (and length by the producer)
    std::atomic<std::int64_t> length{0};  // source frames
    std::atomic<bool> length_exact{false};
    std::atomic<std::int64_t> position{0};  // source frames
    std::atomic<std::uint32_t> seek_applied{0};
    std::atomic<float> volume_now{1.0f};
    std::atomic<std::uint32_t> volume_applied{0};
    std::atomic<std::uint32_t> level{0};
    std::atomic<std::uint64_t> first_sample_frame{~std::uint64_t(0)};
    std::atomic<std::uint32_t> underruns{0};

    // Mixing thread: adds n frames of this stream into out. device_frame is the device's
    // frame counter at out[0]; scratch holds at least n stereo frames.
    void mix(float* out, int n, std::uint64_t device_frame, float* scratch);

private:
    void apply_requests();
    void fire(SyncKind kind);
    void publish_level(float l, float r, int frames);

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
};

}  // namespace qv
