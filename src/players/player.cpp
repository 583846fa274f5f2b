/*
 * Drives one main playback channel: it opens a wall cart either as an audio stream on the
 * channel's output device or as a video handed to the video window, then starts, pauses, stops,
 * seeks, repeats and ends it and builds its play-log line. Per-channel state lives in
 * AudioChannels and CartWall, and the accessors pick the channel-1 or channel-2 member by
 * traits.n, so both players share this one class. AudioOpenPlay or carrega_nextplay loads an item,
 * and AudioPlay starts it and installs an end sync. TimerTick polls fimplay to repeat the item or
 * call OnEndPlayChan, which frees the stream, logs, clears the display and hands over to
 * sequencing.afterEnd. Engine calls follow setDeviceCurrent, which selects this channel's device,
 * and TimerTick puts back the device that was current before it ran.
 */
#include "player.h"

#include "carts/duration_number.h"
#include "core/video_state.h"
#include "core/extension_lists.h"
#include "core/time_texts.h"

#include <QFileInfo>

#include <cmath>

namespace qv {

// Channel 1's messages differ from channel 2's only in their codes; its flags make it show Pause
// on a pre-loaded item, report an empty path, allow play and pause without a held cart, and show
// NEXT on clearing only when the other player holds a cart.
PlayerTraits PlayerTraits::channel1()
{
    PlayerTraits t;
    t.n = 1;
    t.openError = QStringLiteral("E1555[");
    t.startError = QStringLiteral("E1583- ");
    t.repeatError = QStringLiteral("E2912- ");
    t.playFailure = QStringLiteral("play1[");
    t.syncFailure = QStringLiteral("lsync1[");
    t.videoPrefix = QStringLiteral("CH1v - ");
    t.preloadError = QStringLiteral("E3491[");
    t.pressesPauseOnPreload = true;
    t.emptyPathFails = true;
    t.needsCartForPlayPause = false;
    t.nextAfterClearNeedsOtherCart = true;
    return t;
}

// Channel 2 is the mirror of channel 1: no Pause shown on pre-load, an empty path is ignored
// silently, play and pause need a held cart, and clearing shows NEXT without regard to the other
// player.
PlayerTraits PlayerTraits::channel2()
{
    PlayerTraits t;
    t.n = 2;
    t.openError = QStringLiteral("E1851[");
    t.startError = QStringLiteral("E1880- ");
    t.repeatError = QStringLiteral("E2988- ");
    t.playFailure = QStringLiteral("play2[");
    t.syncFailure = QStringLiteral("lsync2[");
    t.videoPrefix = QStringLiteral("CH2v - ");
    t.preloadError = QStringLiteral("E3540[");
    t.pressesPauseOnPreload = false;
    t.emptyPathFails = false;
    t.needsCartForPlayPause = true;
    t.nextAfterClearNeedsOtherCart = false;
    return t;
}

// Only references are stored, so every object passed in must outlive the player; `other`,
// `sequencing` and the callbacks are filled in after construction.
Player::Player(PlayerTraits t, Engine &engine, AudioChannels &channels, CartWall &wall, AppSettings &cfg,
               PlayerShared &shared, IOperatorDialogs &dialogs, IClock &clock, ITicker &timer, QObject *parent)
    : QObject(parent), traits(std::move(t)), engine_(engine), channels_(channels), wall_(wall), cfg_(cfg),
      shared_(shared), dialogs_(dialogs), clock_(clock), timer_(timer)
{
}

// These return references into AudioChannels, so an assignment such as stream() = 0 changes the
// channel layer's own field rather than a copy.
AudioHandle &Player::stream() { return traits.n == 1 ? channels_.stream_ch1 : channels_.stream_ch2; }
std::int32_t &Player::dur() { return traits.n == 1 ? channels_.dur_ch1 : channels_.dur_ch2; }
std::atomic<bool> &Player::fimplay() { return traits.n == 1 ? channels_.fimplay1 : channels_.fimplay2; }
AudioHandle &Player::sync() { return traits.n == 1 ? channels_.sync_ch1 : channels_.sync_ch2; }
std::string &Player::inicio() { return traits.n == 1 ? channels_.inicio1 : channels_.inicio2; }
std::string &Player::local() { return traits.n == 1 ? channels_.local1 : channels_.local2; }

// video_state holds the number of the channel whose video is on screen, so while either player's
// video shows, this returns true and most controls of both players do nothing.
bool Player::videoOnScreen() const
{
    return shared_.video_state == QStringLiteral("1") || shared_.video_state == QStringLiteral("2");
}

void Player::setDeviceCurrent()
{
    engine_.set_device(device());
}

// Red marks the cart on air; markWaiting uses yellow and leaves the pressed button as it was.
void Player::markOnAir()
{
    wall_.markCart(traits.n, clRed);
    display.pressed = PressedButton::Play;
    emit changed();
}

void Player::markWaiting()
{
    wall_.markCart(traits.n, clYellow);
    emit changed();
}

// Resets the display to an empty player and empties the slot, so holdsCart() becomes false
// afterwards.
void Player::Limpa_display()
{
    display.title = QStringLiteral(" ");
    display.file.clear();
    display.remain = QStringLiteral("-00:00");
    display.elapsed = QStringLiteral("00:00");
    // The saved border colour is restored only when the wall shows the player's page, because the
    // same index on another page names a different cart.
    if (wall_.page == slot().page)
        wall_.releaseCart(traits.n, oldcolor());
    display.meterLeft = display.meterRight = 0;
    display.position = 0;
    display.warning = false;
    const bool mixOff = cfg_.mix != QStringLiteral("1");
    // With MIX off, channel 2 always shows NEXT, while channel 1 shows it only if
    // other->holdsCart(); with MIX "1", neither does.
    display.nextVisible = mixOff && (!traits.nextAfterClearNeedsOtherCart || (other && other->holdsCart()));
    slot().cart = 0;
    slot().page = 0;
    emit changed();
}

void Player::AudioOpenPlay(int indice)
{
    // 1.
    cart_ch() = indice;
    // Saved so that Limpa_display can give the cart back its border colour when the item is
    // cleared.
    oldcolor() = wall_.cart(indice).flatBorderColour;
    // While the microphone is on, vol_inicial keeps its earlier value instead of taking the
    // current volume bar.
    if (!shared_.micOn)
        vol_inicial = display.volume;
    // 2.
    const CartRow row = wall_.row(indice);
    const QString path = row.folder + row.file;
    // A path of exactly "H" returns before any message or stream, with cart_ch and oldcolor
    // already updated.
    if (path == QStringLiteral("H"))
        return;

    // Shows the open error as prefix, code, "]- opening file: " and the path, with the reason on a
    // second line when one is given; the cart panel is reset after the message, and also before it
    // unless panelResetAfterMessage is set.
    auto openFailed = [&](int code, const QString &why = QString()) {
        if (!traits.panelResetAfterMessage)
            wall_.cart(indice).panelColour = clBtnFace;
        dialogs_.message(traits.openError + QString::number(code) + QStringLiteral("]- opening file: ") + path +
                         (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
        wall_.cart(indice).panelColour = clBtnFace;
        emit wall_.changed();
    };
    // 3.
    if (path.isEmpty()) {
        // Channel 1 reports the channel layer's last error code; channel 2 returns without a
        // message.
        if (traits.emptyPathFails)
            openFailed(channels_.last_bass_error);
        return;
    }
    // 4. Videos go to the video window.
    if (inExtensionList(path, kVideoExtensions)) {
        // Any state other than "0", including the end states TimerTick has not yet handled, means
        // a video is busy, so this open is dropped silently.
        if (shared_.video_state != QStringLiteral("0"))
            return;
        // Without a window to show it, a video would lock both players: refuse it as unplayable.
        const QString refusal = !showVideo ? QStringLiteral("There is no video window.")
                                           : (videoUnavailable ? videoUnavailable() : QString());
        if (!refusal.isEmpty()) {
            openFailed(static_cast<int>(AudioError::NotAudio), refusal);
            return;
        }
        // A FIFO or a device would block the video library's open for ever and keep the
        // channel locked: only a regular file (after its links) is handed over.
        if (const QFileInfo fi(path); !fi.isFile()) {
            if (fi.exists())
                openFailed(static_cast<int>(AudioError::NotAFile), QStringLiteral("It is not a regular file."));
            else
                openFailed(static_cast<int>(AudioError::FileNotFound));
            return;
        }
        // A video takes the slot and marks the cart like audio, but no stream is opened and
        // AudioPlay is not called; the timer is started so TimerTick can notice when the window
        // closes.
        slot().cart = indice;
        slot().page = wall_.page;
        markOnAir();
        shared_.video_state = QString::number(traits.n);
        timer_.start();
        // aired is set at once so a video that plays is logged; TimerTick clears it if the window
        // reports that the video never started.
        aired = true;
        // The start time is written straight after the channel's video prefix, so playLine only
        // appends " - " and the end time.
        inicio() = (traits.videoPrefix + clock_.now().toString(QStringLiteral("hh:mm:ss"))).toStdString();
        local() = (QStringLiteral(" (") + row.folder + QStringLiteral(")")).toStdString();
        display.title = wall_.cart(indice).caption;
        if (showVideo)
            showVideo(path);
        if (wentOnAir)
            wentOnAir(*this, path);
        emit changed();
        return;
    }
    // 5. Audio.
    const AudioHandle h = channels_.AudioOpen(traits.n, path.toStdString(), device(), false);
    if (h == 0) {
        openFailed(channels_.last_bass_error);
        return;
    }
    // The stored length stands in for the measured one. A length that is not a number
    // must not leave an opened stream without an owner: report it and free the stream.
    const auto storedMs = parseDurationMs(row.durationMs);
    if (!storedMs) {
        setDeviceCurrent();
        engine_.free_stream(h);
        stream() = 0;
        wall_.cart(indice).panelColour = clBtnFace;
        dialogs_.message(QStringLiteral("Invalid length \"%1\" in cart %2: %3").arg(row.durationMs).arg(indice).arg(path));
        emit wall_.changed();
        return;
    }
    // The stored milliseconds are rounded to the nearest whole number, for example 1234.6 becomes
    // 1235.
    dur() = static_cast<std::int32_t>(std::llround(*storedMs));
    // Clearing itemStarted makes AudioPlay treat this as a first start, with a fade-in and the
    // item's gain; aired waits until AudioPlay succeeds.
    itemStarted = false;
    aired = false;
    display.remain = QStringLiteral("-") + DurtoStr(dur());
    display.elapsed = QStringLiteral("00:00");
    // The repeat button's state is copied here, so a repeat set earlier applies to the new item.
    loop = display.repeatPressed;
    display.title = wall_.cart(indice).caption;
    display.file = path;
    slot().cart = indice;
    slot().page = wall_.page;
    // This item is played at once, not waiting as a pre-loaded NEXT.
    nextplay = false;
    display.nextVisible = false;
    markOnAir();
    // AudioPlay returns "0" on success and an error text otherwise; on failure the message shows
    // that text followed by the title, and the player is cleared.
    const QString result = AudioPlay();
    if (result != QStringLiteral("0")) {
        dialogs_.message(traits.startError + result + display.title);
        Limpa_display();
    }
    emit changed();
}

// Starting at cart_ch(), time entries are passed over through next_cart, and cart_ch() follows
// each step. A configured pasta_time stops the pre-load at the first time entry. Otherwise, if
// every row read is a time entry, the loop gives up after reading kCartsPerPage + 1 rows.
Player::Preload Player::carrega_nextplay()
{
    QString path;
    int n = cart_ch();
    // Time entries are skipped (or stop the pre-load when the time is announced);
    // one round of the page bounds a page of nothing but time entries.
    for (int round = 0;; ++round) {
        const CartRow row = wall_.row(n);
        path = row.folder + row.file;
        if (!row.isTimeEntry())
            break;
        if (!cfg_.pasta_time.isEmpty() || round >= kCartsPerPage)
            return Preload::NotLoaded;
        n = wall_.next_cart(n);
        cart_ch() = n;
    }
    // Videos are never pre-loaded; an empty cart ends the pre-load.
    if (path.isEmpty() || inExtensionList(path, kVideoExtensions))
        return Preload::NotLoaded;
    if (!shared_.micOn)
        vol_inicial = display.volume;
    // Pre-scanning is asked for only when the isVbrMp3 callback is set and says yes for this path.
    const bool prescan = isVbrMp3 && isVbrMp3(path);
    const AudioHandle h = channels_.AudioOpen(traits.n, path.toStdString(), device(), prescan);
    // Failed differs from NotLoaded in that a message was shown and the cart's panel reset.
    if (h == 0) {
        dialogs_.message(traits.preloadError + QString::number(channels_.last_bass_error) +
                         QStringLiteral("]- opening file: ") + path);
        wall_.cart(n).panelColour = clBtnFace;
        emit wall_.changed();
        return Preload::Failed;
    }
    oldcolor() = wall_.cart(n).flatBorderColour;
    itemStarted = false;
    aired = false;
    display.remain = QStringLiteral("-") + DurtoStr(dur());
    display.elapsed = QStringLiteral("00:00");
    loop = display.repeatPressed;
    display.title = wall_.cart(n).caption;
    display.file = path;
    // The pre-loaded stream gets the current volume bar at once, so it starts at that level.
    channels_.AudioSetVol(h, display.volume, device());
    if (traits.pressesPauseOnPreload)
        display.pressed = PressedButton::Pause;
    // Every '-' in the channel's log prefix becomes 'P'; AudioPlay appends a start time only to a
    // prefix that ends in " - ".
    inicio() = QString::fromStdString(inicio()).replace(u'-', u'P').toStdString();
    slot().cart = n;
    slot().page = wall_.page;
    markWaiting();
    // nextplay marks the item as a pre-loaded NEXT waiting in the player; bt_playClick,
    // pause-resume and a seek while playing clear it.
    nextplay = true;
    display.nextVisible = true;
    emit changed();
    return Preload::Loaded;
}

QString Player::AudioPlay()
{
    setDeviceCurrent();
    const AudioHandle h = stream();
    // Only an item's first start fades in. A stopped item is a paused one (also at 0, also
    // after backward to 0) and comes back at its volume.
    const bool resuming = itemStarted;
    // Without FADE each start, resumes included, sets vol_max / 100, so a vol_max of 100 gives
    // 1.0. With FADE a first start begins at 0 and slides up to that level over timefadein ms,
    // with a negative setting taken as 0.
    const bool fade = cfg_.fade == QStringLiteral("1");
    if (!fade)
        engine_.set_volume(h, vol_max / 100.0f);
    else if (!resuming)
        engine_.set_volume(h, 0.0f);
    // A pre-loaded item may have been measured since it was opened.
    if (!resuming)
        channels_.applyItemGain(traits.n, h, display.file.toStdString());

    // On failure the stream is freed and the handle zeroed, so the caller must not use it again;
    // the returned text carries the engine's error code.
    if (!engine_.play(h)) {
        const int code = static_cast<int>(engine_.last_error());
        engine_.free_stream(h);
        stream() = 0;
        return traits.playFailure + QString::number(code) + QStringLiteral("]-");
    }
    // One notification per item: a resume replaces the one set at the previous start
    // (it has not fired), and a fade that is still running keeps ending the item.
    if (!resuming)
        statusfade = false;
    // The previous sync is removed first so that only one end notification is pending for the
    // stream.
    if (sync() != 0)
        engine_.remove_sync(h, sync());
    const SyncProc proc = traits.n == 1 ? &AudioChannels::fim_ch1 : &AudioChannels::fim_ch2;
    // SlideEnd fires when a volume slide finishes and End when the stream finishes; the channel's
    // fim_ch callback receives channels_ as its user data.
    sync() = engine_.set_sync(h, statusfade ? SyncKind::SlideEnd : SyncKind::End, proc, &channels_);
    if (sync() == 0) {
        const int code = static_cast<int>(engine_.last_error());
        engine_.free_stream(h);
        stream() = 0;
        return traits.syncFailure + QString::number(code) + QStringLiteral("]");
    }
    if (fade && !resuming)
        engine_.slide_volume(h, vol_max / 100.0f, static_cast<std::uint32_t>(std::max(0, cfg_.timefadein)));

    // The play time goes into the log prefix once; a repeated item is marked " L ".
    QString prefix = QString::fromStdString(inicio());
    // Only a prefix still ending in " - " gets the time, so a resume or a repeat leaves it alone.
    // For example "X - " becomes "X - 14:02:10", and with loop set it becomes "X - 14:02:10 L ",
    // which is marked only once.
    const bool firstStart = prefix.endsWith(QStringLiteral(" - "));
    if (firstStart)
        prefix += clock_.now().toString(QStringLiteral("hh:mm:ss"));
    if (loop && !prefix.endsWith(QStringLiteral(" L ")))
        prefix += QStringLiteral(" L ");
    inicio() = prefix.toStdString();

    fimplay() = false;
    itemStarted = true;
    aired = true;
    endWatch.restart();
    // The two flags are indexed 1 and 2, and 3 - n names the other channel, so only the channel
    // that just started runs the finish-time forecast.
    wall_.calculando_timefinished[traits.n] = true;
    wall_.calculando_timefinished[3 - traits.n] = false;
    timer_.start();
    // firstStart is false for resumes and repeats, so wentOnAir fires once per loaded item.
    if (firstStart && wentOnAir)
        wentOnAir(*this, display.file);
    return QStringLiteral("0");
}

// Play does nothing while the stream is already playing; the cart is marked on air only if
// AudioPlay returned "0".
void Player::bt_playClick()
{
    if (videoOnScreen() || (traits.needsCartForPlayPause && !holdsCart()))
        return;
    setDeviceCurrent();
    if (engine_.state(stream()) == StreamState::Playing)
        return;
    display.nextVisible = false;
    nextplay = false;
    if (AudioPlay() == QStringLiteral("0"))
        markOnAir();
    emit changed();
}

// This toggles between playing and paused. Pausing marks the cart yellow and stops this channel's
// forecast, and a paused stream resumes through AudioPlay. Any other state only emits changed.
void Player::bt_pauseClick()
{
    if (videoOnScreen() || (traits.needsCartForPlayPause && !holdsCart()))
        return;
    setDeviceCurrent();
    const StreamState st = engine_.state(stream());
    if (st == StreamState::Playing) {
        engine_.pause(stream());
        markWaiting();
        display.pressed = PressedButton::Pause;
        wall_.calculando_timefinished[traits.n] = false;
    } else if (st == StreamState::Paused) {
        // When the volume bar reads below 30, full volume is set before the resume.
        if (display.volume < 30)
            engine_.set_volume(stream(), vol_max / 100.0f);
        AudioPlay();
        nextplay = false;
        markOnAir();
    }
    emit changed();
}

// Stop rewinds to 0 and pauses but keeps the stream, so itemStarted stays true and Play later
// resumes it without a fade-in.
void Player::bt_stopClick()
{
    if (videoOnScreen())
        return;
    setDeviceCurrent();
    const StreamState st = engine_.state(stream());
    if (st != StreamState::Playing && st != StreamState::Paused)
        return;
    engine_.set_position_bytes(stream(), 0);
    engine_.pause(stream());
    if (statusfade) {
        // The item stays loaded: the fade that was running must neither end it later nor
        // go on lowering it once it plays again; it keeps the level the fade had reached.
        if (sync() != 0)
            engine_.remove_sync(stream(), sync());
        sync() = 0;
        statusfade = false;
        float level = 0.0f;
        if (engine_.volume(stream(), level))
            engine_.set_volume(stream(), level);
    }
    markWaiting();
    display.pressed = PressedButton::Stop;
    wall_.calculando_timefinished[traits.n] = false;
    display.remain = QStringLiteral("-") + DurtoStr(dur());
    display.elapsed = QStringLiteral("00:00");
    display.meterLeft = display.meterRight = 0;
    display.position = 0;
    emit changed();
}

// The timer is held during the seek so that TimerTick does not read the stream while its position
// changes; the Play button is shown pressed whatever the stream's state.
void Player::bt_backClick()
{
    if (videoOnScreen() || !holdsCart())
        return;
    timer_.stop();
    setDeviceCurrent();
    engine_.set_position_bytes(stream(), positionBack(engine_, stream()));
    display.pressed = PressedButton::Play;
    timer_.start();
    emit changed();
}

void Player::bt_stepClick()
{
    if (videoOnScreen() || !holdsCart())
        return;
    timer_.stop();
    setDeviceCurrent();
    engine_.set_position_bytes(stream(), positionForward(engine_, stream()));
    display.pressed = PressedButton::Play;
    timer_.start();
    emit changed();
}

// NEXT needs a held cart and then acts as a click on the title.
void Player::bt_nextClick()
{
    if (videoOnScreen() || !holdsCart())
        return;
    lblfileClick();
}

// This acts only on a playing stream: the cart's panel is reset if its page is shown, then the
// operator stop ends the item, with or without a fade.
void Player::lblfileClick()
{
    if (videoOnScreen())
        return;
    setDeviceCurrent();
    if (engine_.state(stream()) != StreamState::Playing)
        return;
    if (wall_.page == slot().page && slot().cart != 0) {
        wall_.cart(slot().cart).panelColour = clBtnFace;
        emit wall_.changed();
    }
    btnStopClick();
}

// Eject needs a cart and a title other than the blank " " that Limpa_display leaves. It frees the
// stream here and then runs finaliza, not OnEndPlayChan, so sequencing.afterEnd is not called.
void Player::bt_ejectClick()
{
    if (videoOnScreen() || !holdsCart() || display.title == QStringLiteral(" "))
        return;
    setDeviceCurrent();
    engine_.pause(stream());
    engine_.free_stream(stream());
    stream() = 0;
    finaliza();
}

void Player::bt_repeatClick(bool pressed)
{
    // The button state is kept even during a video, and AudioOpenPlay and carrega_nextplay copy it
    // into loop for the next item.
    display.repeatPressed = pressed;
    if (videoOnScreen())
        return;
    loop = pressed;
    emit changed();
}

void Player::btnStopClick()
{
    // stop_manual marks the end as the operator's; sequencing.afterEnd reads it, and OnEndPlayChan
    // clears it itself only when no afterEnd is set.
    stop_manual = true;
    // A FADE setting of exactly "0" ends the item at once, and any other value fades it out first.
    if (cfg_.fade == QStringLiteral("0"))
        OnEndPlayChan();
    else
        fade_stop();
}

// This ends the item without a fade, and only when a stream exists, no video is on screen and the
// stream is playing.
bool Player::stopNow()
{
    if (videoOnScreen() || stream() == 0)
        return false;
    setDeviceCurrent();
    if (engine_.state(stream()) != StreamState::Playing)
        return false;
    stop_manual = true;
    OnEndPlayChan();
    return true;
}

// The end sync is swapped for a SlideEnd one, so the item ends when the volume reaches 0 after
// timefadeout ms. statusfade makes fade_stop ignore further presses and makes AudioPlay keep the
// SlideEnd sync on a resume.
void Player::startFadeOut()
{
    const AudioHandle h = stream();
    if (sync() != 0)
        engine_.remove_sync(h, sync());
    const SyncProc proc = traits.n == 1 ? &AudioChannels::fim_ch1 : &AudioChannels::fim_ch2;
    sync() = engine_.set_sync(h, SyncKind::SlideEnd, proc, &channels_);
    statusfade = true;
    engine_.slide_volume(h, 0.0f, static_cast<std::uint32_t>(std::max(0, cfg_.timefadeout)));
}

void Player::fade_stop()
{
    if (videoOnScreen() || (traits.needsCartForPlayPause && !holdsCart()))
        return;
    setDeviceCurrent();
    if (engine_.state(stream()) != StreamState::Playing)
        return;
    // vol_inicial is taken before the check below, so a second press during a fade still records
    // the current bar.
    if (!shared_.micOn)
        vol_inicial = display.volume;
    if (statusfade)
        return;
    startFadeOut();
    if (sequencing.afterFadeStop)
        sequencing.afterFadeStop(*this);
}

// Builds the log line from the channel prefix, then " - " unless the prefix ends in " L ", the end
// time, the slot cart's bracketed duration (empty for an index outside 1..kCartsPerPage) and the
// title with doubled ampersands collapsed. The line is padded to 110 characters before the folder
// text, so a 60-character line gets 50 spaces; longer lines are not cut.
QString Player::playLine()
{
    QString line = QString::fromStdString(inicio());
    if (!line.endsWith(QStringLiteral(" L ")))
        line += QStringLiteral(" - ");
    const int n = slot().cart;
    const QString duration = (n >= 1 && n <= kCartsPerPage) ? wall_.cart(n).duration : QString();
    QString title = display.title;
    title.replace(QStringLiteral("&&"), QStringLiteral("&"));
    line += clock_.now().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" - [") + duration + QStringLiteral("] ") + title;
    if (line.size() < 110)
        line += QString(110 - line.size(), u' ');
    line += QString::fromStdString(local());
    return line;
}

bool Player::logsItsEnd() const
{
    return aired && cfg_.rec_log == QStringLiteral("1");
}

void Player::logEnd()
{
    // Nothing is written when no writeLogLine callback is set.
    if (logsItsEnd() && writeLogLine)
        writeLogLine(playLine());
}

// Ends the item for good. The timer and this channel's forecast stop, and the forecast passes to
// the other player if its item has not ended. The stream is stopped and freed and the player state
// reset. The log line is written before Limpa_display empties the title and slot it reads.
// sequencing.afterEnd runs last, while the player's page is still shown.
void Player::OnEndPlayChan()
{
    // 1.
    timer_.stop();
    wall_.calculando_timefinished[traits.n] = false;
    if (other && !other->fimplay())
        wall_.calculando_timefinished[other->traits.n] = true;
    // 2.
    setDeviceCurrent();
    engine_.stop(stream());
    engine_.free_stream(stream());
    stream() = 0;
    sync() = 0;
    statusfade = false;
    display.pressed = PressedButton::Eject;
    // 3. The player's page is shown while its cart is given back.
    const int shownPage = wall_.page;
    const int playerPage = slot().page;
    if (playerPage != 0 && shownPage != playerPage)
        wall_.muda_pagina(playerPage);
    // 4.
    display.position = 0;
    // 5.
    logEnd();
    // 6.
    Limpa_display();
    // 7.
    if (sequencing.afterEnd)
        sequencing.afterEnd(*this);
    else
        stop_manual = false;
    // 8.
    if (playerPage != 0 && shownPage != playerPage)
        wall_.muda_pagina(shownPage);
    emit changed();
}

// Ends an item whose stream the caller has already freed: no page switch, no afterEnd, and
// stop_manual cleared here.
void Player::finaliza()
{
    // The log line is made before the display is cleared, so it keeps the title.
    const QString line = logsItsEnd() ? playLine() : QString();
    Limpa_display();
    timer_.stop();
    wall_.calculando_timefinished[traits.n] = false;
    if (other && !other->fimplay())
        wall_.calculando_timefinished[other->traits.n] = true;
    if (!line.isEmpty() && writeLogLine)
        writeLogLine(line);
    slot().cart = 0;
    slot().page = 0;
    nextplay = false;
    statusfade = false;
    stop_manual = false;
    sync() = 0;
    display.pressed = PressedButton::Eject;
    emit changed();
}

// Fills the time texts and the position bar from elapsed ms. The remaining time is updated only
// when remainingText yields a value, and the warning flash and the wall's item time come from
// itemTime with endingSoonSeconds and statusfade.
void Player::showElapsed(qint64 elapsed)
{
    display.elapsed = DurtoStr(static_cast<std::int32_t>(elapsed));
    display.position = positionPercent(elapsed, dur());
    if (const auto left = remainingText(elapsed, dur()))
        display.remain = QStringLiteral("-") + *left;
    const ItemTime time = itemTime(elapsed, dur(), cfg_.endingSoonSeconds, statusfade);
    display.warning = time.flashOn;
    wall_.setItemTime(traits.n, time);
}

// The timer is stopped first so that a tick never runs inside another. It is restarted at the end
// only when the tick runs through; after an end or a closed video it is left to AudioPlay or the
// end path.
void Player::TimerTick()
{
    // 1.
    timer_.stop();
    const int remembered = engine_.current_device();
    auto restoreDevice = [&] {
        if (remembered != -1)
            engine_.set_device(remembered);
    };
    // video_state values for this channel: its own video on screen, its window closed, or its
    // video never started.
    const QString myVideo = QString::number(traits.n);
    const QString myVideoEnded = QString::number(traits.n + kVideoClosed);
    const QString myVideoNeverStarted = QString::number(traits.n + kVideoNeverStarted);

    // 2. The item ended: repeat it or end it.
    if (fimplay() && shared_.video_state == QStringLiteral("0")) {
        if (loop) {
            setDeviceCurrent();
            engine_.set_position_bytes(stream(), 0);
            itemStarted = false; // a repeat is a new start: it fades in like the first
            const QString result = AudioPlay();
            fimplay() = false;
            if (result != QStringLiteral("0"))
                dialogs_.message(traits.repeatError + result + display.title);
        } else {
            if (sync() != 0) {
                engine_.remove_sync(stream(), sync());
                sync() = 0;
            }
            statusfade = false;
            fimplay() = false;
            OnEndPlayChan();
        }
        restoreDevice();
        return;
    }
    // 3. The video window of this player was closed; a video that never started is not
    //    logged as played.
    if (shared_.video_state == myVideoEnded || shared_.video_state == myVideoNeverStarted) {
        if (shared_.video_state == myVideoNeverStarted)
            aired = false;
        shared_.video_state = QStringLiteral("0");
        OnEndPlayChan();
        return;
    }
    // 4.-5.
    if (shared_.video_state != myVideo) {
        setDeviceCurrent();
        const AudioHandle h = stream();
        if (engine_.state(h) != StreamState::Paused) {
            // 6.-8. The volume bar follows fades and the microphone.
            const StreamReadout r = readStream(engine_, channels_, h, device());
            display.volume = r.volume;
            display.meterLeft = r.meterLeft;
            display.meterRight = r.meterRight;
            const qint64 pos = r.positionBytes;
            const qint64 elapsed = r.elapsedMs;
            showElapsed(elapsed);
            // 9. The finish-time forecast, every 15th tick.
            if (wall_.autoOn && wall_.page == slot().page && wall_.calculando_timefinished[traits.n]) {
                if (++conta_50ms >= 15) {
                    conta_50ms = 0;
                    const double saved = wall_.tempo_total;
                    wall_.lbl_total = ms_to_clock(wall_.calcula_timefinished(slot().cart, static_cast<double>(elapsed)));
                    wall_.tempo_total = saved;
                }
            }
            // 10. Pre-load, hand-over and fades.
            if (sequencing.tickRules)
                sequencing.tickRules(*this, elapsed);
            // 11. An end whose notification did not come; never an output that hiccuped.
            if (endWatch.ended(engine_, h, pos, clock_.now().toMSecsSinceEpoch()))
                fimplay() = true;
            emit changed();
        }
    }
    // 12.
    restoreDevice();
    timer_.start();
}

// A click moves the stream to the matching byte position. A failed seek or a negative time ends
// the item.
void Player::pbPositionMouseDown(int x, int barWidth)
{
    if (videoOnScreen() || !holdsCart())
        return;
    timer_.stop();
    setDeviceCurrent();
    const AudioHandle h = stream();
    const qint64 newPos = clickedPosition(engine_, h, x, barWidth);
    const bool ok = engine_.set_position_bytes(h, newPos);
    const qint64 elapsed = engine_.bytes_to_ms(h, newPos);
    if (!ok || elapsed < 0) {
        OnEndPlayChan();
        return;
    }
    showElapsed(elapsed);
    // The forecast is recomputed here only when neither channel holds it, because otherwise
    // TimerTick keeps it current.
    if (wall_.autoOn && wall_.page == slot().page && !wall_.calculando_timefinished[1]
        && !wall_.calculando_timefinished[2]) {
        const double saved = wall_.tempo_total;
        wall_.lbl_total = ms_to_clock(wall_.calcula_timefinished(slot().cart, static_cast<double>(elapsed)));
        wall_.tempo_total = saved;
    }
    display.meterLeft = display.meterRight = 0;
    // The timer is restarted only for a playing stream; a paused stream keeps it stopped until it
    // plays again.
    if (engine_.state(h) == StreamState::Playing) {
        display.pressed = PressedButton::Play;
        display.nextVisible = false;
        nextplay = false;
        timer_.start();
    }
    emit changed();
}

void Player::pbPositionMouseEnter()
{
    display.hoverText.clear();
    display.hoverVisible = true;
    emit changed();
}

// Shows the time under the pointer as "[elapsed -remaining]". For example t = 60000 with dur() =
// 180000 shows the texts for 60000 and 120000 ms, and the remaining part is left out once t
// reaches dur().
void Player::pbPositionMouseMove(int x, int barWidth)
{
    if (videoOnScreen() || !holdsCart())
        return;
    const AudioHandle h = stream();
    const qint64 t = engine_.bytes_to_ms(h, clickedPosition(engine_, h, x, barWidth));
    if (t < 0)
        return;
    QString text = QStringLiteral("[") + DurtoStr(static_cast<std::int32_t>(t)) + QStringLiteral(" -");
    if (t < dur())
        text += DurtoStr(static_cast<std::int32_t>(dur() - t));
    display.hoverText = text + QStringLiteral("]");
    emit changed();
}

void Player::pbPositionMouseLeave()
{
    display.hoverVisible = false;
    emit changed();
}

// Moving the bar sets both the shown volume and the stream's volume on this channel's device.
void Player::trackVolumeChange(int position)
{
    display.volume = position;
    channels_.AudioSetVol(stream(), position, device());
}

} // namespace qv
