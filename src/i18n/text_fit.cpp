#include "i18n/text_fit.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace qv {

namespace {

const char *const kOwnTextWidth = "qvOwnTextWidth";
const char *const kFullText = "qvFullText";     // the whole text from the file
const char *const kShownText = "qvShownText";   // what we showed of it
const char *const kTipByFit = "qvTipByFit";     // the whole text leads the tooltip
const char *const kNamedByFit = "qvNamedByFit"; // the accessible name is ours

// Room for any sensible caption in the shipped languages and far short of a verbose one:
// twice the control's own text, or this many characters. While the window is still wider
// than the work area, the tighter rooms allow the control's own text width at most.
struct Room {
    int ownTimes;
    int chars;
};
constexpr Room kRoom{2, 32};
constexpr Room kTighterRooms[] = {{1, 16}, {1, 8}};

int widestLine(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

QString shownText(const FittedText &t)
{
    return t.widget->property(t.property).toString();
}

// Shows the whole text, elided to the room.
void elide(const FittedText &t, Room room)
{
    QWidget *w = t.widget;
    const QString full = w->property(kFullText).toString();
    const QFontMetrics fm = w->fontMetrics();
    const int allowed = std::max(w->property(kOwnTextWidth).toInt() * room.ownTimes, fm.averageCharWidth() * room.chars);
    QString shown = full;
    if (widestLine(fm, full) > allowed) {
        QStringList lines = full.split(u'\n');
        for (QString &line : lines)
            line = fm.elidedText(line, Qt::ElideRight, allowed);
        shown = lines.join(u'\n');
    }
    w->setProperty(t.property, shown);
    w->setProperty(kShownText, shown);
    if (shown == full || w->property(kTipByFit).toBool())
        return;
    w->setToolTip(w->toolTip().isEmpty() || w->toolTip() == full ? full : full + QStringLiteral("\n\n") + w->toolTip());
    w->setProperty(kTipByFit, true);
    if (w->accessibleName().isEmpty()) {
        w->setAccessibleName(QString(full).replace(u'\n', u' '));
        w->setProperty(kNamedByFit, true);
    }
}

bool tooWide(QWidget *form)
{
    const QScreen *screen = form->isWindow() ? form->screen() : nullptr;
    if (!screen)
        return false;
    // A changed text asks its layouts to be done again through posted events; do them now.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return form->minimumSizeHint().width() > screen->availableGeometry().width();
}

void tighten(QWidget *form, const QList<FittedText> &texts)
{
    for (Room room : kTighterRooms) {
        if (!tooWide(form))
            return;
        for (const FittedText &t : texts)
            elide(t, room);
    }
}

// The controls of `form` that show a text from a file, as we last left them.
QList<FittedText> textsFromFile(QWidget *form, bool unchangedOnly)
{
    QList<FittedText> texts;
    QList<QWidget *> all = form->findChildren<QWidget *>();
    all.prepend(form);
    for (QWidget *w : all) {
        const FittedText t{w, widensThrough(w)};
        if (!t.property || !w->property(kFullText).isValid())
            continue;
        if (!unchangedOnly || shownText(t) == w->property(kShownText).toString())
            texts.append(t);
    }
    return texts;
}

} // namespace

const char *widensThrough(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->wordWrap() ? nullptr : "text";
    if (qobject_cast<const QAbstractButton *>(w))
        return "text";
    if (qobject_cast<const QGroupBox *>(w))
        return "title";
    return nullptr;
}

void rememberOwnTextWidth(QWidget *w, const char *property)
{
    if (!w->property(kOwnTextWidth).isValid())
        w->setProperty(kOwnTextWidth, widestLine(w->fontMetrics(), w->property(property).toString()));
}

QList<FittedText> unfitTexts(QWidget *form)
{
    QList<FittedText> texts;
    for (const FittedText &t : textsFromFile(form, false)) {
        QWidget *w = t.widget;
        const QString full = w->property(kFullText).toString();
        // A text the program set since is its own and stays.
        if (shownText(t) == w->property(kShownText).toString()) {
            w->setProperty(t.property, full);
            texts.append(t);
        }
        if (w->property(kTipByFit).toBool() && w->toolTip().startsWith(full))
            w->setToolTip(w->toolTip().mid(full.size()).trimmed());
        if (w->property(kNamedByFit).toBool())
            w->setAccessibleName(QString());
        for (const char *p : {kFullText, kShownText, kTipByFit, kNamedByFit})
            w->setProperty(p, QVariant());
    }
    return texts;
}

void fitTexts(QWidget *form, const QList<FittedText> &texts)
{
    for (const FittedText &t : texts) {
        t.widget->setProperty(kFullText, shownText(t));
        elide(t, kRoom);
    }
    tighten(form, texts);
}

void fitTextsToWorkArea(QWidget *window)
{
    tighten(window, textsFromFile(window, true));
}

} // namespace qv
