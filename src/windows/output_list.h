#pragma once
// The engine's outputs for the device lists: device 0, 1, 2 ... until there is no more,
// each under the name the sound system gives it (SDL reports the PulseAudio or PipeWire
// sink description, or the ALSA device description).
#include "windows/config_model.h"

namespace qv {

class Engine;

std::vector<OutputEntry> listOutputs(Engine &engine);

// One line for each output that is open now: what its sound server holds, how much of the
// mix is not heard yet, and the underruns and late buffers counted since it opened.
QStringList outputStatusLines(Engine &engine);

// The video player's name ("pulse/SINK") of the sound server's card that is `device` of the
// engine, so a video's sound goes where the channel's audio goes; "auto" (the desktop's
// default) for "Default", and where no sound server knows the card.
QString videoAudioDevice(Engine &engine, int device);

} // namespace qv
