/*
 * Joins the talking clock to the wall, the players and the sequencer by setting callbacks. Every
 * lambda holds a reference, so the announcer, wall, channels and sequencer must outlive the
 * objects that keep these callbacks.
 */
#include "clock/announcer_wiring.h"

namespace qv {

void connectTimeAnnouncer(TimeAnnouncer &announcer, CartFiring &firing, Sequencer &sequencer, const CartWall &wall,
                          const AudioChannels &channels)
{
    firing.bt_clockClick = [&announcer] { announcer.bt_clockClick(); };
    sequencer.bt_clockClick = [&announcer] { announcer.bt_clockClick(); };
    announcer.hooks.autoOn = [&wall] { return wall.autoOn; };
    // Empty means both channel stream handles are zero.
    announcer.hooks.playersEmpty = [&channels] { return channels.stream_ch1 == 0 && channels.stream_ch2 == 0; };
    announcer.hooks.continueSequence = [&sequencer] { sequencer.continueFromChannel2(); };
}

} // namespace qv
