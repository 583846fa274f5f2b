#pragma once
// The jingle pad beside the two players in simulated time: a SimStudio, the jingle player on
// its own timer, and loading by desktop drops.
#include "carts/cart_loading.h"
#include "jingles/jingle_loading.h"
#include "jingles/jingle_player.h"
#include "support/sim_studio.h"

#include <gtest/gtest.h>

namespace qv::test {

class Pad : public ::testing::Test {
protected:
    Pad()
    {
        s.cfg.rec_log = "1";
        player.writeLogLine = [this](const QString &line) {
            lines << line;
            s.playLog->grava_log(line);
        };
        player.cueFile = [this](const QString &path) { cued << path; };
        set.playingIndex = [this] { return player.playing; };
    }

    QString settingsFile() const { return s.dir.path() + "/quelvora.ini"; }
    QString folder() const { return s.dir.path() + "/"; }

    // A tone file in the test folder, loaded into button n as a desktop drop would load it.
    QString load(int n, const QString &name, double seconds, double level = 0.5)
    {
        makeTone(s.dir.path(), name, seconds, level, level);
        loader.dropFiles(n, {folder() + name});
        EXPECT_EQ(set.row(n).file, name);
        return folder() + name;
    }

    // Audio, clock and the two timers in 50 ms steps; the jingle timer every fourth.
    void step(int ms)
    {
        for (int t = 0; t < ms; t += 50) {
            s.step(50);
            if (++ticks_ % 4 == 0 && jingleTimer.isActive())
                player.Timer_jingleTimer();
        }
    }

    bool onAir() { return s.channels.stream_ch3 != 0 && s.engine.state(s.channels.stream_ch3) == StreamState::Playing; }
    float volume()
    {
        float v = -1;
        s.engine.volume(s.channels.stream_ch3, v);
        return v;
    }

    SimStudio s;
    ManualTicker jingleTimer;
    JingleSet set{s.cfg, s.dialogs, settingsFile()};
    JinglePlayer player{set, s.engine, s.channels, *s.wall, s.cfg, s.dialogs, s.clock, jingleTimer};
    TagServices tags;
    CartLoader carts{*s.wall, s.channels, s.engine, tags, s.cfg, s.dialogs};
    JingleLoader loader{set, player, carts, *s.wall, s.cfg, s.dialogs};
    QStringList lines, cued;
    int ticks_ = 0;
};

} // namespace qv::test
