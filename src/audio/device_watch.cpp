// The device watch: notices an output that is gone or stalled, holds or moves its streams,
// opens it again when it is back, and tells the caller. Runs on its own thread (on a manual
// engine inside advance()), under the engine's mutex except while it opens or closes an output.
#include "audio/engine_impl.h"

namespace qv {

std::int64_t Engine::Impl::now_ms() const
{
    if (config.manual)
        return manual_now_ms;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Engine::Impl::push_event(DeviceEvent e)
{
    if (events.size() >= kMaxDeviceEvents)
        events.erase(events.begin());
    events.push_back(std::move(e));
    ++events_pushed;
}

DeviceEvent Engine::Impl::event(DeviceEventKind kind, int device, int output, std::size_t streams) const
{
    return DeviceEvent{kind, device, devices[std::size_t(device)].name, output, streams};
}

bool Engine::Impl::default_can_host(int device) const
{
    const Device& def = devices[std::size_t(kDefaultDevice)];
    const Device& d = devices[std::size_t(device)];
    return device != kDefaultDevice && def.mixer && !def.lost && !def.fell_back_to_silent && d.mixer &&
           def.mixer->rate() == d.mixer->rate();
}

int Engine::Impl::host_for(int device) const
{
    return devices[std::size_t(device)].lost && default_can_host(device) ? kDefaultDevice : device;
}

bool Engine::Impl::output_gone(Device& d, std::int64_t now, bool& stalled)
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

void Engine::Impl::lose(int i, bool stalled, std::int64_t now, WatchWork* work)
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

void Engine::Impl::try_return(int i, std::int64_t now, WatchWork* work)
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

void Engine::Impl::returned(int i, std::int64_t now)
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

void Engine::Impl::check_devices(WatchWork* work)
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

Engine::Impl::Watching Engine::Impl::watching() const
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

void Engine::Impl::tell_device_events()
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

void Engine::Impl::connect_server_watch()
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

void Engine::Impl::wake_resting_outputs()
{
    for (Device& d : devices)
        if (is_real(d))
            d.output->wake();
}

void Engine::Impl::kick_watch()
{
    {
        std::lock_guard lock(watch_mutex);
        watch_kick = true;
    }
    watch_cv.notify_all();
}

void Engine::Impl::watch_loop()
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
