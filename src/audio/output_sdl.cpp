#include <SDL.h>

#include "audio/mixer.h"
#include "audio/output_backend.h"

namespace qv {
namespace {

class SdlOutput final : public OutputBackend {
public:
    SdlOutput(SDL_AudioDeviceID id) : id_(id) {}
    ~SdlOutput() override { SDL_CloseAudioDevice(id_); }  // waits for a callback in progress

private:
    SDL_AudioDeviceID id_;
};

void sdl_callback(void* user, Uint8* stream, int len)
{
    auto* mixer = static_cast<Mixer*>(user);
    mixer->render(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

}  // namespace

std::unique_ptr<OutputBackend> open_sdl_output(const std::string& name, int period_frames, Mixer& mixer,
                                               AudioError& error)
{
    SDL_AudioSpec want{};
    want.freq = mixer.rate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(period_frames);
    want.callback = sdl_callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the hardware's format, our mixer keeps one rate.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, 0);
    if (id == 0) {
        error = AudioError::DeviceFailed;
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    error = AudioError::Ok;
    return std::make_unique<SdlOutput>(id);
}

}  // namespace qv
