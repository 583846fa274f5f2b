/*
 * Builds the cue window's widgets around a CuePlayer that holds the playback state, and copies
 * that state into the widgets. A 50 ms timer, handed to the player through a QtTicker, drives
 * Timer_cueTimer. Each change the player signals, and each button click after the player has
 * handled it, runs refresh, which renders the player's display. refreshing_ stops the slider and
 * the repeat toggle from sending refresh's own updates back to the player as operator actions.
 * Showing the window opens the player with FormShow, closing it calls FormClose, and FormDestroy
 * is kept separate for program end.
 */
#include "cue_window.h"

#include "i18n/named_text.h"

#include "controls/level_bar.h"
#include "controls/owned_window.h"
#include "players/position_bar.h"

#include <QCloseEvent>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace qv {

QToolButton *Tfm_cue::button(const char *name, const QString &hint, const QString &accessible, int icon)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    // Named by its tip (a language file renames it with the tip); the designed tips are short.
    b->setAccessibleName(accessible);
    // The int is cast back to a QStyle standard pixmap, so callers pass a QStyle::SP_ value.
    b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    b->setIconSize(QSize(18, 18));
    b->setMinimumSize(34, 28);
    // Every transport button starts checkable so refresh can show which one the player reports as
    // pressed; the constructor makes Step plain afterwards.
    b->setCheckable(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// The window is built without a parent, using kOwnedWindowFlags; the main window is kept only
// through a QPointer, for centring and stacking, so it may go away first.
Tfm_cue::Tfm_cue(Engine &engine, AudioChannels &channels, const AppSettings &cfg, IOperatorDialogs &dialogs,
                 QWidget *mainWindow)
    : QWidget(nullptr, kOwnedWindowFlags), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("fm_cue"));
    // The operator's keys stay with the window they were in when a cart is cued.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Quelvora - cue"));
    setMinimumSize(379, 172);
    resize(420, 180);

    Timer_cue = new QTimer(this);
    Timer_cue->setObjectName(QStringLiteral("Timer_cue"));
    Timer_cue->setInterval(50);
    ticker_ = std::make_unique<QtTicker>(*Timer_cue);
    // The player is created before any widget because the volume slider reads its display for its
    // starting value.
    player_ = std::make_unique<CuePlayer>(engine, channels, cfg, dialogs, *ticker_);
    connect(Timer_cue, &QTimer::timeout, this, [this] { player_->Timer_cueTimer(); });
    connect(player_.get(), &CuePlayer::changed, this, &Tfm_cue::refresh);

    lblfile3_ = new QLabel(this);
    lblfile3_->setObjectName(QStringLiteral("lblfile3"));
    lblfile3_->setWordWrap(true);
    lblfile3_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblfile3_->setTextFormat(Qt::PlainText);
    QFont titleFont = lblfile3_->font();
    titleFont.setBold(true);
    lblfile3_->setFont(titleFont);

    lblPosition3_ = new QLabel(QStringLiteral("00:00"), this);
    lblPosition3_->setObjectName(QStringLiteral("lblPosition3"));
    QFont timeFont = lblPosition3_->font();
    timeFont.setPointSize(16);
    timeFont.setBold(true);
    lblPosition3_->setFont(timeFont);
    lblPosition3_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // What a screen reader says of the file and the time, under names a language file reaches.
    cueFileText_ = new NamedText("tx_cue_file", QStringLiteral("Cue file %1"), this);
    timeLeftText_ = new NamedText("tx_time_left", QStringLiteral("Time left %1"), this);
    // With no file yet, %1 becomes empty, and trimming drops the space before it: "Cue file %1"
    // gives "Cue file".
    lblfile3_->setAccessibleName(cueFileText_->text().arg(QString()).trimmed());
    lblPosition3_->setAccessibleName(timeLeftText_->text().arg(lblPosition3_->text()));
    // When a language file changes either text, the accessible name is rebuilt from what the label
    // shows now.
    connect(cueFileText_, &NamedText::textChanged, this, [this](const QString &t) {
        lblfile3_->setAccessibleName(t.arg(lblfile3_->text()).trimmed());
    });
    connect(timeLeftText_, &NamedText::textChanged, this, [this](const QString &t) {
        lblPosition3_->setAccessibleName(t.arg(lblPosition3_->text()));
    });

    pbPosition3_ = new PositionBar(this);
    pbPosition3_->setObjectName(QStringLiteral("pbPosition3"));
    pbPosition3_->setToolTip(QStringLiteral("click para avançar ou retroceder a reprodução do áudio."));
    pbPosition3_->setAccessibleName(tr("Cue position"));
    pbPosition3_->setFixedHeight(20); // room for the waveform
    pbPosition3_->setStyleSheet(QStringLiteral("QProgressBar { background: white; border: 1px solid #555; }"
                                               "QProgressBar::chunk { background: #2f7de1; }"));
    // The bar reports the click's x and its own width; the player turns the pair into a seek.
    connect(pbPosition3_, &PositionBar::pressedAt, this, [this](int x, int w) { player_->pbPosition3MouseDown(x, w); });

    VrIndicator31_ = new LevelBar(Qt::Vertical, this);
    VrIndicator31_->setObjectName(QStringLiteral("VrIndicator31"));
    VrIndicator31_->setAccessibleName(tr("Cue level, left"));
    VrIndicator32_ = new LevelBar(Qt::Vertical, this);
    VrIndicator32_->setObjectName(QStringLiteral("VrIndicator32"));
    VrIndicator32_->setAccessibleName(tr("Cue level, right"));
    for (LevelBar *m : {VrIndicator31_, VrIndicator32_})
        m->setFixedWidth(9);

    trackVolume_cue_ = new QSlider(Qt::Vertical, this);
    trackVolume_cue_->setObjectName(QStringLiteral("trackVolume_cue"));
    trackVolume_cue_->setAccessibleName(tr("Cue volume"));
    trackVolume_cue_->setRange(0, 100);
    // This is set before valueChanged is connected, so the starting value is never sent back to
    // the player.
    trackVolume_cue_->setValue(player_->display.volume);
    // refresh moves the slider to the player's volume; without the guard, that move would return
    // to the player as an operator change.
    connect(trackVolume_cue_, &QSlider::valueChanged, this, [this](int v) {
        if (!refreshing_)
            player_->trackVolume_cueChange(v);
    });

    bt_play3_ = button("bt_play3", QStringLiteral("play"), tr("Play"), QStyle::SP_MediaPlay);
    bt_pause3_ = button("bt_pause3", QStringLiteral("pause"), tr("Pause"), QStyle::SP_MediaPause);
    bt_stop3_ = button("bt_stop3", QStringLiteral("stop"), tr("Stop"), QStyle::SP_MediaStop);
    bt_back3_ = button("bt_back3", QStringLiteral("backward"), tr("Backward"), QStyle::SP_MediaSeekBackward);
    bt_step3_ = button("bt_step3", QStringLiteral("forward"), tr("Forward"), QStyle::SP_MediaSeekForward);
    bt_repeat3_ = button("bt_repeat3", QStringLiteral("repeat"), tr("Repeat"), QStyle::SP_BrowserReload);
    // Step is a one-shot action, so it never shows as pressed.
    bt_step3_->setCheckable(false);
    // The view shows what the player says is pressed, so a click re-renders afterwards.
    connect(bt_play3_, &QToolButton::clicked, this, [this] { player_->bt_play3Click(); refresh(); });
    connect(bt_pause3_, &QToolButton::clicked, this, [this] { player_->bt_pause3Click(); refresh(); });
    connect(bt_stop3_, &QToolButton::clicked, this, [this] { player_->bt_stop3Click(); refresh(); });
    connect(bt_back3_, &QToolButton::clicked, this, [this] { player_->bt_back3Click(); refresh(); });
    connect(bt_step3_, &QToolButton::clicked, this, [this] { player_->bt_step3Click(); refresh(); });
    // Repeat listens to toggled, which also fires when refresh calls setChecked, so the
    // refreshing_ guard is what stops that echo.
    connect(bt_repeat3_, &QToolButton::toggled, this, [this](bool on) {
        if (!refreshing_)
            player_->bt_repeat3Click(on);
    });

    // Column 0 holds the title and time, the position bar and the buttons; the two meters and the
    // volume span all three rows in columns 1 to 3, and row 0 takes any spare height.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    auto *top = new QHBoxLayout;
    top->addWidget(lblfile3_, 1);
    top->addWidget(lblPosition3_, 0, Qt::AlignTop);
    grid->addLayout(top, 0, 0);
    grid->addWidget(pbPosition3_, 1, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QToolButton *b : {bt_play3_, bt_pause3_, bt_stop3_, bt_back3_, bt_step3_, bt_repeat3_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0);
    grid->addWidget(VrIndicator31_, 0, 1, 3, 1);
    grid->addWidget(VrIndicator32_, 0, 2, 3, 1);
    grid->addWidget(trackVolume_cue_, 0, 3, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);

    // The first refresh fills every widget from the player's starting display.
    refresh();
}

