#include "log_line_facts.h"

namespace qv {

namespace {

// Where the writers pad a line before its folder suffix.
constexpr qsizetype kSuffixColumn = 110;

bool isTime(QStringView s)
{
    if (s.size() != 8 || s[2] != u':' || s[5] != u':')
        return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!s[i].isDigit())
            return false;
    return true;
}

QStringView rtrimmed(QStringView s)
{
    while (!s.isEmpty() && s.back().unicode() <= 0x20)
        s.chop(1);
    return s;
}

// The " (folder)" suffix: the writers pad to column 110 and append it there, so a suffix
// found there is taken as it stands; a line whose text ran past column 110 has the suffix
// right after it, and its last " (" is taken (a folder holding " (" is then cut short).
// Sets `body` to the text before the suffix.
QString splitFolder(QStringView line, QStringView &body)
{
    body = line;
    if (!line.endsWith(u')'))
        return {};
    qsizetype at = -1;
    if (line.size() >= kSuffixColumn + 3 && line.sliced(kSuffixColumn, 2) == u" (")
        at = kSuffixColumn;
    else
        at = line.lastIndexOf(u" (");
    if (at < 0)
        return {};
    body = line.first(at);
    return line.sliced(at + 2, line.size() - at - 3).toString();
}

// "- PLAY - END - [dur] title" or its pre-loaded and repeated forms, after the channel tag:
// the times are the time-shaped words before the bracket, the last of them the end.
void readTimesAndTitle(QStringView afterTag, LogLineFacts &f, bool withDuration)
{
    QStringView head = afterTag, tail;
    if (withDuration) {
        const qsizetype b = afterTag.indexOf(u" - [");
        if (b < 0)
            return;
        head = afterTag.first(b);
        const QStringView rest = afterTag.sliced(b + 4);
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return;
        f.duration = rest.first(close).toString();
        tail = rest.sliced(close + 1);
        if (tail.startsWith(u' '))
            tail = tail.sliced(1);
    }
    QString times[2];
    int n = 0;
    qsizetype i = 0;
    while (i + 8 <= head.size()) {
        if (isTime(head.sliced(i, 8))) {
            if (n == 2) { // the jingle's caption starts after its second time
                times[0] = times[1];
                n = 1;
            }
            times[n++] = head.sliced(i, 8).toString();
            if (!withDuration && n == 2) {
                tail = head.sliced(i + 8);
                if (tail.startsWith(u" - "))
                    tail = tail.sliced(3);
                break;
            }
            i += 8;
        } else {
            ++i;
        }
    }
    if (n == 2) {
        f.playTime = times[0];
        f.endTime = times[1];
    } else if (n == 1) {
        f.endTime = times[0];
    }
    f.title = rtrimmed(tail).toString();
}

} // namespace

QString logLineKindName(LogLineKind kind)
{
    switch (kind) {
    case LogLineKind::Player: return QStringLiteral("player");
    case LogLineKind::Jingle: return QStringLiteral("jingle");
    case LogLineKind::Video: return QStringLiteral("video");
    case LogLineKind::Start: return QStringLiteral("start");
    case LogLineKind::End: return QStringLiteral("end");
    case LogLineKind::Header: return QStringLiteral("header");
    case LogLineKind::Switch: return QStringLiteral("switch");
    case LogLineKind::Other: break;
    }
    return QStringLiteral("other");
}

LogLineFacts describeLogLine(QStringView line)
{
    LogLineFacts f;
    QStringView trimmedStart = line;
    while (trimmedStart.startsWith(u'\r') || trimmedStart.startsWith(u'\n'))
        trimmedStart = trimmedStart.sliced(1);
    if (trimmedStart.startsWith(u"=== START: ")) {
        f.kind = LogLineKind::Start;
        return f;
    }
    if (trimmedStart.startsWith(u"=== END: ")) {
        f.kind = LogLineKind::End;
        return f;
    }
    if (line.startsWith(u"OPEN ") && line.contains(u"[CH]")) {
        f.kind = LogLineKind::Header;
        return f;
    }
    if (line.size() >= 8 && isTime(line.first(8)) &&
        (line.sliced(8) == u" - log enabled!" || line.sliced(8) == u" - log disabled!")) {
        f.kind = LogLineKind::Switch;
        f.openTime = line.first(8).toString();
        return f;
    }
    // "CH1v - start - end - [dur] title   (folder)"
    if (line.size() > 7 && line.startsWith(u"CH") && line.sliced(3, 4) == u"v - " &&
        (line[2] == u'1' || line[2] == u'2')) {
        f.kind = LogLineKind::Video;
        f.channel = line[2].digitValue();
        QStringView body;
        f.folder = splitFolder(line, body);
        readTimesAndTitle(body.sliced(7), f, true);
        // A video line has no open time of its own: its first time is the start.
        f.openTime = f.playTime;
        return f;
    }
    // "hh:mm:ss [CHn] ..."
    if (line.size() >= 15 && isTime(line.first(8)) && line.sliced(8, 4) == u" [CH" && line.sliced(13, 2) == u"] ") {
        const int ch = line[12].digitValue();
        if (ch < 1 || ch > 3)
            return f;
        f.kind = ch == 3 ? LogLineKind::Jingle : LogLineKind::Player;
        f.channel = ch;
        f.openTime = line.first(8).toString();
        QStringView body;
        f.folder = splitFolder(line, body);
        readTimesAndTitle(body.sliced(15), f, ch != 3);
        return f;
    }
    return f;
}

} // namespace qv
