/*
 * Creates test media by running the ffmpeg command as a child process into one temporary folder
 * per test program, and offers helpers that drive a manual engine. make_tone_wav builds an
 * aevalsrc expression and hands it to make_media, which returns an existing file of the same name
 * instead of rendering again. make_media and reference_decode both go through run_program and each
 * serialises on its own mutex; reference_decode also keeps the decoded samples in memory per path.
 * The folder is made on the first call to temp_dir() and removed with its contents when the
 * program's statics are destroyed.
 */
#include "media_fixture.h"

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

extern char** environ;

namespace qv::test {
namespace fs = std::filesystem;

namespace {
struct TempFolder {
    fs::path path;
    TempFolder()
    {
        std::string tmpl = (fs::temp_directory_path() / "qv-audio-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, hence the writable string; on failure path stays
        // empty and the destructor removes nothing.
        if (char* p = ::mkdtemp(tmpl.data()))
            path = p;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};
}  // namespace

const fs::path& temp_dir()
{
    // A function-local static: made on the first call, with C++ guaranteeing a single
    // initialisation, and destroyed at program exit.
    static TempFolder folder;
    return folder.path;
}

bool run_program(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output and error go to /dev/null, keeping ffmpeg's console output out
    // of the test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp looks argv[0] up in PATH, and the child gets this process's environment.
    const int r = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0)
        return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return false;
    // Only a normal exit with status 0 counts; a signal, or a failure to spawn or to wait, gives
    // false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string make_media(const std::string& file, const std::string& lavfi_source,
                       const std::vector<std::string>& output_options)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const fs::path out = temp_dir() / file;
    // A name already in the folder is returned without rendering, whatever source or options are
    // passed this time.
    if (fs::exists(out))
        return out.string();
    std::vector<std::string> argv{"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", lavfi_source};
    argv.insert(argv.end(), output_options.begin(), output_options.end());
    argv.push_back(out.string());
    return run_program(argv) ? out.string() : std::string();
}

std::string make_tone_wav(const std::string& file, double amplitude, double hz, double seconds, int rate)
{
    std::ostringstream src;
    src << "aevalsrc=exprs=" << amplitude << "*sin(2*PI*" << hz << "*t)|" << amplitude << "*sin(2*PI*" << hz
        << "*t):s=" << rate << ":d=" << seconds;
    return make_media(file, src.str(), {"-c:a", "pcm_s16le"});
}

std::vector<float> reference_decode(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, std::vector<float>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(path); it != cache.end())
        return it->second;
    // The raw file is named by the cache size, so each new path gets its own file, and it is
    // deleted after reading.
    const fs::path raw = temp_dir() / ("reference-" + std::to_string(cache.size()) + ".f32");
    std::vector<float> samples;
    if (run_program({"ffmpeg", "-nostdin", "-y", "-v", "error", "-i", path, "-f", "f32le", raw.string()})) {
        std::ifstream in(raw, std::ios::binary);
        // The sample count is the file size divided by the 4 bytes of one f32le sample.
        samples.resize(std::size_t(fs::file_size(raw)) / sizeof(float));
        in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
        fs::remove(raw);
    }
    // A failed decode caches an empty vector as well, so that path is not decoded again.
    return cache[path] = samples;
}

EngineConfig manual_config(std::vector<std::string> device_names)
{
    EngineConfig c;
    c.manual = true;
    c.manual_device_names = std::move(device_names);
    return c;
}

fs::path shared_audio_dir()
{
#ifdef QV_TESTDATA_DIR
    const fs::path dir = fs::path(QV_TESTDATA_DIR) / "audio";
    if (fs::exists(dir / "MANIFEST.md"))
        return dir;
#endif
    return {};
}

void count_sync(AudioHandle, AudioHandle, std::uint32_t, void* user)
{
    // user must point to a std::atomic<int>; each call adds one.
    static_cast<std::atomic<int>*>(user)->fetch_add(1);
}

PlayResult play_to_end(Engine& engine, AudioHandle stream, std::uint32_t step_ms, std::uint32_t max_ms)
{
    PlayResult r;
    std::atomic<int> ends{0};
    // The End sync set here is removed before returning, so the stream's other syncs are left as
    // they were; ended needs both the Stopped state and at least one End call.
    const AudioHandle sync = engine.set_sync(stream, SyncKind::End, count_sync, &ends);
    engine.play(stream);
    // Stepping stops as soon as the stream leaves Playing, so elapsed_ms is a whole multiple of
    // step_ms, for example 20 steps of 50 ms for 1000.
    while (r.elapsed_ms < max_ms && engine.state(stream) == StreamState::Playing) {
        engine.advance(step_ms);
        r.elapsed_ms += step_ms;
    }
    r.ended = engine.state(stream) == StreamState::Stopped && ends.load() > 0;
    r.end_calls = ends.load();
    r.position_bytes = engine.position_bytes(stream);
    engine.remove_sync(stream, sync);
    return r;
}

}  // namespace qv::test
