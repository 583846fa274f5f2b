#pragma once
// Counting plays per title from play-log lines. A line counts when its first bracket holds
// a channel tag (CH1, CH2, CH3); the title is the text after the duration's brackets up to
// the first "(", so "Song (live)" counts as "Song". Start, end, switch, header and video
// lines fall out on their own.
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVector>
#include <optional>

namespace qv {

struct SpinEntry {
    QString title;
    QString duration; // as the line shows it, five characters ("mm:ss", or "hh:mm" from one hour up)
};

// The entry one log line gives, or nothing when the line does not count.
// A jingle line (CH3) has no duration field: its button's caption gives title and duration.
std::optional<SpinEntry> parseSpinLine(QStringView line);

struct SpinRow {
    int seq = 0;
    QString title;
    QString duration; // of the title's latest play
    int plays = 0;
};

// Tallies entries as they come, then gives one row per title, sorted by the locale's
// case-sensitive order; titles count together only when equal character for character.
class SpinCounter {
public:
    // Entries in the order they were played: the last one added gives the duration.
    void add(const SpinEntry &e);
    // An entry whose place in time is `order` (larger is later), for lines that come in
    // any order: the duration is that of the entry with the largest order.
    void add(const SpinEntry &e, qint64 order);
    // Every line of a day file's text (CR LF, LF or CR line ends).
    void addLogText(QStringView text);
    QVector<SpinRow> rows() const;
    bool isEmpty() const { return tally_.isEmpty(); }

private:
    struct Tally {
        QString duration;
        int plays = 0;
        qint64 latest = 0;
    };
    QHash<QString, Tally> tally_;
    qint64 added_ = 0;
};

} // namespace qv
