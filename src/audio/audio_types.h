#pragma once
// Plain value types shared by the engine's public interface.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Streams, notifications and effects are named by 32-bit handles; 0 is never valid.
using AudioHandle = std::uint32_t;

enum class StreamState : int { Stopped = 0, Playing = 1, Paused = 2 };

enum class SyncKind : int {
    End = 1,       // the stream played to its end (not on stop or free)
    SlideEnd = 2,  // a volume slide reached its target
};

// Called once on the mixing thread (inside advance() on a manual engine) at the moment
// the event is mixed. It must only record the event (set a flag, post to a queue):
// no engine calls, no locks, no I/O.
using SyncProc = void (*)(AudioHandle sync, AudioHandle stream, std::uint32_t data, void* user);

// Dynamic amplification. Levels are linear peak values (1.0 = full scale).
struct AgcParams {
    float target = 0.75f;  // level quiet material is raised to and loud material lowered to
    float quiet = 0.02f;   // below this a block counts as silence and is not raised
    float rate = 0.02f;    // largest relative gain change per 10 ms block
    float gain = 1.0f;     // amplification the effect starts with
    float delay = 0.5f;    // seconds to wait after a reduction before raising again
};

struct DeviceInfo {
    std::string name;
    bool enabled = false;      // usable now (present in the sound system)
    bool initialised = false;
    bool silent = false;       // consumes audio without output ("No sound", or the fallback)
};

enum class DeviceEventKind : int {
    Lost = 1,      // the output vanished (unplugged, sound server gone, or it stopped playing)
    Returned = 2,  // it is back and plays again
    Moved = 3,     // the streams opened on `device` now play on `output`
};

struct DeviceEvent {
    DeviceEventKind kind = DeviceEventKind::Lost;
    int device = -1;
    std::string name;
    int output = -1;        // Moved: 1 ("Default") when taken over, `device` when moved back
    std::size_t streams = 0;  // Moved: how many streams went
};

struct StreamInfo {
    int rate = 0;        // the file's own sample rate: positions count frames of this rate
    int channels = 0;    // the file's own channel count
    int device = -1;     // the device it was opened on
    // The device that plays it now: `device`, or "Default" (1) while `device` is lost.
    int output = -1;
    // Its output is lost and nothing could take it over: it keeps its state (a playing
    // stream still reports Playing) while its position, level and notifications stand still.
    bool held = false;
    bool length_exact = false;  // from an exact header, counted, or the end was reached; not an estimate
    // The decoder has reached the end of the file (or given up on it): what is left to play
    // is in the stream's buffer.
    bool decoded_to_end = false;
    std::string codec;
};

// How one initialised device's output is doing (the configuration dialog shows it).
struct OutputStatus {
    bool real = false;            // a sound card or server output (not silent)
    bool direct = false;          // a sound server's stream of our own, not SDL's
    int buffer_ms = 0;            // what the server holds while something plays; 0: one SDL period
    int latency_ms = 0;           // mixed but not heard yet, now
    bool resting = false;         // nothing plays: silence is queued, and a start is heard at once
    std::uint64_t underruns = 0;  // underruns the sound server reported since the output opened
    std::uint64_t late_buffers = 0;  // periods in which a playing stream had nothing decoded (since init)
    bool real_time = false;       // the output's thread got real-time priority
};

// What a sound server holds of each output's mix while something plays, unless set. Chosen by
// bench/output-path on a loaded machine: 40 ms was heard to drop out there about once in 30
// plays, when the server itself was late; a start from silence is heard at once whatever it is.
inline constexpr int kDefaultServerBufferMs = 100;

struct EngineConfig {
    // Manual engines have no threads: every device is driven by Engine::advance().
    bool manual = false;
    // Output names for devices 2.. of a manual engine (tests use them as "sound cards").
    std::vector<std::string> manual_device_names;
    int period_frames = 512;       // device buffer size asked for
    // What a sound server holds of each output's mix while something plays: a margin for a
    // busy machine, and the delay of a cart fired while another plays (one fired from silence
    // is heard at once, see output_pulse.cpp).
    int server_buffer_ms = kDefaultServerBufferMs;
    int decode_ahead_ms = 5000;    // per-stream buffer of decoded audio
    // Manual engine: keep what each device mixed, for Engine::take_mixed() (tests).
    bool manual_capture = false;
};

}  // namespace qv
