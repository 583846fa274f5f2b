#pragma once
// The daily play log: one text file a day ("mmddyyyy.txt") in the logs folder, one line
// per item that went on air. Each line is opened, written and closed on its own, so nothing
// is held back if the program dies. A line goes into the file whole or not at all (a full
// disk never leaves half a line) and always starts a line of its own; a line that cannot
// be written is reported and lost, and playback goes on.
#include "core/clock.h"
#include "core/operator_dialogs.h"

#include <QString>
#include <functional>

namespace qv {

class PlayLog {
public:
    // `logsFolder` is read at every write: the setting may change while the program runs.
    PlayLog(IClock &clock, IOperatorDialogs &dialogs, std::function<QString()> logsFolder);

    static const QString &columnHeader();

    // The day's file for a moment.
    QString pathFor(const QDateTime &when) const;
    static QString fileName(const QDate &day);
    // A day's file in a logs folder; the viewer and the report read the files this names.
    static QString dayFilePath(const QString &logsFolder, const QDate &day);

    // Appends s and CR LF to the day's file, whole or not at all. False (after telling the
    // operator) when it could not. Then hands the line to `alsoTo`, when set.
    bool grava_log(const QString &s);

    // Called with every line after the day file's write, and the moment it was written:
    // the station's database copy. Must return at once (it runs on the UI thread).
    std::function<void(const QString &line, const QDateTime &when)> alsoTo;

    // The lines of a run and of the switch.
    void writeStartLines();
    void writeEndLine();
    void writeSwitchLine(bool enabled);

    // "date time" as the start and end lines show it.
    QString dateAndTime() const;

private:
    IClock &clock_;
    IOperatorDialogs &dialogs_;
    std::function<QString()> logsFolder_;
};

} // namespace qv
