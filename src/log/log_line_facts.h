#pragma once
// What one play-log line says, read back from its text: which kind of line it is, its
// channel, its times, duration, title and folder. The database keeps these beside the line
// itself so a station can query them; the line text stays the authority (the report counts
// from it, exactly as from the day files).
#include <QString>
#include <QStringView>

namespace qv {

enum class LogLineKind { Other, Player, Jingle, Video, Start, End, Header, Switch };

// "player", "jingle", "video", "start", "end", "header", "switch", "other".
QString logLineKindName(LogLineKind kind);

struct LogLineFacts {
    LogLineKind kind = LogLineKind::Other;
    int channel = 0;                       // 1, 2 (players and videos), 3 (jingles); 0 otherwise
    QString openTime, playTime, endTime;   // "hh:mm:ss"; empty where the line has none
    QString duration, title, folder;       // empty where the line has none
};

LogLineFacts describeLogLine(QStringView line);

} // namespace qv
