/*
 * A window that shows one day's play-log file as read-only monospace text, reading the file on a
 * worker thread so a large file does not hold up the window. showEvent sets the date picker to
 * today and loads with failures reported; Refresh and a changed date load again without a dialog.
 * Each load takes a number from loadNumber_, and a result whose number is no longer current is
 * dropped, so only the latest choice of day reaches the text. Empty lines asked for while reading_
 * is true are counted and appended once the text arrives, and failure messages come from NamedText
 * children made in the constructor.
 */
#include "log_viewer.h"

#include "core/file_read.h"
#include "controls/owned_window.h"
#include "core/text_decode.h"
#include "i18n/named_text.h"
#include "log/play_log.h"

#include <QDateEdit>
#include <QEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

namespace {

// A day's log is a few hundred kilobytes; a file far beyond that is not read whole.
constexpr qint64 kMaxShownBytes = Tfm_log::kShownBytes;

// What a worker hands back to the window's thread; loadNumber ties it to the load that started it,
// and status and error matter only when ok is false.
struct DayText {
    bool ok = false;
    QString text; // what the viewer shows
    FileReadResult::Status status = FileReadResult::Ok;
    QString error; // the system's reason when it cannot be read
    quint64 loadNumber = 0;
};

// A play-log line is a couple of hundred characters; laying out a longer one (a damaged
// file with no line breaks is one line of a mebibyte) holds the window.
constexpr qsizetype kMaxShownLineChars = 2000;

// Keeps every line break and cuts any line longer than kMaxShownLineChars, noting how much was
// dropped: a 2500-character line becomes its first 2000 characters and a note of 500 more.
QString withLongLinesCut(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    // The test uses <= so the piece after the last break, even an empty one, is handled once; for
    // "ab\n" the empty last piece adds nothing and the result stays "ab\n".
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const qsizetype length = end - start;
        if (length > kMaxShownLineChars) {
            out += QStringView(text).mid(start, kMaxShownLineChars);
            out += QStringLiteral(" \u2026 [%1 more characters of this line are not shown]").arg(length - kMaxShownLineChars);
        } else
            out += QStringView(text).mid(start, length);
        // A break is written only where the source had one, so the output has as many lines as the
        // input.
        if (end < text.size())
            out += u'\n';
        start = end + 1;
    }
    return out;
}

// One decimal place: 1048576 bytes gives "1.0" and 3670016 gives "3.5".
QString mebibytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// Runs on a worker thread: touches nothing but the file.
DayText readDayText(const QString &path)
{
    DayText day;
    qint64 fileBytes = 0;
    // fileBytes is compared with what came back to tell whether only the file's tail was read.
    const FileReadResult file = readRegularFileTail(path, kMaxShownBytes, &fileBytes);
    if (file.status != FileReadResult::Ok) {
        // The reason is worded on the window's thread, in the language shown.
        day.status = file.status;
        day.error = file.error;
        return day;
    }
    QByteArray bytes = file.bytes;
    const bool cut = fileBytes > bytes.size();
    // The cut lands inside a line: the partial first line is dropped.
    if (cut)
        bytes.remove(0, bytes.indexOf('\n') + 1);
    QString text = decodeText(bytes);
    // CR LF is replaced first; replacing lone CR first would turn each CR LF into two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // The last line's break ends that line; it does not start another.
    if (text.endsWith(u'\n'))
        text.chop(1);
    text = withLongLinesCut(text);
    // The notice is added after the long-line cut and the trailing-break chop, so it is never cut
    // itself; a 3.5 MiB file reads "3.5 MiB; only its last 1.0 MiB".
    if (cut)
        text.prepend(QStringLiteral("[This file is %1 MiB; only its last %2 MiB, the latest lines, are shown.]\n")
                         .arg(mebibytes(fileBytes), mebibytes(kMaxShownBytes)));
    day.ok = true;
    day.text = text;
    return day;
}

} // namespace

