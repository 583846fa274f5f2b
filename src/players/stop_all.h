#pragma once
// Stop all: the panic key and button. A first press fades out everything on air (both
// players and the jingle) over the fade-out time and switches AUTO off, so nothing starts
// after the fade; a second press while the fade runs stops everything at once. Each item
// is logged as a FADE stop logs it. The cue player is not on air and is not touched.
#include "core/clock.h"
#include "core/settings.h"

#include <functional>

namespace qv {

class CartFiring;
class Player;
class Sequencer;

// The jingle on its own output, as stop-all sees it.
struct JingleOnAir {
    std::function<void()> fadeOut;
    std::function<void()> stopNow;
};

class StopAll {
public:
    StopAll(Player &p1, Player &p2, Sequencer &sequencer, CartFiring &firing, JingleOnAir jingle, IClock &clock,
            const AppSettings &cfg);

    // A press of the key or the button; it passes the firing guard first.
    void press();

private:
    Player &p1_;
    Player &p2_;
    Sequencer &sequencer_;
    CartFiring &firing_;
    JingleOnAir jingle_;
    IClock &clock_;
    const AppSettings &cfg_;
    qint64 fadeEndsAt_ = 0; // ms since the epoch; a press before it stops at once
};

} // namespace qv
