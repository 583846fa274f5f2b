#pragma once
// What the background check knows about one audio file as it is on disk now. The wall, the
// jingle pad and the players read it; they never wait for it.
#include "core/loudness.h"

#include <QString>
#include <optional>

namespace qv {

struct FileVerdict {
    enum class State { Unknown, Good, Damaged };
    State state = State::Unknown;
    QString reason;        // why it is damaged, for the operator; empty otherwise
    qint64 decodedMs = -1; // what a decode from start to end gave; -1 when not known
    std::optional<Loudness> loudness; // of what plays, measured on the same decode; none while not known

    bool damaged() const { return state == State::Damaged; }
};

} // namespace qv
