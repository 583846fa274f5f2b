// A sound server's output (PulseAudio, or PipeWire through its PulseAudio service), spoken
// to directly rather than through SDL.
//
// Why: SDL asks the server to hold one period of our audio (about 7 ms at 512 frames), and a
// desktop server schedules its clients with timers; the first scheduling hiccup of a busy
// machine is heard as a dropout. Here the server holds `buffer_ms` of the mix while
// something plays, the mix is written on the server's request from the stream's own thread
// (made real-time where the system allows), and while nothing plays the queue is filled far
// ahead with silence, so that thread wakes rarely. A start after such a rest rewrites the
// queued silence from just after the server's read position: the cart is heard at once, the
// way a server rewinds its own mix.
#include <poll.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/mixer.h"
#include "audio/output_backend.h"
#include "audio/output_clock.h"

namespace qv {
namespace {

constexpr int kFrameBytes = 2 * int(sizeof(float));
// While nothing plays, the server's queue is kept this far ahead in silence.
constexpr int kRestAheadMs = 500;
// A start after a rest is written this far after the server's read position: time for the
// server to take the rewritten audio over before it reaches the sink.
constexpr int kRewriteMarginMs = 4;
constexpr auto kOpenTimeout = std::chrono::milliseconds(3000);

std::int64_t monotonic_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The program's connection to the server, not yet connected.
pa_context* new_context(pa_mainloop_api* api)
{
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quelvora");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "org.quelvora.Quelvora");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "production");
    pa_context* context = pa_context_new_with_proplist(api, "Quelvora", props);
    pa_proplist_free(props);
    return context;
}

// Holding the loop's lock: waits until done() or the timeout. Every state change signals
// the loop; a timer event keeps the deadline even without one.
bool wait_until(pa_threaded_mainloop* loop, std::chrono::milliseconds timeout, const std::function<bool()>& done)
{
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        timeval tv{};
        pa_gettimeofday(&tv);
        pa_timeval_add(&tv, 50'000);
        pa_time_event* tick = api->time_new(
            api, &tv, [](pa_mainloop_api*, pa_time_event*, const timeval*, void* user) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(user), 0);
            },
            loop);
        pa_threaded_mainloop_wait(loop);
        api->time_free(tick);
    }
    return true;
}

bool wait_for_context(pa_threaded_mainloop* loop, pa_context* context, std::chrono::milliseconds timeout)
{
    const bool settled = wait_until(loop, timeout, [&] {
        const pa_context_state_t s = pa_context_get_state(context);
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
    return settled && pa_context_get_state(context) == PA_CONTEXT_READY;
}

// Holding the loop's lock: the server's name of the sink described (or named) `wanted`.
// The programs list cards by their description; the server names them otherwise.
std::string find_sink(pa_threaded_mainloop* loop, pa_context* context, const std::string& wanted,
                      std::chrono::milliseconds timeout)
{
    struct Search {
        const std::string& wanted;
        std::string found;
        bool done = false;
        pa_threaded_mainloop* loop;
    } search{wanted, {}, false, loop};
    pa_operation* op = pa_context_get_sink_info_list(
        context,
        [](pa_context*, const pa_sink_info* info, int eol, void* user) {
            auto* s = static_cast<Search*>(user);
            if (eol) {
                s->done = true;
                pa_threaded_mainloop_signal(s->loop, 0);
                return;
            }
            if (s->found.empty() && info &&
                ((info->description && s->wanted == info->description) || s->wanted == info->name))
                s->found = info->name;
        },
        &search);
    if (!op)
        return {};
    const bool done = wait_until(loop, timeout, [&] { return search.done; });
    if (!done)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return done ? search.found : std::string();
}

// Holding the loop's lock: the server is PipeWire's PulseAudio service.
bool server_is_pipewire(pa_threaded_mainloop* loop, pa_context* context)
{
    struct Ask {
        bool done = false;
        bool pipewire = false;
        pa_threaded_mainloop* loop;
    } ask{false, false, loop};
    pa_operation* op = pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* info, void* user) {
            auto* a = static_cast<Ask*>(user);
            a->pipewire = info && info->server_name && std::string_view(info->server_name).find("PipeWire") !=
                                                           std::string_view::npos;
            a->done = true;
            pa_threaded_mainloop_signal(a->loop, 0);
        },
        &ask);
    if (!op)
        return false;
    if (!wait_until(loop, kOpenTimeout, [&] { return ask.done; }))
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return ask.pipewire;
}

