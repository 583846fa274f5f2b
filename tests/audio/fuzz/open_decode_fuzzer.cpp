// libFuzzer harness for the open-and-decode path: the input is written to a file, opened
// (with or without pre-scan), decoded to the end, scanned as the background thread would,
// repositioned and decoded again.
// Every sample that reaches the mixer must be finite and bounded, and decoding must end.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "audio/file_decoder.h"
#include "audio/file_scan.h"
#include "audio/frame_ring.h"

namespace {

const std::string& scratch_path()
{
    static const std::string path = "/tmp/qv-fuzz-" + std::to_string(::getpid()) + ".bin";
    return path;
}

void drain(qv::FileDecoder& d, std::size_t budget_frames)
{
    qv::FrameRing ring(8192);
    std::vector<float> out(2 * 4096);
    std::size_t total = 0;
    // An hour of output from a few kilobytes would be a bug in itself; stop long before.
    while (!d.exhausted() && total < budget_frames) {
        const std::size_t before = ring.readable();
        d.fill(ring, ring.writable());
        const std::size_t got = ring.read(out.data(), 4096);
        if (got == 0 && before == 0 && d.exhausted())
            break;
        for (std::size_t i = 0; i < got * 2; ++i)
            if (!std::isfinite(out[i]) || std::fabs(out[i]) > 2.0f)
                std::abort();
        total += got;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::FILE* f = std::fopen(scratch_path().c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    std::unique_ptr<qv::FileDecoder> d;
    if (qv::FileDecoder::open(scratch_path(), 44100, (data[0] & 1) != 0, d) != qv::AudioError::Ok)
        return 0;
    drain(*d, 44100 * 120);
    if (d->scan())
        qv::FileDecoder::run_scan(*d->scan());
    if (d->length_frames() > 0) {
        d->seek(d->length_frames() / 2);
        drain(*d, 44100 * 120);
    }
    return 0;
}
