#include <SDL.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "audio/mixer.h"
#include "audio/output_backend.h"

namespace qv {
namespace {

// What SDL's audio thread reaches through its user pointer.
struct Link {
    std::atomic<Mixer*> mixer{nullptr};
    std::atomic<int> in_callback{0};
    std::atomic<std::uint64_t> calls{0};
    SDL_AudioDeviceID id = 0;
};

void sdl_callback(void* user, Uint8* stream, int len)
{
    auto* link = static_cast<Link*>(user);
    link->in_callback.fetch_add(1, std::memory_order_seq_cst);
    link->calls.fetch_add(1, std::memory_order_relaxed);
    Mixer* mixer = link->mixer.load(std::memory_order_seq_cst);
    // SDL goes on calling at the usual pace after the device is gone; the status is a plain
    // atomic read there. Not mixing holds the streams where they are until the engine
    // has decided where they go.
    if (mixer && SDL_GetAudioDeviceStatus(link->id) == SDL_AUDIO_PLAYING)
        mixer->render(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
    else
        std::memset(stream, 0, std::size_t(len));
    link->in_callback.fetch_sub(1, std::memory_order_seq_cst);
}

class SdlOutput final : public OutputBackend {
public:
    SdlOutput(std::unique_ptr<Link> link, Mixer& mixer) : link_(std::move(link)), mixer_(mixer) {}
    ~SdlOutput() override
    {
        SDL_CloseAudioDevice(link_->id);  // waits for a callback in progress
    }

    bool gone() const override { return SDL_GetAudioDeviceStatus(link_->id) != SDL_AUDIO_PLAYING; }

    void detach() override
    {
        // Pairs with the callback's count and load (all seq_cst): either the callback sees
        // no mixer, or this waits until its render is over. The callback never blocks.
        link_->mixer.store(nullptr, std::memory_order_seq_cst);
        while (link_->in_callback.load(std::memory_order_seq_cst) != 0)
            std::this_thread::yield();
    }


    void attach() override { link_->mixer.store(&mixer_, std::memory_order_seq_cst); }

    std::uint64_t callbacks() const override { return link_->calls.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<Link> link_;
    Mixer& mixer_;
};

}  // namespace

std::unique_ptr<OutputBackend> open_sdl_output(const std::string& name, int period_frames, Mixer& mixer,
                                               AudioError& error, bool attached)
{
    auto link = std::make_unique<Link>();
    if (attached)
        link->mixer.store(&mixer);
    SDL_AudioSpec want{};
    want.freq = mixer.rate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(period_frames);
    want.callback = sdl_callback;
    want.userdata = link.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the hardware's format, our mixer keeps one rate.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, 0);
    if (id == 0) {
        error = AudioError::DeviceFailed;
        return nullptr;
    }
    link->id = id;  // before the device is unpaused, so before the first callback
    SDL_PauseAudioDevice(id, 0);
    error = AudioError::Ok;
    return std::make_unique<SdlOutput>(std::move(link), mixer);
}

}  // namespace qv
