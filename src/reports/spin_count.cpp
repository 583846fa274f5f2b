#include "spin_count.h"

#include <QCollator>
#include <algorithm>

namespace qv {

namespace {

// Blanks and control characters, as a log reader trims a title.
QStringView trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

// s.mid(pos, n) that tolerates any pos and n, as a plain substring copy does.
QStringView part(QStringView s, qsizetype pos, qsizetype n)
{
    if (pos < 0 || pos >= s.size() || n <= 0)
        return {};
    return s.sliced(pos, std::min(n, s.size() - pos));
}

// The button's "[mm:ss] " (or "[hh:mm:ss] ") in front of a jingle caption: the text between
// the brackets, or nothing when the caption does not start with a duration.
std::optional<QStringView> captionDuration(QStringView caption)
{
    if (!caption.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = caption.indexOf(u']');
    if (close < 0 || close + 1 >= caption.size() || caption[close + 1] != u' ')
        return std::nullopt;
    const QStringView inside = caption.sliced(1, close - 1);
    for (QChar c : inside) {
        if (!c.isDigit() && c != u':')
            return std::nullopt;
    }
    return inside;
}

// A jingle line's rest: "- PLAY - END - [mm:ss] caption   (folder". It counts under the
// caption after its duration, cut at the first "(" like a song title, and with the "&&"
// the button needs to show an "&" read as that "&".
std::optional<SpinEntry> jingleEntry(QStringView rest)
{
    const qsizetype afterPlay = rest.indexOf(u" - ");
    if (afterPlay < 0)
        return std::nullopt;
    const qsizetype afterEnd = rest.indexOf(u" - ", afterPlay + 3);
    if (afterEnd < 0)
        return std::nullopt;
    QStringView caption = rest.sliced(afterEnd + 3);
    QString duration;
    if (const std::optional<QStringView> d = captionDuration(caption)) {
        duration = d->first(std::min<qsizetype>(5, d->size())).toString();
        caption = caption.sliced(d->size() + 3);
    }
    const qsizetype o = caption.indexOf(u'(');
    if (o >= 0)
        caption = caption.first(o);
    QString title = trimmed(caption).toString();
    title.replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (title.isEmpty())
        return std::nullopt;
    return SpinEntry{title, duration};
}

} // namespace

std::optional<SpinEntry> parseSpinLine(QStringView line)
{
    const qsizetype p = line.indexOf(u'[');
    if (p < 0)
        return std::nullopt;
    const QStringView tag = part(line, p + 1, 3);
    if (tag != u"CH1" && tag != u"CH2" && tag != u"CH3")
        return std::nullopt;
    // From the dash after the tag's "] " up to, not including, the line's last character
    // (the ")" closing the folder).
    const QStringView rest = part(line, p + 6, line.size() - p - 7);
    const qsizetype b1 = rest.indexOf(u'['), b2 = rest.indexOf(u']'), o = rest.indexOf(u'(');

    if (tag == u"CH3") // a jingle line has no duration field of its own
        return jingleEntry(rest);
    if (b1 < 0) // a play line cut short names no title
        return std::nullopt;
    if (b2 == b1 + 1) // "[]": no duration
        return std::nullopt;
    const QStringView duration = part(rest, b1 + 1, 5);
    if (duration == u"0")
        return std::nullopt;
    const QStringView title = trimmed(part(rest, b2 + 2, o - b2 - 2));
    if (title.isEmpty())
        return std::nullopt;
    return SpinEntry{title.toString(), duration.toString()};
}

void SpinCounter::add(const SpinEntry &e)
{
    add(e, ++added_);
}

void SpinCounter::add(const SpinEntry &e, qint64 order)
{
    Tally &t = tally_[e.title];
    if (t.plays == 0 || order >= t.latest) {
        t.duration = e.duration;
        t.latest = order;
    }
    ++t.plays;
}

void SpinCounter::addLogText(QStringView text)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text[i] != u'\n' && text[i] != u'\r')
            continue;
        if (i > start) {
            if (std::optional<SpinEntry> e = parseSpinLine(text.sliced(start, i - start)))
                add(*e);
        }
        start = i + 1;
    }
}

QVector<SpinRow> SpinCounter::rows() const
{
    QVector<SpinRow> rows;
    rows.reserve(tally_.size());
    for (auto it = tally_.cbegin(); it != tally_.cend(); ++it)
        rows.push_back(SpinRow{0, it.key(), it->duration, it->plays});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // Titles the locale ranks equal but that differ in some character still get a fixed
    // order, so the report reads the same every time.
    std::sort(rows.begin(), rows.end(), [&collator](const SpinRow &a, const SpinRow &b) {
        const int c = collator.compare(a.title, b.title);
        return c != 0 ? c < 0 : a.title < b.title;
    });
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].seq = static_cast<int>(i + 1);
    return rows;
}

} // namespace qv
