/*
 * Plays one jingle at a time on the channel stream_ch3 of AudioChannels. `playing` holds that
 * button's number, or 0 when none plays. AGB1Click is the entry point: in a wall tool mode it acts
 * on the button; otherwise it starts, stops or replaces the jingle through play_canal3 and
 * AudioPlay3. The ticker drives Timer_jingleTimer, which updates progress, volume and time left.
 * Once channels_.fimplay3 is set, the tick ends the jingle through OnEndPlayChan_3, which logs and
 * frees it. Each change emits changed so the pad view can redraw.
 */
#include "jingles/jingle_player.h"

#include "players/stream_readout.h"

namespace qv {

JinglePlayer::JinglePlayer(JingleSet &set, Engine &engine, AudioChannels &channels, const CartWall &wall,
                           const AppSettings &cfg, IOperatorDialogs &dialogs, IClock &clock, ITicker &timer,
                           QObject *parent)
    : QObject(parent), set_(set), engine_(engine), channels_(channels), wall_(wall), cfg_(cfg), dialogs_(dialogs),
      clock_(clock), timer_(timer)
{
}

qint32 JinglePlayer::borderColour(int n) const
{
    const bool toolMode = wall_.ejectMode || wall_.colourMode || wall_.cueMode;
    // The tool-mode border marks every button that a click would act on, which is all but the one
    // playing.
    return toolMode && n != playing ? kJingleToolBorder : clBlack;
}

void JinglePlayer::stopStream()
{
    // The device is selected first so that the stop and free act on the jingle's output.
    selectDevice();
    engine_.stop(channels_.stream_ch3);
    engine_.free_stream(channels_.stream_ch3);
    channels_.stream_ch3 = 0;
    channels_.sync_ch3 = 0;
    pb_jingle = 0;
    // Resetting progress, time and fade makes the view show an idle pad.
    time3 = {};
    fading3 = false;
}

void JinglePlayer::AGB1Click(int n, bool ctrlHeld)
{
    // 1.
    if (ctrlHeld || n < 1 || n > kJingles)
        return;
    // 2. A tool mode acts on the button instead of playing it.
    if (n != playing && (wall_.ejectMode || wall_.colourMode || wall_.cueMode)) {
        if (wall_.ejectMode) {
            set_.clearButton(n);
        } else if (wall_.colourMode) {
            qint32 chosen = 0;
            if (dialogs_.chooseColour(set_.button(n).colour, &chosen))
                set_.setColour(n, chosen);
        } else if (cueFile) {
            cueFile(set_.row(n).fullPath());
        }
        emit changed();
        return;
    }
    // 3. Nothing to play, or its file is missing.
    if (set_.isEmpty(n) || set_.isNok(n)) {
        emit changed();
        return;
    }
    const AudioHandle h = channels_.stream_ch3;
    selectDevice();
    if (h == 0) {
        // 4.
        playing = n;
        play_canal3();
    } else if (engine_.state(h) == StreamState::Playing && n == playing) {
        // 5. A second click stops it, and it counts as played.
        stopNow();
    } else {
        // 6. Another jingle cuts this one off; a cut jingle gets no line.
        timer_.stop();
        stopStream();
        playing = n;
        play_canal3();
    }
    emit changed();
}

void JinglePlayer::play_canal3()
{
    const CartRow r = set_.row(playing);
    file3 = r.folder + r.file;
    const AudioHandle h = channels_.AudioOpen(3, file3.toStdString(), std::uint32_t(cfg_.canal3), false);
    if (h == 0) {
        dialogs_.message(QStringLiteral("E5179[%1]- opening file[%2]: ").arg(channels_.last_bass_error).arg(playing) +
                         file3);
        // playing is reset on failure, so the view shows nothing on air.
        playing = 0;
        return;
    }
    const QString result = AudioPlay3();
    // AudioPlay3 returns "0" on success, or otherwise an error text that goes before the path.
    if (result != QStringLiteral("0")) {
        dialogs_.message(QStringLiteral("E5188- ") + result + file3);
        playing = 0;
    } else if (wentOnAir) {
        wentOnAir(playing);
    }
}

QString JinglePlayer::AudioPlay3()
{
    selectDevice();
    const AudioHandle h = channels_.stream_ch3;
    // vol_max3 is a percentage; for example, 80 gives 0.8.
    engine_.set_volume(h, vol_max3 / 100.0f);
    trackVolume3 = vol_max3;
    if (!engine_.play(h)) {
        const int code = static_cast<int>(engine_.last_error());
        engine_.free_stream(h);
        channels_.stream_ch3 = 0;
        return QStringLiteral("play3[%1]-").arg(code);
    }
    // The end sync lets the engine report the natural end; a zero handle is treated as a failure
    // like a failed play.
    channels_.sync_ch3 = engine_.set_sync(h, SyncKind::End, &AudioChannels::fim_ch3, &channels_);
    if (channels_.sync_ch3 == 0) {
        const int code = static_cast<int>(engine_.last_error());
        engine_.free_stream(h);
        channels_.stream_ch3 = 0;
        return QStringLiteral("lsync3[%1]").arg(code);
    }
    // The start time is kept for the log line written when the jingle ends.
    channels_.inicio3 += clock_.now().toString(QStringLiteral("hh:mm:ss")).toStdString();
    channels_.fimplay3 = false;
    // The end watch restarts so that a previous jingle's positions cannot mark this one as ended.
    endWatch3.restart();
    timer_.start();
    return QStringLiteral("0");
}

void JinglePlayer::writeJingleLine()
{
    // A line is written only when rec_log is "1" and a writer has been set.
    if (cfg_.rec_log != QStringLiteral("1") || !writeLogLine)
        return;
    // The caption goes in as the button shows it, "&&" and all, and without a duration field.
    QString line = QString::fromStdString(channels_.inicio3) + QStringLiteral(" - ") +
                   clock_.now().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" - ") +
                   set_.button(playing).caption;
    // Short lines are padded to 110 characters, so local3 starts at the same column. For example,
    // a line of 80 characters gets 30 spaces; longer lines get none.
    if (line.size() < 110)
        line += QString(110 - line.size(), u' ');
    line += QString::fromStdString(channels_.local3);
    writeLogLine(line);
}

