#include "audio/sound_server_watch.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace qv {

struct SoundServerWatch::Impl {
    std::function<void()> on_change;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::atomic<bool> alive{false};

    ~Impl()
    {
        if (loop)
            pa_threaded_mainloop_stop(loop);
        if (context) {
            // Disconnecting reports a state change at once, on this thread: nobody is told any more.
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_threaded_mainloop_free(loop);
    }

    static void on_event(pa_context*, pa_subscription_event_type_t type, uint32_t, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // A sink changes state whenever a stream starts or stops on it: only removals matter.
        if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_REMOVE)
            self->on_change();
    }

    static void on_state(pa_context* c, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            self->alive.store(true);
            pa_context_set_subscribe_callback(c, on_event, self);
            if (pa_operation* op = pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr))
                pa_operation_unref(op);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            if (self->alive.exchange(false))
                self->on_change();  // the server went away: every output of it did too
            break;
        default:
            break;
        }
    }
};

std::unique_ptr<SoundServerWatch> SoundServerWatch::connect(std::function<void()> on_change)
{
    auto impl = std::make_unique<Impl>();
    impl->on_change = std::move(on_change);
    impl->loop = pa_threaded_mainloop_new();
    if (!impl->loop)
        return nullptr;
    impl->context = pa_context_new(pa_threaded_mainloop_get_api(impl->loop), "Quelvora device watch");
    if (!impl->context)
        return nullptr;
    pa_context_set_state_callback(impl->context, Impl::on_state, impl.get());
    // Never starts a server of its own: with none running, SDL has picked another way out.
    if (pa_context_connect(impl->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    if (pa_threaded_mainloop_start(impl->loop) < 0)
        return nullptr;
    // A local server answers in a few milliseconds; one that does not (hung) is treated as
    // absent rather than holding up the start.
    bool ready = false;
    for (int i = 0; i < 200; ++i) {
        pa_threaded_mainloop_lock(impl->loop);
        const pa_context_state_t state = pa_context_get_state(impl->context);
        pa_threaded_mainloop_unlock(impl->loop);
        ready = state == PA_CONTEXT_READY;
        if (ready || !PA_CONTEXT_IS_GOOD(state))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!ready)
        return nullptr;
    return std::unique_ptr<SoundServerWatch>(new SoundServerWatch(std::move(impl)));
}

SoundServerWatch::SoundServerWatch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SoundServerWatch::~SoundServerWatch() = default;

bool SoundServerWatch::alive() const
{
    return impl_->alive.load();
}

}  // namespace qv
