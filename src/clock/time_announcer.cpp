#include "clock/time_announcer.h"

#include "clock/clock_display.h"
#include "core/time_texts.h"

namespace qv {

QString hourFileName(const QTime &t, bool twentyFourHour)
{
    return QStringLiteral("HRS%1%2")
        .arg(clockHour(t.hour(), twentyFourHour), 2, 10, QLatin1Char('0'))
        .arg(t.minute() == 0 ? QLatin1String("_O.mp3") : QLatin1String(".mp3"));
}

QString minuteFileName(int minute)
{
    return QStringLiteral("MIN%1.mp3").arg(minute, 2, 10, QLatin1Char('0'));
}

TimeAnnouncer::TimeAnnouncer(Engine &engine, AudioChannels &channels, const AppSettings &cfg, IClock &clock,
                             IOperatorDialogs &dialogs, ITicker &timerHC1, ITicker &timerHC2)
    : engine_(engine), channels_(channels), cfg_(cfg), clock_(clock), dialogs_(dialogs), hc1_(timerHC1),
      hc2_(timerHC2)
{
}

void TimeAnnouncer::bt_clockClick()
{
    // Carts and AUTO look at the folder themselves and pass over a time entry without it,
    // so only the operator's button ever gets this message.
    if (cfg_.pasta_time.isEmpty()) {
        const QString text = catalogue ? catalogue(QStringLiteral("msg_no_time_folder")) : QString();
        dialogs_.message(text.isEmpty() ? QStringLiteral("Please configure folder to times") : text);
        return;
    }
    // One voice at a time: a new start ends the announcement still speaking, whose end
    // rule then belongs to the new one.
    hc1_.stop();
    hc2_.stop();
    freeStream();
    const QTime now = clock_.now().time();
    if (!startFile(hourFileName(now, twentyFourHourClock(cfg_.clock_fmt)), Part::Hour)) {
        // A missing or unplayable time file is not reported (it would stop a show that runs
        // on AUTO for a box), and AUTO must not wait for an announcement that never comes.
        endOnNextTick();
        return;
    }
    hc1_.start();
}

void TimeAnnouncer::Timer_HC1Timer()
{
    hc1_.stop();
    if (!channels_.fimplay_HC1) {
        hc1_.start();
        return;
    }
    channels_.fimplay_HC1 = false;
    if (stream_ == 0)
        return;
    freeStream();
    // The minute of the moment the hour file ends: at hh:59 the hour may have turned by now.
    const int minute = clock_.now().time().minute();
    if (minute != 0 && startFile(minuteFileName(minute), Part::Minute)) {
        hc2_.start();
        return;
    }
    // The full hour, or a minute file that cannot be played: the announcement ends here,
    // and AUTO goes on as after a whole one.
    endRule();
}

void TimeAnnouncer::Timer_HC2Timer()
{
    hc2_.stop();
    if (!channels_.fimplay_HC2) {
        hc2_.start();
        return;
    }
    freeStream();
    channels_.fimplay_HC2 = false;
    endRule();
}

bool TimeAnnouncer::startFile(const QString &name, Part part)
{
    std::atomic<bool> &ended = part == Part::Hour ? channels_.fimplay_HC1 : channels_.fimplay_HC2;
    const SyncProc onEnd = part == Part::Hour ? &AudioChannels::fim_HC1 : &AudioChannels::fim_HC2;
    // The current device is shared by the whole program: channel 1's for this, then back.
    const int previous = engine_.current_device();
    engine_.set_device(cfg_.canal1);
    const std::string path = (addslash(cfg_.pasta_time) + name).toStdString();
    const AudioHandle h = engine_.create_stream(path, false);
    if (h != 0) {
        // Flag down and notification set before the start, so even a file that ends at
        // once is noticed.
        ended = false;
        const AudioHandle sync = engine_.set_sync(h, SyncKind::End, onEnd, &channels_);
        if (sync != 0 && engine_.play(h)) {
            stream_ = h;
            sync_ = sync;
        } else {
            engine_.free_stream(h);
        }
    }
    if (previous != -1)
        engine_.set_device(previous);
    return stream_ != 0;
}

void TimeAnnouncer::freeStream()
{
    if (stream_ == 0)
        return;
    const int previous = engine_.current_device();
    engine_.set_device(cfg_.canal1);
    engine_.remove_sync(stream_, sync_);
    engine_.stop(stream_);
    engine_.free_stream(stream_);
    stream_ = 0;
    sync_ = 0;
    if (previous != -1)
        engine_.set_device(previous);
}

void TimeAnnouncer::endOnNextTick()
{
    // Never from inside the caller: AUTO starts an announcement in the middle of its own
    // end-of-item handling and may start the next cart itself right after.
    channels_.fimplay_HC2 = true;
    hc2_.start();
}

void TimeAnnouncer::endRule()
{
    if (hooks.autoOn && hooks.autoOn() && hooks.playersEmpty && hooks.playersEmpty() && hooks.continueSequence)
        hooks.continueSequence();
}

} // namespace qv