class PulseOutput final : public OutputBackend {
public:
    PulseOutput(Mixer& mixer, PulseOutputOptions options) : mixer_(mixer), options_(std::move(options))
    {
        rate_ = mixer.rate();
        buffer_frames_ = std::max(64, int(std::int64_t(rate_) * options_.buffer_ms / 1000));
        rest_frames_ = std::max(buffer_frames_, int(std::int64_t(rate_) * kRestAheadMs / 1000));
        margin_frames_ = int(std::int64_t(rate_) * kRewriteMarginMs / 1000);
        if (options_.attached)
            link_.store(&mixer_);
    }

    ~PulseOutput() override
    {
        if (loop_)
            pa_threaded_mainloop_stop(loop_);
        if (stream_) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (wake_event_)
            api_->io_free(wake_event_);
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_)
            pa_threaded_mainloop_free(loop_);
        if (wake_fd_ >= 0)
            ::close(wake_fd_);
    }

    AudioError open(const std::string& name)
    {
        wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        loop_ = pa_threaded_mainloop_new();
        if (wake_fd_ < 0 || !loop_)
            return AudioError::DeviceFailed;
        api_ = pa_threaded_mainloop_get_api(loop_);
        context_ = new_context(api_);
        if (!context_)
            return AudioError::DeviceFailed;
        pa_context_set_state_callback(context_, &PulseOutput::on_context_state, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return AudioError::DeviceFailed;
        pa_threaded_mainloop_set_name(loop_, "qv-pulse-out");
        if (pa_threaded_mainloop_start(loop_) < 0)
            return AudioError::DeviceFailed;

        pa_threaded_mainloop_lock(loop_);
        const AudioError e = connect_stream(name);
        pa_threaded_mainloop_unlock(loop_);
        return e;
    }

    void wake() override
    {
        const std::uint64_t one = 1;
        // Nonblocking: the counter only saturates, and one wake is as good as many.
        [[maybe_unused]] const auto n = ::write(wake_fd_, &one, sizeof one);
    }

    bool gone() const override { return gone_.load(std::memory_order_acquire); }

    void detach() override
    {
        link_.store(nullptr, std::memory_order_seq_cst);
        // Every render runs inside a callback of the stream's thread, which holds this lock.
        pa_threaded_mainloop_lock(loop_);
        pa_threaded_mainloop_unlock(loop_);
    }

    void attach() override { link_.store(&mixer_, std::memory_order_seq_cst); }

    bool resting() const override { return resting_.load(std::memory_order_acquire); }

    std::uint64_t callbacks() const override { return calls_.load(std::memory_order_relaxed); }

    std::uint64_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }

    int buffer_ms() const override { return options_.buffer_ms; }

    std::int64_t unheard_frames() const override { return clock_.unheard(monotonic_ns(), rate_); }

    bool real_time() const override { return real_time_.load(std::memory_order_relaxed); }