Tfm_cue::~Tfm_cue() = default;

// Closing first runs closeEvent, and with it FormClose, before cueFile changes; the following show
// then opens the new path through FormShow.
void Tfm_cue::showFile(const QString &path)
{
    if (isVisible())
        close();
    player_->cueFile = path;
    if (path.isEmpty())
        return;
    // The frame is moved so its centre meets the main window's centre: a 420x180 frame on a main
    // window centred at (960,540) gets its top left at (750,450).
    if (mainWindow_) {
        QRect r = frameGeometry();
        r.moveCenter(mainWindow_->frameGeometry().center());
        move(r.topLeft());
    }
    // A show requested by the program is not spontaneous, so showEvent calls FormShow for the new
    // file.
    show();
    raise();
}

void Tfm_cue::FormDestroy()
{
    player_->FormDestroy();
}

void Tfm_cue::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Stacking above the owner is applied again on every show.
    keepAboveOwner(*this, mainWindow_);
    // A window restored by the window system shows again without a new opening.
    if (!event->spontaneous())
        player_->FormShow();
    // This refresh runs after FormShow so the window opens on the state the player has just set
    // up.
    refresh();
}

void Tfm_cue::closeEvent(QCloseEvent *event)
{
    // FormClose runs on every close, including the one that showFile makes before it switches
    // files.
    player_->FormClose();
    event->accept();
}

