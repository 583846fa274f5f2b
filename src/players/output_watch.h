#pragma once
// What the operator is told about the sound cards while the show runs: a card that
// vanished (USB pulled, sound server gone), where its carts went, and its return. The
// engine notices and keeps the streams; this turns its events into texts and the list of
// cards that are missing now, for the red marker of the main window. Nothing of it goes
// into the play log, which records plays only.
#include "audio/engine.h"

#include <QString>
#include <QStringList>
#include <map>

namespace qv {

class OutputWatch {
public:
    explicit OutputWatch(Engine &engine) : engine_(engine) {}

    // Takes the engine's events; returns the texts to show, oldest first.
    QStringList poll();

    // Names of the cards that are missing now, in device order.
    QStringList lostOutputs() const;

    // Said once at start when the system default plays into nothing.
    QString startWarning();

private:
    Engine &engine_;
    std::map<int, QString> lost_; // device number -> name
};

} // namespace qv
