/*
 * Builds the panel of one main player (title with NEXT tag, elapsed and remaining times, two level
 * meters, a position bar with a hover label, a volume slider and eight transport buttons) and
 * keeps it in step with the Player it wraps. Operator input goes one way: each widget's signal
 * calls the matching Player handler, and the buttons call refresh straight after. Player state
 * comes back only through refresh, which runs on every Player::changed and copies player_.display
 * into the widgets. refreshing_ is true for the whole of refresh, so the valueChanged and toggled
 * signals that its own setters fire are not sent back to the Player as operator input.
 */
#include "player_view.h"

#include "controls/click_label.h"
#include "controls/level_bar.h"
#include "controls/volume_bar.h"
#include "players/position_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Joins a base name and the player number, e.g. "bt_play" and 2 give "bt_play2", so the two
// panels' widgets differ only by that number.
QString named(const char *base, int n)
{
    return QString::fromLatin1(base) + QString::number(n);
}

} // namespace

// The icon is a QStyle::StandardPixmap passed as an int and cast back. Every button starts
// checkable so that refresh can light the one matching display.pressed; the constructor turns this
// off again for step and next. The button's parent is this view, so Qt deletes it with the view.
QToolButton *PlayerView::button(const char *base, const QString &hint, int icon, const QString &spoken)
{
    auto *b = new QToolButton(this);
    b->setObjectName(named(base, player_.traits.n));
    b->setToolTip(hint);
    // The icons carry no text: a screen reader needs the action and which player it is.
    b->setAccessibleName(QStringLiteral("%1, channel %2").arg(spoken).arg(player_.traits.n));
    b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setIconSize(QSize(18, 18));
    b->setMinimumSize(30, 26);
    // The button of the player's state must read from across the studio: lit, not just sunken.
    b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #4a5262; border-radius: 3px; background: #2a2f3a; }"
                                    "QToolButton:checked { background: #ffd54a; border: 2px solid #ffffff; }"));
    return b;
}