// No Qt parent, so this is a top-level window of its own; mainWindow is kept only to centre on and
// stay above.
Tfm_log::Tfm_log(std::function<QString()> logsFolder, IClock &clock, IOperatorDialogs &dialogs, QWidget *mainWindow)
    : QWidget(nullptr, kOwnedWindowFlags | Qt::WindowMinMaxButtonsHint),
      logsFolder_(std::move(logsFolder)),
      clock_(clock),
      dialogs_(dialogs),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("fm_log"));
    setWindowTitle(QStringLiteral("Quelvora - log"));
    setMinimumSize(818, 477);
    resize(818, 477);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    Memo1->setFont(mono);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: #b4f0b4; }"));

    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DateTimePicker1->setToolTip(QStringLiteral("Day of the log"));
    DateTimePicker1->setAccessibleName(DateTimePicker1->toolTip());
    bt_refresh = new QPushButton(QStringLiteral("Refresh"), this);
    bt_refresh->setObjectName(QStringLiteral("bt_refresh"));
    bt_spinreport = new QPushButton(QStringLiteral("Spin report"), this);
    bt_spinreport->setObjectName(QStringLiteral("bt_spinreport"));
    bt_ok = new QPushButton(QStringLiteral("OK"), this);
    bt_ok->setObjectName(QStringLiteral("bt_ok"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(DateTimePicker1);
    bottom->addWidget(bt_refresh);
    bottom->addStretch(1);
    bottom->addWidget(bt_spinreport);
    bottom->addWidget(bt_ok);
    auto *column = new QVBoxLayout(this);
    column->addWidget(Memo1, 1);
    column->addLayout(bottom);

    // The messages the window gives, under names a language file reaches.
    const std::pair<const char *, QString> texts[] = {
        {"tx_cannot_open", QStringLiteral("Cannot open file \"%1\". %2")},
        {"tx_missing", QStringLiteral("No such file or directory")},
        {"tx_not_regular", QStringLiteral("not a regular file")},
        {"tx_too_large", QStringLiteral("too large for a day's log")},
    };
    // text() later looks these up by name among the window's direct children.
    for (const auto &[name, text] : texts)
        new NamedText(name, text, this);

    connect(bt_refresh, &QPushButton::clicked, this, &Tfm_log::bt_refreshClick);
    connect(bt_spinreport, &QPushButton::clicked, this, &Tfm_log::bt_spinreportClick);
    connect(bt_ok, &QPushButton::clicked, this, &QWidget::close);
    // showEvent and Refresh set the date themselves and then load, so settingDate_ stops the
    // dateChanged they cause from starting a second load.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] {
        if (!settingDate_)
            DateTimePicker1CloseUp();
    });
}

void Tfm_log::loadDay(const QDate &day, bool sayWhy)
{
    const QString path = PlayLog::dayFilePath(logsFolder_(), day);
    // The worker stamps its result with this number, which the finished handler compares with the
    // current one.
    const quint64 number = ++loadNumber_;
    reading_ = true;
    emptyLinesAfterLoad_ = 0;
    Memo1->setPlainText(QStringLiteral("Reading %1 ...").arg(path));
    auto *watcher = new QFutureWatcher<DayText>(this);
    // The watcher belongs to this window, so the handler runs on the window's thread and may touch
    // the widgets.
    connect(watcher, &QFutureWatcher<DayText>::finished, this, [this, watcher, sayWhy, path] {
        watcher->deleteLater();
        const DayText day = watcher->result();
        // A later choice of day has overtaken this one.
        if (day.loadNumber != loadNumber_)
            return;
        reading_ = false;
        Memo1->setPlainText(day.ok ? day.text : QString());
        // Lines asked for during the read would have been wiped by setPlainText, so they are added
        // now and the count returns to zero.
        for (; emptyLinesAfterLoad_ > 0; --emptyLinesAfterLoad_)
            Memo1->appendPlainText(QString());
        // The three known statuses get the window's own worded reasons; any other failure keeps
        // the system's reason from the worker.
        if (!day.ok && sayWhy) {
            QString reason = day.error;
            if (day.status == FileReadResult::Missing)
                reason = text("tx_missing");
            else if (day.status == FileReadResult::NotRegular)
                reason = text("tx_not_regular");
            else if (day.status == FileReadResult::TooLarge)
                reason = text("tx_too_large");
            dialogs_.error(text("tx_cannot_open").arg(path, reason));
        }
        // Emitted only for the current load, whether it failed or not.
        emit dayShown();
    });
    // The worker captures path and number by value and touches no member of the window.
    watcher->setFuture(QtConcurrent::run([path, number] {
        DayText day = readDayText(path);
        day.loadNumber = number;
        return day;
    }));
}

// Gives an empty string when no child has that name.
QString Tfm_log::text(const char *name) const
{
    const auto *t = findChild<NamedText *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    return t ? t->text() : QString();
}

// While a read is pending the line is only counted, since the arriving text would replace it.
void Tfm_log::addEmptyLine()
{
    if (reading_)
        ++emptyLinesAfterLoad_;
    else
        Memo1->appendPlainText(QString());
}

// Only a show the program asks for centres the window, resets the day to today and loads with the
// reason told; a spontaneous show changes nothing but keepAboveOwner.
void Tfm_log::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    keepAboveOwner(*this, mainWindow_);
    if (event->spontaneous())
        return; // restored from the task bar: the text stays as it was
    if (mainWindow_)
        move(mainWindow_->frameGeometry().center() - rect().center());
    settingDate_ = true;
    DateTimePicker1->setDate(clock_.now().date());
    settingDate_ = false;
    // The only load that reports a failure to the operator.
    loadDay(DateTimePicker1->date(), true);
}

void Tfm_log::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Each time the window becomes the active one it gets an empty line, deferred while a read is
    // pending.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        addEmptyLine();
}

void Tfm_log::bt_refreshClick()
{
    settingDate_ = true;
    DateTimePicker1->setDate(clock_.now().date());
    settingDate_ = false;
    // loadDay has just set reading_, so the empty line below is counted and appended after the new
    // text.
    loadDay(DateTimePicker1->date(), false);
    addEmptyLine();
}

void Tfm_log::DateTimePicker1CloseUp()
{
    loadDay(DateTimePicker1->date(), false);
    addEmptyLine();
}

void Tfm_log::bt_spinreportClick()
{
    // Does nothing while onSpinReport is unset.
    if (onSpinReport)
        onSpinReport();
}

} // namespace qv
