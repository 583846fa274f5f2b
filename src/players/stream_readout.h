#pragma once
// What a player reads off its stream for its displays (volume, meters, time played, bar,
// time left) and where its position bar and its step buttons move the stream. The main
// players and the cue player show and seek the same way; so does anything else that plays
// a stream with these displays.
#include "audio/audio_channels.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace qv {

// Windows' MulDiv: a * b / c rounded to the nearest integer.
int mulDiv(qint64 a, qint64 b, qint64 c);

// One look at a playing stream, as a display tick takes it.
struct StreamReadout {
    int volume = 0;                     // percent, as AudioGetVol reads it back (truncated)
    int meterLeft = 0, meterRight = 0;  // percent of full scale, rounded
    qint64 positionBytes = -1;
    qint64 elapsedMs = 0;               // whole milliseconds played, truncated
};
// Makes `device` the engine's current device.
StreamReadout readStream(Engine &engine, AudioChannels &channels, AudioHandle stream, int device);

// Percent of the item played, 0..100, rounded to the nearest (ties to even).
int positionPercent(qint64 elapsedMs, qint64 lengthMs);
// The time left as DurtoStr text; nothing once the position has reached the length, where
// a label keeps its last text.
std::optional<QString> remainingText(qint64 elapsedMs, qint64 lengthMs);

// The byte position under x on a position bar `barWidth` pixels wide. A pixel stands for
// the stream's length over the width, but for no less than 0.02 s of it: the bar of a very
// short item seeks in 0.02 s steps, and a click beyond its length seeks past its end.
qint64 clickedPosition(Engine &engine, AudioHandle stream, int x, int barWidth);

// The step buttons: five seconds back (0 when five seconds or less have played) or
// forward, where nothing bounds it: a position past the end ends the stream.
qint64 positionBack(Engine &engine, AudioHandle stream);
qint64 positionForward(Engine &engine, AudioHandle stream);

} // namespace qv
