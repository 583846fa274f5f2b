#include "cue_player.h"

#include "core/time_texts.h"
#include "players/stream_readout.h"

#include <QFileInfo>

namespace qv {

CuePlayer::CuePlayer(Engine &engine, AudioChannels &channels, const AppSettings &cfg, IOperatorDialogs &dialogs,
                     ITicker &timer, QObject *parent)
    : QObject(parent), engine_(engine), channels_(channels), cfg_(cfg), dialogs_(dialogs), timer_(timer)
{
}

void CuePlayer::selectDevice()
{
    engine_.set_device(device());
}

void CuePlayer::FormShow()
{
    if (released_)
        return;
    // One showing, one stream: one left open here would play on where nobody sees it.
    if (stream() != 0)
        FormClose();
    const bool repeat = display.repeatPressed;
    const int volume = display.volume;
    display = CueDisplay{};
    display.repeatPressed = repeat;
    display.volume = volume;
    display.file = QFileInfo(cueFile).fileName();

    // A cue device that cannot be selected would leave the stream on whatever device is
    // current, which may be an on-air card: pre-listening must never be heard on air.
    if (!engine_.set_device(device())) {
        dialogs_.message(QStringLiteral("The cue output device %1 is not available: ").arg(device()) + cueFile);
        emit changed();
        return;
    }
    const AudioHandle h = channels_.AudioOpen(4, cueFile.toStdString(), static_cast<std::uint32_t>(device()), true);
    if (h == 0) {
        dialogs_.message(QStringLiteral("Error opening file: ") + cueFile);
        emit changed();
        return;
    }
    display.remain = DurtoStr(channels_.dur_cue);
    trackVolume_cueChange(100);
    AudioPlayCue();
    display.pressed = PressedButton::Play;
    emit changed();
}

void CuePlayer::FormClose()
{
    timer_.stop();
    if (released_)
        return;
    selectDevice();
    if (stream() != 0)
        engine_.free_stream(stream()); // its notification goes with it
    channels_.stream_cue = 0;
    channels_.dur_cue = 0;
    channels_.sync_cue = 0;
    channels_.fimplay_cue = false;
}

void CuePlayer::FormDestroy()
{
    if (released_)
        return;
    FormClose();
    if (engine_.set_device(device()))
        engine_.free_device();
    released_ = true;
}

void CuePlayer::AudioPlayCue()
{
    if (!hasStream())
        return;
    selectDevice();
    const AudioHandle h = stream();
    // The notification is set before the stream starts and the flag cleared before that,
    // so an end that comes at once (a short file, a position past the end) is still seen.
    // A resume replaces the notification of the previous start, which has not fired.
    if (channels_.sync_cue != 0)
        engine_.remove_sync(h, channels_.sync_cue);
    channels_.fimplay_cue = false;
    channels_.sync_cue = engine_.set_sync(h, SyncKind::End, &AudioChannels::fim_cue, &channels_);
    engine_.play(h);
    timer_.start();
}

void CuePlayer::bt_play3Click()
{
    if (!hasStream())
        return;
    AudioPlayCue();
    display.pressed = PressedButton::Play;
    emit changed();
}

void CuePlayer::bt_pause3Click()
{
    if (!hasStream())
        return;
    selectDevice();
    const StreamState st = engine_.state(stream());
    if (st == StreamState::Playing) {
        engine_.pause(stream());
        display.pressed = PressedButton::Pause;
    } else if (st == StreamState::Paused) {
        display.pressed = PressedButton::Play;
        AudioPlayCue();
    }
    emit changed();
}

void CuePlayer::bt_stop3Click()
{
    if (!hasStream())
        return;
    selectDevice();
    const StreamState st = engine_.state(stream());
    if (st != StreamState::Playing && st != StreamState::Paused)
        return;
    engine_.set_position_bytes(stream(), 0);
    engine_.pause(stream());
    display.pressed = PressedButton::Stop;
    display.remain = DurtoStr(channels_.dur_cue);
    display.meterLeft = display.meterRight = 0;
    display.position = 0;
    emit changed();
}

void CuePlayer::seekTo(qint64 bytes)
{
    timer_.stop();
    selectDevice();
    engine_.set_position_bytes(stream(), bytes);
    display.pressed = PressedButton::Play;
    timer_.start();
    emit changed();
}

void CuePlayer::bt_back3Click()
{
    if (hasStream())
        seekTo(positionBack(engine_, stream()));
}

void CuePlayer::bt_step3Click()
{
    if (hasStream())
        seekTo(positionForward(engine_, stream()));
}

void CuePlayer::pbPosition3MouseDown(int x, int barWidth)
{
    if (hasStream())
        seekTo(clickedPosition(engine_, stream(), x, barWidth));
}

void CuePlayer::bt_repeat3Click(bool pressed)
{
    display.repeatPressed = pressed;
    loop_cue = pressed;
    emit changed();
}

void CuePlayer::trackVolume_cueChange(int position)
{
    display.volume = position;
    if (!released_)
        channels_.AudioSetVol(stream(), position, static_cast<std::uint32_t>(device()));
}

void CuePlayer::endOfFile()
{
    selectDevice();
    const AudioHandle h = stream();
    if (loop_cue) {
        engine_.set_position_bytes(h, 0);
        AudioPlayCue();
        return;
    }
    if (channels_.sync_cue != 0)
        engine_.remove_sync(h, channels_.sync_cue);
    channels_.sync_cue = 0;
    engine_.set_position_bytes(h, 0);
    display.position = 0;
    display.remain = QStringLiteral("00:00");
    // Nothing sounds any more: the meters must not stand at the last level heard.
    display.meterLeft = display.meterRight = 0;
    engine_.pause(h); // play starts it again from the beginning
}

void CuePlayer::Timer_cueTimer()
{
    timer_.stop();
    if (!hasStream())
        return;
    const int remembered = engine_.current_device();
    // The end is taken before the stream's state is looked at: the stream may already be
    // paused or stopped again when the tick comes, and its end must still be handled.
    bool shown = false;
    if (channels_.fimplay_cue.exchange(false)) {
        endOfFile();
        shown = true;
    }
    selectDevice();
    const AudioHandle h = stream();
    if (engine_.state(h) == StreamState::Playing) {
        const StreamReadout r = readStream(engine_, channels_, h, device());
        display.volume = r.volume;
        display.meterLeft = r.meterLeft;
        display.meterRight = r.meterRight;
        if (const auto left = remainingText(r.elapsedMs, channels_.dur_cue))
            display.remain = *left;
        display.position = positionPercent(r.elapsedMs, channels_.dur_cue);
        shown = true;
    }
    if (shown)
        emit changed();
    if (remembered != -1)
        engine_.set_device(remembered);
    timer_.start();
}

} // namespace qv
