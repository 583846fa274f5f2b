#pragma once
// The two main players, the cart wall and the channel layer on a manual audio engine and
// a manual clock: time moves only in step(), 50 ms at a time, and every due player tick
// runs in order, as the timers would.
#include "audio/audio_channels.h"
#include "carts/cart_wall.h"
#include "carts/duration_number.h"
#include "core/clock.h"
#include "core/time_texts.h"
#include "players/cart_firing.h"
#include "players/player.h"
#include "players/sequencer.h"
#include "log/play_log.h"
#include "support/fake_dialogs.h"
#include "support/tone_files.h"

#include <QTemporaryDir>
#include "core/ticker.h"
#include <functional>
#include <memory>

namespace qv::test {

class SimStudio {
public:
    static EngineConfig manualEngine()
    {
        return EngineConfig{.manual = true, .manual_device_names = {}, .period_frames = 512, .decode_ahead_ms = 5000};
    }

    // Other sound cards (devices 2, ...) or the capture of the mix come in through `config`.
    explicit SimStudio(EngineConfig config = manualEngine())
        : engine(std::move(config)),
          channels(engine, [this] { return clock.now().toString("hh:mm:ss").toStdString(); })
    {
        cfg.scripts = dir.path() + "/";
        engine.init(-1, 44100);
        channels.InicializaDevices();
        wall = std::make_unique<CartWall>(cfg, clock, dialogs, dir.path() + "/quelvora.ini");
        wall->channelHasStream = [this](int ch) { return (ch == 1 ? channels.stream_ch1 : channels.stream_ch2) != 0; };
        p1 = std::make_unique<Player>(PlayerTraits::channel1(), engine, channels, *wall, cfg, shared, dialogs, clock, timer1);
        p2 = std::make_unique<Player>(PlayerTraits::channel2(), engine, channels, *wall, cfg, shared, dialogs, clock, timer2);
        p1->other = p2.get();
        p2->other = p1.get();
        QDir().mkpath(logsFolder());
        playLog = std::make_unique<PlayLog>(clock, dialogs, [this] { return logsFolder(); });
        for (Player *p : {p1.get(), p2.get()})
            p->writeLogLine = [this](const QString &line) {
                log << line;
                playLog->grava_log(line);
            };
        seq = std::make_unique<Sequencer>(*wall, *p1, *p2, engine, cfg, shared, dialogs);
        wall->stillPlayingText = [](int cart) { return QStringLiteral("O cartucho nº  %1 ainda está tocando. Aguarde-o parar.").arg(cart); };
        firing = std::make_unique<CartFiring>(*wall, *p1, *p2, engine, cfg, shared, dialogs, guard);
    }

    // Puts a tone of `seconds` into cart n of the shown page; `storedMs` is the length the cart records.
    void putTone(int n, double seconds, double storedMs = -1, double left = 0.5, double right = 0.25, int rate = 44100)
    {
        const QString name = QStringLiteral("tone_%1_%2_%3_%4.wav").arg(seconds).arg(left).arg(right).arg(rate);
        makeTone(dir.path(), name, seconds, left, right, rate);
        const double ms = storedMs >= 0 ? storedMs : seconds * 1000.0;
        writeCartRow(wall->shownTable(), n,
                     CartRow::media(n, dir.path() + "/", name, DurtoStr(static_cast<int>(ms)), ms, {}, {},
                                    kDesignedCartColour));
        wall->muda_pagina(wall->page);
    }

    // Advances audio, clock and timers by `ms` in 50 ms steps.
    void step(int ms)
    {
        for (int t = 0; t < ms; t += 50) {
            engine.advance(50);
            clock.advanceMs(50);
            if (guard.isActive())
                firing->Timer_duploclickTimer();
            tickPlayers();
        }
    }

    // The clock and the timers go on for `ms` while no output asks for audio: a sound
    // server or a card that stalls, or a machine too busy to run the mixing thread.
    void stallOutputs(int ms)
    {
        for (int t = 0; t < ms; t += 50) {
            clock.advanceMs(50);
            tickPlayers();
        }
    }

    // The players' due ticks, then the window's other timers.
    void tickPlayers()
    {
        for (Player *p : {p1.get(), p2.get()}) {
            ManualTicker &timer = p == p1.get() ? timer1 : timer2;
            if (timer.isActive())
                p->TimerTick();
        }
        if (onStep)
            onStep();
    }

    QString logsFolder() const { return dir.path() + "/logs"; }

    // The lines of a day's log file.
    QStringList logFile(const QDate &day) const
    {
        QFile f(logsFolder() + "/" + day.toString("MMddyyyy") + ".txt");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    bool playing(Player &p) { return p.stream() != 0 && engine.state(p.stream()) == StreamState::Playing; }

    // The stream's volume attribute (0..1), -1 without a stream.
    float volumeOf(Player &p)
    {
        float v = -1;
        engine.volume(p.stream(), v);
        return v;
    }

    double positionMs(Player &p)
    {
        const AudioHandle h = p.stream();
        return static_cast<double>(engine.bytes_to_ms(h, engine.position_bytes(h)));
    }

    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0))};
    FakeDialogs dialogs;
    AppSettings cfg;
    PlayerShared shared;
    Engine engine;
    AudioChannels channels;
    std::unique_ptr<CartWall> wall;
    ManualTicker timer1, timer2;
    std::unique_ptr<Player> p1, p2;
    ManualTicker guard;
    std::unique_ptr<CartFiring> firing;
    std::unique_ptr<PlayLog> playLog;
    std::unique_ptr<Sequencer> seq;
    QStringList log;
    // Runs after the players' ticks of every 50 ms step: other timers of the window.
    std::function<void()> onStep;
};

} // namespace qv::test
