#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "audio/mixer.h"
#include "audio/output_backend.h"

namespace qv {
namespace {

// SDL's audio thread asks for a period every few milliseconds even while nothing plays, and
// a paused SDL device still does (it only fills silence itself). At rest that thread waits
// in our callback instead, until a stream starts or the rest limit has passed. One silent
// period then keeps the sound server's stream alive and lets SDL notice a device that went
// away. Keeping the stream open matters: a freshly opened one can take seconds to be asked
// for audio again, while a starved one plays what it gets at once.
constexpr int kDefaultRestMs = 500;

// What SDL's audio thread reaches through its user pointer.
struct Link {
    std::atomic<Mixer*> mixer{nullptr};
    std::atomic<int> in_callback{0};
    std::atomic<std::uint64_t> calls{0};
    SDL_AudioDeviceID id = 0;
    std::mutex rest_mutex;
    std::condition_variable rest_cv;
    bool kicked = false;                 // a render is due now: a stream started, moved or seeked
    std::atomic<bool> resting{false};    // waiting in the callback, not stuck in the driver
    std::atomic<bool> closing{false};    // SDL is about to take its lock to close the device
    std::function<void()> on_gone;       // told once, from the audio thread, while attached
    std::shared_ptr<const std::atomic<int>> rest_ms;
    bool gone_told = false;              // audio thread only
};

// Holds SDL's audio thread while the mixer has nothing to play. SDL holds the device's
// lock meanwhile, so everything that takes that lock (closing, detaching) kicks first.
// True when it rested and was woken to play: the sound server's stream ran dry meanwhile.
bool rest_while_idle(Link& link, const Mixer& mixer)
{
    std::unique_lock lock(link.rest_mutex);
    if (link.kicked || !mixer.idle() || link.closing.load(std::memory_order_seq_cst)) {
        link.kicked = false;
        return false;
    }
    link.resting.store(true, std::memory_order_release);
    const int rest_ms = link.rest_ms ? link.rest_ms->load(std::memory_order_relaxed) : kDefaultRestMs;
    link.rest_cv.wait_for(lock, std::chrono::milliseconds(rest_ms), [&] {
        return link.kicked || link.closing.load(std::memory_order_seq_cst) ||
               link.mixer.load(std::memory_order_seq_cst) == nullptr;
    });
    const bool woken = link.kicked;
    // The buffer after a wake is silence (see the callback): the one after it must mix.
    link.kicked = woken;
    link.resting.store(false, std::memory_order_release);
    return woken;
}

void kick(Link& link)
{
    {
        std::lock_guard lock(link.rest_mutex);
        link.kicked = true;
    }
    link.rest_cv.notify_all();
}

void sdl_callback(void* user, Uint8* stream, int len)
{
    auto* link = static_cast<Link*>(user);
    link->in_callback.fetch_add(1, std::memory_order_seq_cst);
    link->calls.fetch_add(1, std::memory_order_relaxed);
    bool rested = false;
    if (const Mixer* resting_on = link->mixer.load(std::memory_order_seq_cst))
        rested = rest_while_idle(*link, *resting_on);
    Mixer* mixer = link->mixer.load(std::memory_order_seq_cst);
    // SDL goes on calling at the usual pace after the device is gone; the status is a plain
    // atomic read there. Not mixing holds the streams where they are until the engine
    // has decided where they go.
    if (mixer && SDL_GetAudioDeviceStatus(link->id) == SDL_AUDIO_PLAYING) {
        const int frames = len / int(2 * sizeof(float));
        // A sound server ending a stream's underrun was heard to drop most of the first
        // buffer it got (PulseAudio): that buffer is silence, and the item starts in the next.
        if (rested)
            mixer->pad_silence(reinterpret_cast<float*>(stream), frames);
        else
            mixer->render(reinterpret_cast<float*>(stream), frames);
    } else {
        std::memset(stream, 0, std::size_t(len));
        // Detaching waits for this callback to end, so the engine is still there.
        if (mixer && link->on_gone && !std::exchange(link->gone_told, true))
            link->on_gone();
    }
    link->in_callback.fetch_sub(1, std::memory_order_seq_cst);
}

class SdlOutput final : public OutputBackend {
public:
    SdlOutput(std::unique_ptr<Link> link, Mixer& mixer) : link_(std::move(link)), mixer_(mixer) {}
    ~SdlOutput() override
    {
        link_->closing.store(true, std::memory_order_seq_cst);
        kick(*link_);
        SDL_CloseAudioDevice(link_->id);  // waits for a callback in progress
    }

    void wake() override { kick(*link_); }

    bool resting() const override { return link_->resting.load(std::memory_order_acquire); }

    bool gone() const override { return SDL_GetAudioDeviceStatus(link_->id) != SDL_AUDIO_PLAYING; }

    void detach() override
    {
        // Pairs with the callback's count and load (all seq_cst): either the callback sees
        // no mixer, or this waits until its render is over. The callback blocks only while
        // it rests, and the kick below ends that.
        link_->mixer.store(nullptr, std::memory_order_seq_cst);
        kick(*link_);  // a resting callback returns at once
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
                                               AudioError& error, SdlOutputOptions options)
{
    auto link = std::make_unique<Link>();
    link->on_gone = std::move(options.on_gone);
    link->rest_ms = std::move(options.rest_ms);
    if (options.attached)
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
