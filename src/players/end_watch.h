#pragma once
// Tells an item that has played to its end from one whose output only hiccuped. The end
// notification is the usual way an item ends; this is the tick's second opinion, for an end
// whose notification never came. A position that stands still is no end by itself: a sound
// server that is late for a moment, a card that stalls or a machine that is busy all hold it
// while the item is still to be heard. It counts only when the engine says the stream has
// stopped, or when it has stood still for much longer than any hiccup while the decoder has
// reached the end of the file (or failed).
#include "audio/engine.h"

#include <QtGlobal>

namespace qv {

class EndWatch {
public:
    // Much longer than the worst output hiccup seen on a loaded machine (a few hundred ms).
    static constexpr qint64 kStillForEndMs = 2000;

    // A new start, a seek or a resume: what stood still before says nothing any more.
    void restart() { lastPos_ = -1; stoppedTicks_ = 0; }
    // One display tick of a stream that should be playing (not paused); nowMs is any clock
    // that moves with real time. True when the item is over.
    bool ended(Engine &engine, AudioHandle stream, qint64 positionBytes, qint64 nowMs);

private:
    qint64 lastPos_ = -1;
    qint64 stillSinceMs_ = 0;
    int stoppedTicks_ = 0;
};

} // namespace qv