void JinglePlayer::OnEndPlayChan_3()
{
    timer_.stop();
    // The line is written while playing still names the button, since its caption is read from it.
    writeJingleLine();
    stopStream();
    playing = 0;
    emit changed();
}

void JinglePlayer::Timer_jingleTimer()
{
    // 1.
    timer_.stop();
    // The device that was current before the tick is put back afterwards; -1 means there was none
    // to restore.
    const int remembered = engine_.current_device();
    auto restoreDevice = [&] {
        if (remembered != -1)
            engine_.set_device(remembered);
    };
    const AudioHandle h = channels_.stream_ch3;
    // 2. The end, noticed by the engine or by the last tick; the timer stays off.
    if (channels_.fimplay3) {
        // With the flag set but no stream open, only the flag is cleared.
        if (h != 0) {
            selectDevice();
            if (channels_.sync_ch3 != 0)
                engine_.remove_sync(h, channels_.sync_ch3);
            OnEndPlayChan_3();
            restoreDevice();
        }
        channels_.fimplay3 = false;
        return;
    }
    // 3. A paused jingle keeps its bar and is never taken for ended.
    selectDevice();
    const StreamState st = engine_.state(h);
    if (st != StreamState::Paused) {
        const StreamReadout r = readStream(engine_, channels_, h, cfg_.canal3);
        trackVolume3 = r.volume;
        const qint64 pos = r.positionBytes;
        const qint64 length = channels_.dur_ch3;
        // For example, 15000 ms elapsed of 60000 gives 25; a length of 0 keeps the bar at 0.
        pb_jingle = length > 0 ? int(std::clamp<qint64>(r.elapsedMs * 100 / length, 0, 100)) : 0;
        time3 = itemTime(r.elapsedMs, length, cfg_.endingSoonSeconds, fading3);
        if (!cfg_.cartCountdown)
            time3.remainingMs = -1;
        // An end whose notification did not come; never an output that hiccuped.
        if (endWatch3.ended(engine_, h, pos, clock_.now().toMSecsSinceEpoch()))
            channels_.fimplay3 = true;
        emit changed();
    }
    restoreDevice();
    // The timer restarts only on this path; after an end it stays off until the next start.
    timer_.start();
}

void JinglePlayer::stopNow()
{
    // With nothing playing no line is written, so stopping twice logs once.
    if (playing == 0 || channels_.stream_ch3 == 0)
        return;
    timer_.stop();
    stopStream();
    // stopStream leaves playing and inicio3 as they were, so the line can still be written after
    // it.
    writeJingleLine();
    playing = 0;
    emit changed();
}

void JinglePlayer::fadeOut()
{
    const AudioHandle h = channels_.stream_ch3;
    // A second fade while one runs is ignored.
    if (playing == 0 || h == 0 || fading3)
        return;
    selectDevice();
    if (engine_.state(h) != StreamState::Playing)
        return;
    // The end of the slide is the jingle's end: the tick ends it and writes its line.
    if (channels_.sync_ch3 != 0)
        engine_.remove_sync(h, channels_.sync_ch3);
    // The slide-end sync replaces the end sync, so the jingle counts as ended when the volume
    // reaches zero.
    channels_.sync_ch3 = engine_.set_sync(h, SyncKind::SlideEnd, &AudioChannels::fim_ch3, &channels_);
    fading3 = true;
    time3 = {};
    // A negative fade time is clamped to an immediate slide.
    engine_.slide_volume(h, 0.0f, static_cast<std::uint32_t>(std::max(0, cfg_.timefadeout)));
    emit changed();
}

void JinglePlayer::trackVolume3Change(int position)
{
    trackVolume3 = position;
    // Without a stream the value is only remembered, and AudioPlay3 resets it to vol_max3 at the
    // next start.
    if (channels_.stream_ch3 != 0)
        channels_.AudioSetVol(channels_.stream_ch3, position, std::uint32_t(cfg_.canal3));
}

} // namespace qv
