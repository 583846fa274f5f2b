#pragma once
// Test media: files generated with the ffmpeg command into a private temp folder, the
// shared public samples, and small helpers to drive a manual engine.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/engine.h"

namespace qv::test {

// A folder removed at the end of the test program.
const std::filesystem::path& temp_dir();

// Runs a program without a shell; true when it exits with 0.
bool run_program(const std::vector<std::string>& argv);

// Renders a lavfi source (e.g. "aevalsrc=...") to `file` in temp_dir() with extra output
// options; cached by file name. Returns the full path ("" when ffmpeg failed).
std::string make_media(const std::string& file, const std::string& lavfi_source,
                       const std::vector<std::string>& output_options = {});

// Stereo sine of `amplitude` (linear) at `hz`, `seconds` long, as 16-bit WAV.
std::string make_tone_wav(const std::string& file, double amplitude, double hz, double seconds, int rate = 44100);

// What the ffmpeg command decodes from `path`: interleaved float samples in the file's own
// rate and channel count, with the encoder's delay and padding removed as ffmpeg removes
// them. Empty when ffmpeg failed.
std::vector<float> reference_decode(const std::string& path);

// A manual engine's configuration with the given extra output names (devices 2..).
EngineConfig manual_config(std::vector<std::string> device_names = {});

// The shared sample folder, or "" when it is absent (tests then skip).
std::filesystem::path shared_audio_dir();

// SyncProc that counts calls in the std::atomic<int> passed as user.
void count_sync(AudioHandle sync, AudioHandle stream, std::uint32_t data, void* user);

struct PlayResult {
    bool ended = false;
    std::uint32_t elapsed_ms = 0;
    int end_calls = 0;
    std::int64_t position_bytes = 0;
};
// Plays `stream` on a manual engine in `step_ms` steps until it ends (or max_ms passes).
PlayResult play_to_end(Engine& engine, AudioHandle stream, std::uint32_t step_ms, std::uint32_t max_ms);

}  // namespace qv::test
