#pragma once
// Playing jingles on channel 3: a click fires a button at once, a second click on the
// playing one stops it, another button cuts it and starts itself. A 200 ms tick follows
// the jingle's volume and progress and notices its end; the play log gets a line when a
// jingle ends or is stopped by its own button, never when another cut it off.
#include "audio/audio_channels.h"
#include "carts/cart_wall.h"
#include "core/clock.h"
#include "players/end_watch.h"
#include "core/operator_dialogs.h"
#include "core/settings.h"
#include "core/ticker.h"
#include "jingles/jingle_set.h"
#include "carts/item_countdown.h"

#include <QObject>
#include <functional>

namespace qv {

// Border of the jingle buttons while a tool mode (eject, colour, cue) is on.
inline constexpr qint32 kJingleToolBorder = 3309306;

class JinglePlayer : public QObject {
    Q_OBJECT
public:
    JinglePlayer(JingleSet &set, Engine &engine, AudioChannels &channels, const CartWall &wall, const AppSettings &cfg,
                 IOperatorDialogs &dialogs, IClock &clock, ITicker &timer, QObject *parent = nullptr);

    std::function<void(const QString &line)> writeLogLine; // the play log
    std::function<void(const QString &path)> cueFile;      // hand a file to the cue player
    std::function<void(int n)> wentOnAir;                  // jingle n started

    int playing = 0;       // the jingle on channel 3; 0 if none
    QString file3;         // its full path
    EndWatch endWatch3;
    const int vol_max3 = 100;
    int pb_jingle = 0;     // progress 0..100
    int trackVolume3 = 100;
    ItemTime time3;        // the playing jingle's time left and ending-soon state
    bool fading3 = false;  // fading out to its end

    bool down(int n) const { return n == playing && playing != 0; }
    // Border colour of button n: the tool colour while a mode is on, except on the one playing.
    qint32 borderColour(int n) const;

    void AGB1Click(int n, bool ctrlHeld = false);
    void Timer_jingleTimer();
    void trackVolume3Change(int position);
    void OnEndPlayChan_3();
    // Fades the playing jingle out over the fade-out time; it ends, and is logged, as if it
    // had played to its end.
    void fadeOut();
    // Stops the playing jingle at once; it counts as played, as a second click on it does.
    void stopNow();

signals:
    void changed();

private:
    void play_canal3();
    QString AudioPlay3();
    void stopStream();
    void writeJingleLine();
    void selectDevice() { engine_.set_device(cfg_.canal3); }

    JingleSet &set_;
    Engine &engine_;
    AudioChannels &channels_;
    const CartWall &wall_;
    const AppSettings &cfg_;
    IOperatorDialogs &dialogs_;
    IClock &clock_;
    ITicker &timer_;
};

} // namespace qv
