#pragma once
// The talking clock joined to the wall and the players: a time entry fired from the wall
// or met by AUTO announces the time, and the end of an announcement lets AUTO go on.
#include "clock/time_announcer.h"
#include "players/cart_firing.h"
#include "players/sequencer.h"

namespace qv {

void connectTimeAnnouncer(TimeAnnouncer &announcer, CartFiring &firing, Sequencer &sequencer, const CartWall &wall,
                          const AudioChannels &channels);

} // namespace qv