void Tfm_cue::lookForWaveform()
{
    // The waveform is looked up only while the player shows a file; otherwise the wanted path is
    // empty.
    const QString file = player_->display.file.isEmpty() ? QString() : player_->cueFile;
    // A change of file clears the old picture at once, so the bar does not keep the previous
    // file's waveform.
    if (file != waveFile_) {
        waveFile_ = file;
        pbPosition3_->setWaveform(nullptr);
    }
    // Every refresh tries again while the bar has no waveform, so one that waveformOf could not
    // give yet (null) is picked up on a later tick.
    if (waveformOf && !waveFile_.isEmpty() && !pbPosition3_->hasWaveform())
        pbPosition3_->setWaveform(waveformOf(waveFile_));
}

void Tfm_cue::refresh()
{
    // The flag is held for the whole refresh, covering the slider and the repeat toggle below.
    refreshing_ = true;
    const CueDisplay &d = player_->display;
    // The texts are compared first, so the 50 ms ticks do not reset labels and accessible names
    // that have not changed.
    if (lblfile3_->text() != d.file) {
        lblfile3_->setText(d.file);
        lblfile3_->setAccessibleName(cueFileText_->text().arg(d.file));
    }
    if (lblPosition3_->text() != d.remain) {
        lblPosition3_->setText(d.remain);
        lblPosition3_->setAccessibleName(timeLeftText_->text().arg(d.remain));
    }
    // The bar takes 0 to 100 only: a display position of 120 shows as 100, and -5 shows as 0.
    pbPosition3_->setValue(std::clamp(d.position, 0, 100));
    lookForWaveform();
    VrIndicator31_->setPosition(d.meterLeft);
    VrIndicator32_->setPosition(d.meterRight);
    if (trackVolume_cue_->value() != d.volume)
        trackVolume_cue_->setValue(d.volume);
    // At most one of the four transport buttons ends up checked, the one matching the player's
    // pressed state.
    bt_play3_->setChecked(d.pressed == PressedButton::Play);
    bt_pause3_->setChecked(d.pressed == PressedButton::Pause);
    bt_stop3_->setChecked(d.pressed == PressedButton::Stop);
    bt_back3_->setChecked(d.pressed == PressedButton::Back);
    bt_repeat3_->setChecked(d.repeatPressed);
    refreshing_ = false;
}

} // namespace qv
