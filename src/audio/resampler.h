#pragma once
// The one place that says how decoded audio becomes the device's stereo float.
#include <cstdint>

struct SwrContext;
struct AVChannelLayout;

namespace qv {

// A converter from the given input to interleaved stereo float at out_rate, ready to use;
// nullptr when libswresample refuses the input. Free it with swr_free().
SwrContext* make_stereo_resampler(const AVChannelLayout& in_layout, int in_format, int in_rate, int out_rate);

}  // namespace qv
