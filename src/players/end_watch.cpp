#include "end_watch.h"

namespace qv {

bool EndWatch::ended(Engine &engine, AudioHandle stream, qint64 positionBytes, qint64 nowMs)
{
    const StreamState state = engine.state(stream);
    // The engine stopped the stream itself: it played out (or its file failed). Seen on two
    // ticks, so the end notification, sent a moment after the state changes, is never
    // counted as a second end of what follows.
    if (state == StreamState::Stopped)
        return ++stoppedTicks_ >= 2;
    stoppedTicks_ = 0;
    if (state != StreamState::Playing || positionBytes != lastPos_) {
        lastPos_ = positionBytes;
        stillSinceMs_ = nowMs;
        return false;
    }
    StreamInfo info;
    if (!engine.stream_info(stream, info))
        return true;  // the stream is gone: nothing will ever play it on
    // A lost card holds the item where it is until it returns, however long that takes.
    if (info.held || !info.decoded_to_end) {
        stillSinceMs_ = nowMs;
        return false;
    }
    return nowMs - stillSinceMs_ >= kStillForEndMs;
}

} // namespace qv
