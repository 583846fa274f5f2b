/*
 * Builds the row of sequencing switches and keeps it in step with the Sequencer. Each check box
 * hands a user's toggle to a Sequencer member function, and every changed signal runs refresh,
 * which sets all the widgets back from the sequencer, the shared microphone flag and the settings.
 * refreshing_ is raised while refresh does this, so the toggles it causes are not passed back to
 * the handlers. The stop-all button's tooltip carries the configured key as a suffix, and an event
 * filter on that button puts the suffix back whenever the tooltip is replaced.
 */
#include "switches_view.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QToolButton>

namespace qv {

SwitchesView::SwitchesView(Sequencer &seq, const AppSettings &cfg, const PlayerShared &shared, QWidget *parent)
    : QWidget(parent), seq_(seq), cfg_(cfg), shared_(shared)
{
    setObjectName(QStringLiteral("Panel_switches"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // Makes one bold check box and adds it to the row, so the order of the box calls below is the
    // left-to-right order of the switches; the handler is a Sequencer member function pointer
    // called with the new checked state.
    auto box = [&](const char *name, const QString &caption, void (Sequencer::*handler)(bool), const QString &description) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // The tip tells what the switch does; a screen reader gives it as the description.
        b->setToolTip(description);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        connect(b, &QCheckBox::toggled, this, [this, handler](bool on) {
            // setChecked in refresh emits toggled when the state changes; the guard keeps such a
            // toggle, which only mirrors the sequencer, from being handed back to the handler as
            // if the user had clicked.
            if (!refreshing_)
                (seq_.*handler)(on);
        });
        h->addWidget(b);
        return b;
    };
    mix_ = box("CHK_MIX", QStringLiteral("MIX1+2"), &Sequencer::CHK_MIXClick,
               QStringLiteral("The next item starts before the current one ends, so the two overlap"));
    fade_ = box("chk_fade", QStringLiteral("FADE"), &Sequencer::chk_fadeClick,
                QStringLiteral("Items fade in at the start and out at the end and at a stop"));
    auto_ = box("chk_auto", QStringLiteral("AUTO"), &Sequencer::CHK_AUTOClick,
                QStringLiteral("At the end of an item the next cart of the page plays on the other player"));
    // The infinity sign is a label, not a switch: refresh shows it unless the stopblank setting is
    // exactly "1".
    infinity_ = new QLabel(QStringLiteral("∞"), this);
    infinity_->setObjectName(QStringLiteral("img_infinito"));
    infinity_->setToolTip(QStringLiteral("the sequence runs round the page"));
    infinity_->setAccessibleName(infinity_->toolTip());
    infinity_->setStyleSheet(QStringLiteral("color: #ffd54a; font-size: 18px; font-weight: bold;"));
    h->addWidget(infinity_);
    stopAndPlay_ = box("ck_stop_and_play", QStringLiteral("Play2=Stop1"), &Sequencer::ck_stop_and_playClick,
                       QStringLiteral("Firing a cart while one player plays stops that player"));
    mic_ = new QToolButton(this);
    mic_->setObjectName(QStringLiteral("bt_mic"));
    mic_->setText(QStringLiteral("MIC"));
    mic_->setToolTip(QStringLiteral("Microphone: lower both players"));
    mic_->setCheckable(true);
    mic_->setAccessibleName(mic_->toolTip());
    mic_->setMinimumSize(48, 30);
    // Tied to clicked, which setChecked in refresh does not emit, so this button needs no
    // refreshing_ guard; its checked state and red look come from shared_.micOn in refresh.
    connect(mic_, &QToolButton::clicked, this, [this] { seq_.bt_micClick(); });
    h->addWidget(mic_);
    stopAll_ = new QToolButton(this);
    stopAll_->setObjectName(QStringLiteral("bt_stop_all"));
    stopAll_->setText(QStringLiteral("STOP ALL"));
    stopAll_->setAccessibleName(QStringLiteral("Stop all"));
    stopAll_->setMinimumSize(48, 30);
    stopAll_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    stopAll_->setToolTip(QStringLiteral("Fade out everything on air: both players and the jingle; AUTO goes off. "
                                        "Press again during the fade to stop at once."));
    // The filter sees every ToolTipChange on this button, so a hint set from elsewhere still gets
    // the key suffix back.
    stopAll_->installEventFilter(this);
    connect(stopAll_, &QToolButton::clicked, this, &SwitchesView::stopAllClicked);
    h->addWidget(stopAll_);
    connect(&seq_, &Sequencer::changed, this, &SwitchesView::refresh);
    // Sets the widgets once from the current state; after this only a changed signal updates them.
    refresh();
}

void SwitchesView::refresh()
{
    refreshing_ = true;
    mix_->setChecked(seq_.mixOn());
    fade_->setChecked(seq_.fadeOn());
    auto_->setChecked(seq_.autoOn());
    stopAndPlay_->setChecked(seq_.stopAndPlayOn());
    // Play2=Stop1 can be greyed out while its check mark still follows the sequencer.
    stopAndPlay_->setEnabled(seq_.switches.stopAndPlayEnabled);
    mic_->setChecked(shared_.micOn);
    mic_->setStyleSheet(shared_.micOn ? QStringLiteral("background: #d32f2f; color: white; font-weight: bold;")
                                      : QStringLiteral("font-weight: bold;"));
    infinity_->setVisible(cfg_.stopblank != QStringLiteral("1"));
    showStopAllKey();
    refreshing_ = false;
}

void SwitchesView::showStopAllKey()
{
    // The hint ends with the key as it is set now, whatever language gave the hint.
    const QString key = QKeySequence::fromString(cfg_.stopAllKey, QKeySequence::PortableText).toString(QKeySequence::NativeText);
    const QString suffix = key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key);
    QString hint = stopAll_->toolTip();
    // The old suffix is cut only while the hint still ends with it; if the key changes from Esc to
    // F12, " (Esc)" goes and " (F12)" takes its place.
    if (!keySuffix_.isEmpty() && hint.endsWith(keySuffix_))
        hint.chop(keySuffix_.size());
    keySuffix_ = suffix;
    hint += suffix;
    // Setting the tooltip raises ToolTipChange, but the new hint already ends with keySuffix_, so
    // eventFilter does not call back in; the comparison also skips the event when nothing changed.
    if (stopAll_->toolTip() != hint)
        stopAll_->setToolTip(hint);
    if (stopAll_->accessibleDescription() != hint)
        stopAll_->setAccessibleDescription(hint);
}

bool SwitchesView::eventFilter(QObject *watched, QEvent *event)
{
    // endsWith of an empty suffix is true, so with no key configured the filter never acts.
    if (watched == stopAll_ && event->type() == QEvent::ToolTipChange && !stopAll_->toolTip().endsWith(keySuffix_))
        showStopAllKey();
    return QWidget::eventFilter(watched, event);
}

} // namespace qv
