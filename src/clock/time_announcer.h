#pragma once
// The talking clock: the hour file, then the minute file (on the full hour one full-hour
// file), from the time folder, on channel 1's output with a stream of its own, outside
// the players. Two 50 ms timers watch the end flags that the engine's notifications set.
// When the announcement ends with AUTO on and both players empty, the sequence goes on.
#include "audio/audio_channels.h"
#include "core/clock.h"
#include "core/operator_dialogs.h"
#include "core/settings.h"
#include "core/ticker.h"

#include <QString>
#include <QTime>
#include <functional>

namespace qv {

// File names in the time folder. The hour is the clock's (clockHour in 12-hour mode).
QString hourFileName(const QTime &t, bool twentyFourHour); // "HRS14.mp3", or "HRS14_O.mp3" on the full hour
QString minuteFileName(int minute);                        // "MIN05.mp3"

class TimeAnnouncer {
public:
    TimeAnnouncer(Engine &engine, AudioChannels &channels, const AppSettings &cfg, IClock &clock,
                  IOperatorDialogs &dialogs, ITicker &timerHC1, ITicker &timerHC2);

    // What the end of an announcement asks of the rest of the program.
    struct Hooks {
        std::function<bool()> autoOn;            // the AUTO box
        std::function<bool()> playersEmpty;      // neither channel 1 nor channel 2 holds a stream
        std::function<void()> continueSequence;  // the sequence goes on on channel 1
    } hooks;
    // Message texts by catalogue label (msg_no_time_folder); none: the designed English.
    std::function<QString(const QString &key)> catalogue;

    // The clock button, a time entry fired from the wall, or AUTO meeting one.
    void bt_clockClick();
    void Timer_HC1Timer();
    void Timer_HC2Timer();

    AudioHandle stream() const { return stream_; }
    bool announcing() const { return stream_ != 0 || hc1_.isActive() || hc2_.isActive(); }

private:
    enum class Part { Hour, Minute };
    // Opens and starts a file of the time folder on channel 1's output; false (and no
    // stream) when it cannot be opened or started.
    bool startFile(const QString &name, Part part);
    void freeStream();
    void endRule();
    // Runs the end rule from the next tick of Timer_HC2, never inside the caller.
    void endOnNextTick();

    Engine &engine_;
    AudioChannels &channels_;
    const AppSettings &cfg_;
    IClock &clock_;
    IOperatorDialogs &dialogs_;
    ITicker &hc1_;
    ITicker &hc2_;
    AudioHandle stream_ = 0;
    AudioHandle sync_ = 0;
};

} // namespace qv
