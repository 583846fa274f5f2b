#pragma once
// A file's loudness in EBU R128 terms, and what follows from it for the operator: the text a
// cart or a jingle shows, and the static gain an item plays with when the station plays
// everything at one loudness.
#include <QString>
#include <cmath>
#include <optional>

namespace qv {

struct Loudness {
    // -infinity when no block of the file rises above the absolute gate (silence).
    double integratedLufs = -HUGE_VAL;
    double rangeLu = 0;
    double truePeakDbtp = -HUGE_VAL;

    bool silent() const { return !std::isfinite(integratedLufs); }
    bool operator==(const Loudness &) const = default;
};

// [Loudness] of the settings: the three switches, the target and how far a quiet item may
// be raised.
struct LoudnessSettings {
    bool players = false;
    bool jingles = false;
    bool cue = false;
    bool listColumn = false; // the file list shows a LUFS column
    double targetLufs = -23.0;
    double maxBoostDb = 12.0;

    bool operator==(const LoudnessSettings &) const = default;
};

// Settings ranges: a target outside this is no broadcast loudness; a boost past this raises
// the noise of a quiet track far more than its speech.
inline constexpr double kMinTargetLufs = -40.0, kMaxTargetLufs = -5.0;
inline constexpr double kMaxBoostLimitDb = 30.0;

// The gain an item plays with, in dB: target - integrated, at most maxBoostDb up. Unity (0)
// for an item not measured, or silent (there is no loudness to bring anywhere).
double normalisationGainDb(const std::optional<Loudness> &l, double targetLufs, double maxBoostDb);
// The same as a factor on the samples; exactly 1 for unity.
float normalisationGain(const std::optional<Loudness> &l, double targetLufs, double maxBoostDb);

// Whether channel `channel` (1 and 2 the players, 3 the jingles, 4 the cue) is normalised.
bool normalisesChannel(const LoudnessSettings &s, int channel);

// "-14.2 LUFS, peak -0.8 dBTP"; "silent" for silence.
QString loudnessText(const Loudness &l);
// What a cart's or a jingle's hint says of its loudness. `normalising`: the item plays at the
// target, so an item without a measurement says it plays at unity (otherwise it says nothing).
QString loudnessHint(const std::optional<Loudness> &l, bool normalising, const LoudnessSettings &s);
// The file list's cell: "-14.2", "silent", or empty while not known.
QString loudnessCell(const std::optional<Loudness> &l);

} // namespace qv