// The view keeps a reference to player, and every connected lambda uses it, so the Player must
// outlive the view.
PlayerView::PlayerView(Player &player, QWidget *parent) : QWidget(parent), player_(player)
{
    const int n = player.traits.n;
    setObjectName(QStringLiteral("Panel_player%1").arg(n));

    auto *title = new ElidedClickLabel(QString(), this);
    // The label only reports the click; what a click does is up to Player::lblfileClick.
    title->onClick = [this] { player_.lblfileClick(); };
    // Only player 1 gets the plain name; any other number gets the "2" names, and the same holds
    // for the other names chosen with n == 1 below.
    title->setObjectName(n == 1 ? QStringLiteral("lblfile") : QStringLiteral("lblfile2"));
    QFont tf = title->font();
    tf.setPointSize(14);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #ffd54a; background: #101318; padding: 2px 6px;"));
    title->setMinimumHeight(30);
    title->setAccessibleDescription(QStringLiteral("Title on channel %1; a click ends it").arg(n));
    // Kept as the ElidedClickLabel type because refresh compares against its full, unelided text.
    title_ = title;

    QFont timeFont = font();
    timeFont.setPointSize(18);
    timeFont.setBold(true);
    elapsed_ = new QLabel(QStringLiteral("00:00"), this);
    elapsed_->setObjectName(n == 1 ? QStringLiteral("lblPosition_elapsed") : QStringLiteral("lblposition2_elapsed"));
    elapsed_->setFont(timeFont);
    elapsed_->setStyleSheet(QStringLiteral("color: #7fe07f;"));
    remain_ = new QLabel(QStringLiteral("-00:00"), this);
    remain_->setObjectName(n == 1 ? QStringLiteral("lblPosition_remain") : QStringLiteral("lblPosition2_remain"));
    remain_->setFont(timeFont);
    remain_->setStyleSheet(QStringLiteral("color: #ff8a65;"));
    remain_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Hidden until refresh shows it from display.nextVisible.
    next_ = new QLabel(QStringLiteral("NEXT"), this);
    next_->setObjectName(named("lbl_next", n));
    next_->setStyleSheet(QStringLiteral("color: black; background: #ffd54a; font-weight: bold; padding: 0 4px;"));
    next_->setVisible(false);

    bar_ = new PositionBar(this);
    bar_->setObjectName(n == 1 ? QStringLiteral("pbPosition") : QStringLiteral("pbPosition2"));
    bar_->setToolTip(QStringLiteral("click para avançar ou retroceder a reprodução do áudio."));
    bar_->setFixedHeight(22); // room for the waveform
    bar_->setAccessibleName(QStringLiteral("Position, channel %1").arg(n));
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background: white; border: 1px solid #555; }"
                                       "QProgressBar::chunk { background: #2f7de1; }"
                                       "QProgressBar[endingSoon=\"true\"]::chunk { background: #ffb000; }"));
    // A child of the bar, so it is drawn over the bar. Its text and visibility come only from
    // display.hoverText and display.hoverVisible in refresh.
    hover_ = new QLabel(bar_);
    hover_->setObjectName(named("lb_position", n));
    hover_->setStyleSheet(QStringLiteral("color: white; background: black; padding: 0 3px;"));
    hover_->setVisible(false);
    // The bar passes the pixel x and its own width, and the Player turns these into a position;
    // the view does no seek arithmetic itself.
    connect(bar_, &PositionBar::pressedAt, this, [this](int x, int w) { player_.pbPositionMouseDown(x, w); });
    connect(bar_, &PositionBar::hoveredAt, this, [this](int x, int w) { player_.pbPositionMouseMove(x, w); });
    connect(bar_, &PositionBar::entered, this, [this] { player_.pbPositionMouseEnter(); });
    connect(bar_, &PositionBar::left, this, [this] { player_.pbPositionMouseLeave(); });

    // Left over right between the two times: at least 51 wide, so a level reads at a glance.
    meterLeft_ = new LevelBar(Qt::Horizontal, this);
    meterLeft_->setObjectName(QStringLiteral("VrIndicator%1%2").arg(n).arg(1));
    meterRight_ = new LevelBar(Qt::Horizontal, this);
    meterRight_->setObjectName(QStringLiteral("VrIndicator%1%2").arg(n).arg(2));
    for (LevelBar *m : {meterLeft_, meterRight_}) {
        m->setMinimumWidth(51);
        m->setFixedHeight(9);
        m->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    meterLeft_->setAccessibleName(QStringLiteral("Level left, channel %1").arg(n));
    meterRight_->setAccessibleName(QStringLiteral("Level right, channel %1").arg(n));

    // Made without a parent and never added to this panel's layout, so it is not deleted with the
    // view unless another layout takes it; volumeBar hands it out for that.
    volume_ = new VolumeBar;
    volume_->setObjectName(n == 1 ? QStringLiteral("trackVolume") : QStringLiteral("trackVolume2"));
    volume_->setRange(0, 100);
    volume_->setAccessibleName(QStringLiteral("Volume, channel %1").arg(n));
    // refresh sets this value from display.volume; without the refreshing_ check that setValue
    // would reach trackVolumeChange as if the operator had moved the slider.
    connect(volume_, &QSlider::valueChanged, this, [this](int v) {
        if (!refreshing_)
            player_.trackVolumeChange(v);
    });

    // Passes the bar's release straight on as this view's own volumeReleased signal.
    connect(volume_, &VolumeBar::released, this, &PlayerView::volumeReleased);

    play_ = button("bt_play", QStringLiteral("play"), QStyle::SP_MediaPlay, QStringLiteral("Play"));
    pause_ = button("bt_pause", QStringLiteral("pause"), QStyle::SP_MediaPause, QStringLiteral("Pause"));
    // Only player 2's stop button gets a tooltip; on player 1 the hint is empty.
    stop_ = button("bt_stop", n == 2 ? QStringLiteral("stop") : QString(), QStyle::SP_MediaStop, QStringLiteral("Stop"));
    back_ = button("bt_back", QStringLiteral("backward"), QStyle::SP_MediaSeekBackward, QStringLiteral("Back 5 seconds"));
    step_ = button("bt_step", QStringLiteral("forward"), QStyle::SP_MediaSeekForward, QStringLiteral("Forward 5 seconds"));
    next_bt_ = button("bt_next", QStringLiteral("next"), QStyle::SP_MediaSkipForward, QStringLiteral("Next"));
    eject_ = button("bt_eject", QStringLiteral("eject"), QStyle::SP_ArrowUp, QStringLiteral("Eject"));
    repeat_ = button("bt_repeat", QStringLiteral("repeat"), QStyle::SP_BrowserReload, QStringLiteral("Repeat"));
    // Step and next are one-shot actions, and refresh never sets them checked, so they must not
    // stay sunken after a click.
    step_->setCheckable(false);
    next_bt_->setCheckable(false);
    // Qt toggles a checkable button before clicked is sent; the refresh right after puts every
    // button back to what display.pressed says, so a click that the Player refuses leaves no lit
    // button.
    connect(play_, &QToolButton::clicked, this, [this] { player_.bt_playClick(); refresh(); });
    connect(pause_, &QToolButton::clicked, this, [this] { player_.bt_pauseClick(); refresh(); });
    connect(stop_, &QToolButton::clicked, this, [this] { player_.bt_stopClick(); refresh(); });
    connect(back_, &QToolButton::clicked, this, [this] { player_.bt_backClick(); refresh(); });
    connect(step_, &QToolButton::clicked, this, [this] { player_.bt_stepClick(); refresh(); });
    connect(next_bt_, &QToolButton::clicked, this, [this] { player_.bt_nextClick(); refresh(); });
    connect(eject_, &QToolButton::clicked, this, [this] { player_.bt_ejectClick(); refresh(); });
    // Repeat follows toggled rather than clicked so the Player gets the new state. refresh's
    // setChecked also emits toggled, which the refreshing_ check drops.
    connect(repeat_, &QToolButton::toggled, this, [this](bool on) {
        if (!refreshing_)
            player_.bt_repeatClick(on);
    });

    // Rows: 0 holds the title and NEXT (spanning three columns), 1 the times and meters, 2 the
    // position bar, 3 the buttons. Column 0 takes all the spare width.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(title_, 1);
    titleRow->addWidget(next_);
    grid->addLayout(titleRow, 0, 0, 1, 3);
    auto *times = new QHBoxLayout;
    times->addWidget(elapsed_);
    auto *meters = new QVBoxLayout;
    meters->setSpacing(2);
    // The stretches above and below centre the two thin meters vertically beside the larger time
    // labels.
    meters->addStretch(1);
    meters->addWidget(meterLeft_);
    meters->addWidget(meterRight_);
    meters->addStretch(1);
    times->addSpacing(6);
    times->addLayout(meters, 1);
    times->addSpacing(6);
    times->addWidget(remain_);
    grid->addLayout(times, 1, 0);
    grid->addWidget(bar_, 2, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QToolButton *b : {play_, pause_, stop_, back_, step_, next_bt_, eject_, repeat_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 3, 0);
    grid->setColumnStretch(0, 1);

    // The first refresh fills the panel from the Player's current display before any change
    // arrives.
    connect(&player_, &Player::changed, this, &PlayerView::refresh);
    refresh();
}

// Returns early at an unchanged size, so the layout can call this on every resize without touching
// the label each time.
void PlayerView::setTitleFontSize(int points)
{
    QFont f = title_->font();
    if (f.pointSize() == points)
        return;
    f.setPointSize(points);
    title_->setFont(f);
}

int PlayerView::titleFontSize() const
{
    return title_->font().pointSize();
}

// Writes every widget from player_.display in one pass. The method has no early return, so
// refreshing_ is always cleared at the end.
void PlayerView::refresh()
{
    refreshing_ = true;
    const PlayerDisplay &d = player_.display;
    // Doubled ampersands in the stored title are shown single, e.g. "Rock && Roll" shows as "Rock
    // & Roll".
    const QString title = QString(d.title).replace(QStringLiteral("&&"), QStringLiteral("&"));
    // The title text and accessible name change only when the text changes; a title that is empty
    // or only spaces is announced as "empty".
    if (title != title_->fullText()) {
        title_->setFullText(title);
        title_->setAccessibleName(QStringLiteral("Player %1: %2").arg(player_.traits.n).arg(title.trimmed().isEmpty() ? QStringLiteral("empty") : title));
    }
    elapsed_->setText(d.elapsed);
    remain_->setText(d.remain);
    // The bar's range is 0 to 100, so a display position of 130 shows as 100 and -5 as 0.
    bar_->setValue(std::clamp(d.position, 0, 100));
    // The flash of an item's last seconds; a style is only set again when it changes.
    if (bar_->property("endingSoon").toBool() != d.warning) {
        bar_->setProperty("endingSoon", d.warning);
        // The style sheet's [endingSoon="true"] selector is matched when the widget is polished,
        // so after the property changes the bar has to be unpolished and polished again to take
        // the new colour.
        bar_->style()->unpolish(bar_);
        bar_->style()->polish(bar_);
        remain_->setStyleSheet(d.warning ? QStringLiteral("color: black; background: #ffb000;")
                                         : QStringLiteral("color: #ff8a65;"));
    }
    // waveFile_ records which file the bar's waveform belongs to; on a new file the old shape is
    // dropped at once so it is never drawn under the new item.
    if (d.file != waveFile_) {
        waveFile_ = d.file;
        bar_->setWaveform(nullptr);
    }
    // While the bar has no waveform, each refresh asks again; a null answer leaves the bar plain
    // until a later refresh gets a non-null envelope.
    if (waveformOf && !waveFile_.isEmpty() && !bar_->hasWaveform())
        bar_->setWaveform(waveformOf(waveFile_));
    meterLeft_->setPosition(d.meterLeft);
    meterRight_->setPosition(d.meterRight);
    // Set only on a real difference, so an unchanged volume emits no valueChanged.
    if (volume_->value() != d.volume)
        volume_->setValue(d.volume);
    next_->setVisible(d.nextVisible);
    // The hover label shows only when the flag is set and there is text; adjustSize fits its size
    // to the new text.
    hover_->setVisible(d.hoverVisible && !d.hoverText.isEmpty());
    hover_->setText(d.hoverText);
    hover_->adjustSize();
    // Each button is checked only when display.pressed names it, so at most one of these five is
    // lit.
    play_->setChecked(d.pressed == PressedButton::Play);
    pause_->setChecked(d.pressed == PressedButton::Pause);
    stop_->setChecked(d.pressed == PressedButton::Stop);
    back_->setChecked(d.pressed == PressedButton::Back);
    eject_->setChecked(d.pressed == PressedButton::Eject);
    repeat_->setChecked(d.repeatPressed);
    refreshing_ = false;
}

} // namespace qv
