// The set of devices: listing them, initialising and freeing them, opening their outputs
// (the sound server's own streams or SDL's), the engine's start and end. Runs on the
// controller; the device watch opens outputs again through open_output().
#include "audio/engine_impl.h"

namespace qv {

void Engine::Impl::refresh_sdl_devices()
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

bool Engine::Impl::is_real(const Device& d)
{
    return d.output && d.kind != DeviceKind::Silent && !d.fell_back_to_silent;
}

bool Engine::Impl::sound_server() const
{
    const char* driver = sdl_ok ? SDL_GetCurrentAudioDriver() : nullptr;
    return driver && (std::string_view(driver) == "pulseaudio" || std::string_view(driver) == "pipewire");
}

SdlOutputOptions Engine::Impl::output_options(bool attached)
{
    SdlOutputOptions o;
    o.attached = attached;
    o.on_gone = [this] { kick_watch(); };  // from the output's own thread
    o.rest_ms = rest_ms;
    return o;
}

void Engine::Impl::release_device(Device& d)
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

}  // namespace qv