private:
    // ---- opening, under the loop's lock

    AudioError connect_stream(const std::string& name)
    {
        if (!wait_for_context(loop_, context_, kOpenTimeout))
            return AudioError::DeviceFailed;
        // PipeWire's PulseAudio service does not rewind what its graph has taken: audio
        // written back over queued silence was heard with gaps there. Its graph runs on a small
        // quantum anyway, so there the output only ever writes what the server asks for.
        rewrites_ = !server_is_pipewire(loop_, context_);

        std::string sink;
        if (!name.empty()) {
            sink = find_sink(loop_, context_, name, kOpenTimeout);
            if (sink.empty())
                return AudioError::DeviceFailed;
        }
        pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, std::uint32_t(rate_), 2};
        pa_channel_map map;
        pa_channel_map_init_stereo(&map);
        stream_ = pa_stream_new(context_, "Quelvora", &spec, &map);
        if (!stream_)
            return AudioError::DeviceFailed;
        pa_stream_set_state_callback(stream_, &PulseOutput::on_stream_state, this);
        pa_stream_set_write_callback(stream_, &PulseOutput::on_write, this);
        pa_stream_set_underflow_callback(stream_, &PulseOutput::on_underflow, this);

        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(buffer_frames_ * kFrameBytes);
        // Asked for a quarter of the buffer at a time: three quarters stay as the margin for
        // a late wake of this thread.
        attr.minreq = std::uint32_t(std::max(64, buffer_frames_ / 4) * kFrameBytes);
        // After an underrun the server plays again as soon as a quarter is queued, not only
        // once the whole buffer is.
        attr.prebuf = attr.minreq;
        attr.fragsize = std::uint32_t(-1);
        auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                       PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_START_UNMUTED);
        // A named card is this channel's card: if the server moved the stream elsewhere when
        // the card goes, the channel would play where nobody listens. The server ends the
        // stream instead, which is the card's loss. "Default" follows the server's default.
        if (!sink.empty())
            flags = pa_stream_flags_t(flags | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_playback(stream_, sink.empty() ? nullptr : sink.c_str(), &attr, flags, nullptr,
                                       nullptr) < 0)
            return AudioError::DeviceFailed;
        const bool connected = wait_until(loop_, kOpenTimeout, [&] {
            const pa_stream_state_t s = pa_stream_get_state(stream_);
            return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
        });
        if (!connected || pa_stream_get_state(stream_) != PA_STREAM_READY)
            return AudioError::DeviceFailed;
        wake_event_ = api_->io_new(api_, wake_fd_, PA_IO_EVENT_INPUT, &PulseOutput::on_wake, this);
        return wake_event_ ? AudioError::Ok : AudioError::DeviceFailed;
    }

    // ---- the stream's thread

    static void on_context_state(pa_context*, void* user)
    {
        auto* self = static_cast<PulseOutput*>(user);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(self->context_)))
            self->mark_gone();
        pa_threaded_mainloop_signal(self->loop_, 0);
    }

    static void on_stream_state(pa_stream* s, void* user)
    {
        auto* self = static_cast<PulseOutput*>(user);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
            self->mark_gone();
        pa_threaded_mainloop_signal(self->loop_, 0);
    }

    static void on_underflow(pa_stream*, void* user)
    {
        static_cast<PulseOutput*>(user)->underruns_.fetch_add(1, std::memory_order_relaxed);
    }

    // The server asks for audio: it is alive. Only its requests count as asking, so the
    // engine's watch sees a server that stopped answering as a stalled output.
    static void on_write(pa_stream*, size_t nbytes, void* user)
    {
        auto* self = static_cast<PulseOutput*>(user);
        self->calls_.fetch_add(1, std::memory_order_relaxed);
        self->feed(nbytes, false);
    }

    static void on_wake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* user)
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto n = ::read(fd, &count, sizeof count);
        auto* self = static_cast<PulseOutput*>(user);
        if (self->stream_ && pa_stream_get_state(self->stream_) == PA_STREAM_READY)
            self->feed(pa_stream_writable_size(self->stream_), true);
    }

    void mark_gone()
    {
        gone_.store(true, std::memory_order_release);
        if (link_.load(std::memory_order_seq_cst) && options_.on_gone && !std::exchange(gone_told_, true))
            options_.on_gone();
    }

    void make_real_time()
    {
        if (std::exchange(tried_real_time_, true))
            return;
        // Never required: where the system grants no real-time priority the larger buffer
        // still carries the thread over a busy moment.
        sched_param param{};
        param.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + 4);
        real_time_.store(pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0, std::memory_order_relaxed);
    }

    // Writes `frames` of the mix (or silence) at `offset` bytes from the write position.
    void write_frames(int frames, bool silence, std::int64_t offset)
    {
        Mixer* mixer = link_.load(std::memory_order_seq_cst);
        while (frames > 0) {
            void* data = nullptr;
            size_t bytes = size_t(frames) * kFrameBytes;
            if (pa_stream_begin_write(stream_, &data, &bytes) < 0 || !data || bytes < size_t(kFrameBytes))
                return;
            const int n = std::min(frames, int(bytes / kFrameBytes));
            auto* out = static_cast<float*>(data);
            if (!mixer)
                std::memset(out, 0, size_t(n) * kFrameBytes);  // detached: the streams stand still
            else if (silence)
                mixer->pad_silence(out, n);
            else
                mixer->render(out, n);
            if (pa_stream_write(stream_, data, size_t(n) * kFrameBytes, nullptr, offset, PA_SEEK_RELATIVE) < 0)
                return;
            offset = 0;
            frames -= n;
        }
    }

    std::int64_t queued_frames()
    {
        pa_usec_t usec = 0;
        int negative = 0;
        if (pa_stream_get_latency(stream_, &usec, &negative) < 0 || negative)
            return 0;
        return std::int64_t(usec) * rate_ / 1'000'000;
    }

    void feed(size_t writable_bytes, bool woken)
    {
        make_real_time();
        Mixer* mixer = link_.load(std::memory_order_seq_cst);
        const int writable = int(writable_bytes / kFrameBytes);
        if (!mixer) {
            write_frames(writable, true, 0);
        } else if (silent_from_ >= 0 && (woken || mixer->anything_playing())) {
            // A start (or a seek) after a rest: the queue holds silence from silent_from_ on.
            // Take back what the server has not played of it and mix in its place.
            const std::uint64_t written = mixer->frames_rendered();
            const std::int64_t unplayed = std::max<std::int64_t>(0, queued_frames() - margin_frames_);
            const std::int64_t silent = std::int64_t(written) - silent_from_;
            const std::int64_t back = std::clamp<std::int64_t>(unplayed, 0, std::max<std::int64_t>(0, silent));
            mixer->take_back_silence(std::uint64_t(back));
            silent_from_ = -1;
            resting_.store(false, std::memory_order_release);
            write_frames(buffer_frames_, false, -back * kFrameBytes);
        } else if (silent_from_ >= 0) {
            // At rest: keep the queue far ahead in silence, so this thread sleeps long.
            const int queued = buffer_frames_ - writable;
            write_frames(std::max(writable, rest_frames_ - queued), true, 0);
        } else if (writable > 0) {
            write_frames(writable, false, 0);
            if (mixer->idle() && rewrites_) {
                silent_from_ = std::int64_t(mixer->frames_rendered());
                resting_.store(true, std::memory_order_release);
            }
        }
        clock_.written(queued_frames(), monotonic_ns());
    }

    Mixer& mixer_;
    const PulseOutputOptions options_;
    int rate_ = 44100;
    int buffer_frames_ = 0;
    int rest_frames_ = 0;
    int margin_frames_ = 0;

    pa_threaded_mainloop* loop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_io_event* wake_event_ = nullptr;
    int wake_fd_ = -1;

    std::atomic<Mixer*> link_{nullptr};
    std::atomic<bool> gone_{false};
    std::atomic<bool> resting_{false};
    std::atomic<bool> real_time_{false};
    std::atomic<std::uint64_t> calls_{0};
    std::atomic<std::uint64_t> underruns_{0};
    OutputClock clock_;

    // The stream's thread only.
    std::int64_t silent_from_ = -1;  // >= 0: at rest, the queue is silence from this frame on
    bool gone_told_ = false;
    bool rewrites_ = true;  // rests on queued silence and rewrites it at a start
    bool tried_real_time_ = false;
};

}  // namespace

std::string sound_server_sink_name(const std::string& description, int timeout_ms)
{
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop)
        return {};
    std::string sink;
    const auto timeout = std::chrono::milliseconds(timeout_ms);
    pa_context* context = new_context(pa_threaded_mainloop_get_api(loop));
    if (context)
        pa_context_set_state_callback(
            context, [](pa_context*, void* user) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(user), 0); },
            loop);
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        pa_threaded_mainloop_start(loop) >= 0) {
        pa_threaded_mainloop_lock(loop);
        if (wait_for_context(loop, context, timeout))
            sink = find_sink(loop, context, description, timeout);
        pa_threaded_mainloop_unlock(loop);
    }
    pa_threaded_mainloop_stop(loop);
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_threaded_mainloop_free(loop);
    return sink;
}

std::unique_ptr<OutputBackend> open_pulse_output(const std::string& name, Mixer& mixer, AudioError& error,
                                                 PulseOutputOptions options)
{
    auto out = std::make_unique<PulseOutput>(mixer, std::move(options));
    error = out->open(name);
    if (error != AudioError::Ok)
        return nullptr;
    return out;
}

}  // namespace qv
