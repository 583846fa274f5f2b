/*
 * Turns a NowPlayingItem and a template into one display line. Each field is flattened to a single
 * line, the template is scanned once from left to right to replace known brace tags, and
 * separators left hanging at either end are removed until nothing changes.
 */
#include "nowplaying/now_playing_text.h"

#include <QRegularExpression>

namespace qv {

namespace {

QString oneLine(QString s)
{
    for (QChar &c : s)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return s.simplified();
}

QString minutesAndSeconds(qint64 ms)
{
    // A negative duration means unknown and gives an empty {duration}.
    if (ms < 0)
        return {};
    // Rounds to the nearest second: 59500 ms gives 60 s, shown as 1:00, and 5000 ms gives 0:05.
    const qint64 s = (ms + 500) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString renderNowPlaying(const QString &templ, const NowPlayingItem &item)
{
    const QString caption = oneLine(QString(item.caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
    // A title that is blank after trimming falls back to the caption.
    const QString title = item.title.trimmed().isEmpty() ? caption : oneLine(item.title);
    const QString channel = item.channel == 3 ? QStringLiteral("jingle") : QString::number(item.channel);
    const struct {
        const char *name;
        QString value;
    } fields[] = {{"{artist}", oneLine(item.artist)}, {"{title}", title},
                  {"{caption}", caption},             {"{duration}", minutesAndSeconds(item.durationMs)},
                  {"{channel}", channel},             {"{next}", oneLine(item.next)}};
    // One pass over the template, so a tag that itself reads "{title}" is not filled again.
    QString out;
    const QString t = templ.isEmpty() ? kDefaultNowPlayingTemplate : templ;
    for (qsizetype i = 0; i < t.size();) {
        bool filled = false;
        if (t[i] == u'{') {
            for (const auto &f : fields) {
                const QLatin1StringView name(f.name);
                // Names are tried in array order. A '{' that starts no known name is copied as it
                // stands by the branch below.
                if (QStringView(t).sliced(i).startsWith(name)) {
                    out += f.value;
                    i += name.size();
                    filled = true;
                    break;
                }
            }
        }
        if (!filled)
            out += t[i++];
    }
    // A separator with nothing on one side of it ("- Title", "Artist -") goes.
    static const QRegularExpression hanging(QStringLiteral(R"(^\s*[-–—|/:·]+\s+|\s+[-–—|/:·]+\s*$)"));
    // Flattening again collapses the double spaces that empty fields leave.
    out = oneLine(out);
    // Loops because a single pass can expose another separator: "- | Title" becomes "| Title",
    // then "Title".
    for (QString before; before != out;) {
        before = out;
        out = out.remove(hanging).trimmed();
    }
    return out;
}

} // namespace qv
