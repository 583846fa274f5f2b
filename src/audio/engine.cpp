// The engine's error state, the start-up check of the AGC effect, and a manual engine's
// advance(), which mixes every device on the caller's thread (see engine_impl.h for the rest).
#include "audio/engine_impl.h"

namespace qv {

bool Engine::Impl::fail(AudioError e)
{
    last_error = e;
    return false;
}

bool Engine::Impl::ok()
{
    last_error = AudioError::Ok;
    return true;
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

}  // namespace qv
