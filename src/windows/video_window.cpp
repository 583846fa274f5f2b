/*
 * Builds and runs the control panel for a video or picture: transport buttons, position and volume
 * sliders, picture filters, aspect, flip, full-screen and monitor choices. showVideo stores the
 * file and shows the window, and every show runs FormShow. Unless the screen is already up,
 * FormShow resets the controls, shows the TTela screen, connects the player's callbacks, sets the
 * hue filter chain and opens the file with a start timer running. The player's open, position and
 * end callbacks then drive the slider and labels. Closing stops the player, drops the callbacks,
 * advances the shared video_state and closes the screen.
 */
#include "video_window.h"

#include "core/extension_lists.h"
#include "core/operator_dialogs.h"
#include "core/video_state.h"
#include "video/video_player.h"
#include "video_screen.h"
#include "video_texts.h"
#include "i18n/named_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

void SelectionSlider::setSelectionEnd(int value)
{
    // Equal values skip the repaint.
    if (value == selEnd_)
        return;
    selEnd_ = value;
    update();
}

void SelectionSlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    // Nothing is drawn while the selection is at the start or the range is empty.
    if (selEnd_ <= minimum() || maximum() <= minimum())
        return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    // The bar's right end is the selection's share of the groove, clamped to the maximum and
    // multiplied in 64 bits. Example: a 400-pixel groove, maximum 400 and selection 100 end the
    // bar 100 pixels in.
    const int x = groove.left() + int(qint64(groove.width()) * std::min(selEnd_, maximum()) / maximum());
    QPainter p(this);
    // A 3-pixel blue strip just below the groove, from its left edge to x.
    p.fillRect(QRect(groove.left(), groove.bottom() + 2, x - groove.left(), 3), QColor(0x33, 0x99, 0xff));
}

// A separate top-level window kept above others; with the customize hint, only the title, minimize
// and close buttons it names are shown.
Tform_video::Tform_video(IVideoPlayer &player, TTela &screen, QString &video_state, int &monitor_out, IOperatorDialogs &dialogs,
                         QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      player_(player), screen_(screen), video_state_(video_state), monitor_out_(monitor_out), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("form_video"));
    setWindowTitle(QStringLiteral("Quelvora - video"));
    build();
    // Single shot: it fires once per open unless FFPlayerFileOpen stops it first.
    startGuard_ = new QTimer(this);
    startGuard_->setSingleShot(true);
    connect(startGuard_, &QTimer::timeout, this, &Tform_video::startTimedOut);
    // The screen reads this panel's ticks and height, and its monitor through a pointer to the
    // same int the settings own, so a choice made here is what it places by.
    screen_.setControls(this);
    screen_.monitor_out = &monitor_out_;
    // FormCreate
    FBrightness = 0;
    // Saturation counts in tenths on its slider; FormShow's move of that slider to 10 stores 10
    // here before the filter chain is built.
    FSaturation = 1;
    FHue = 0;
    screen_.fullScreen = false;
}

void Tform_video::build()
{
    // Every tool button starts checkable so the group below can mark the transport state; only the
    // back button is made plain again.
    auto tool = [this](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(text);
        b->setAccessibleName(text);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(18, 18));
        b->setMinimumSize(34, 28);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    // Controls without a caption of their own are named by their tip, so that a language
    // file renames them with it.
    auto slider = [this](const char *name, const QString &accessible, int lo, int hi) {
        auto *s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        s->setToolTip(accessible);
        s->setAccessibleName(accessible);
        s->setRange(lo, hi);
        return s;
    };
    auto label = [this](const char *name, const QString &text, const QString &accessible) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setToolTip(accessible);
        l->setAccessibleName(accessible);
        return l;
    };

    lbl_time = label("lbl_time", QStringLiteral("0:00:00"), QStringLiteral("Elapsed"));
    lb_duration = label("lb_duration", QStringLiteral("0:00:00"), QStringLiteral("Remaining"));
    TrackBar1 = new SelectionSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setToolTip(QStringLiteral("Position"));
    TrackBar1->setAccessibleName(TrackBar1->toolTip());
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(5);
    TrackBar1->setMinimumWidth(200);

    bt_back1 = tool("bt_back1", QStringLiteral("backward"), QStyle::SP_MediaSkipBackward);
    bt_play1 = tool("bt_play1", QStringLiteral("play"), QStyle::SP_MediaPlay);
    bt_pause1 = tool("bt_pause1", QStringLiteral("pause"), QStyle::SP_MediaPause);
    bt_stop1 = tool("bt_stop1", QStringLiteral("stop"), QStyle::SP_MediaStop);
    bt_repeat = tool("bt_repeat", QStringLiteral("repeat"), QStyle::SP_BrowserReload);
    bt_back1->setCheckable(false);
    // QButtonGroup is exclusive by default, so play, pause and stop show as one state: checking
    // one unchecks the others.
    transport_ = new QButtonGroup(this);
    for (QToolButton *b : {bt_play1, bt_pause1, bt_stop1})
        transport_->addButton(b);

    SoundLevel = slider("SoundLevel", QStringLiteral("Video volume"), 0, 100);
    // Set before the connection below, so this start value is not sent to the player.
    SoundLevel->setValue(100);
    SoundLevel->setMaximumWidth(140);
    cb_monitor = new QComboBox(this);
    cb_monitor->setObjectName(QStringLiteral("cb_monitor"));
    auto *monitorLabel = new QLabel(QStringLiteral("Monitor:"), this);
    monitorLabel->setBuddy(cb_monitor);
    cb_monitor->setAccessibleName(QStringLiteral("Monitor"));

    // Named by the captions in front of them (below).
    trbBrightness = slider("trbBrightness", QStringLiteral("Brightness"), -100, 100);
    trbSaturation = slider("trbSaturation", QStringLiteral("Saturation"), -100, 100);
    trbHue = slider("trbHue", QStringLiteral("Hue"), 0, 360);
    for (QSlider *s : {trbBrightness, trbSaturation, trbHue}) {
        s->setToolTip(QString());
        // Longer captions in another language widen the window, not squeeze the sliders.
        s->setMinimumWidth(100);
    }
    auto reset = [this](const char *name, const QString &what) {
        auto *b = new QPushButton(QStringLiteral("Reset"), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QStringLiteral("Reset ") + what);
        b->setAccessibleName(b->toolTip());
        return b;
    };
    btnBrightness = reset("btnBrightness", QStringLiteral("brightness"));
    btnSaturation = reset("btnSaturation", QStringLiteral("saturation"));
    btnHue = reset("btnHue", QStringLiteral("hue"));

    cboAspectRatio = new QComboBox(this);
    cboAspectRatio->setObjectName(QStringLiteral("cboAspectRatio"));
    cboAspectRatio->setToolTip(QStringLiteral("Aspect ratio"));
    cboAspectRatio->setAccessibleName(cboAspectRatio->toolTip());
    cboAspectRatio->addItems(aspectRatioTexts());
    // The two entries in words, under names a language file reaches; the ratios are numbers.
    for (int i : {0, 1}) {
        auto *t = new NamedText(i == 0 ? "tx_aspect_original" : "tx_aspect_fit", aspectRatioTexts()[i], this);
        connect(t, &NamedText::textChanged, this, [this, i](const QString &text) { cboAspectRatio->setItemText(i, text); });
    }
    chkVerticalFlip = new QCheckBox(QStringLiteral("Vertical Flip"), this);
    chkVerticalFlip->setObjectName(QStringLiteral("chkVerticalFlip"));
    cb_fullscreen = new QCheckBox(QStringLiteral("Full Screen"), this);
    cb_fullscreen->setObjectName(QStringLiteral("cb_fullscreen"));
    cb_originalsize = new QCheckBox(QStringLiteral("Original size"), this);
    cb_originalsize->setObjectName(QStringLiteral("cb_originalsize"));
    lb_size = label("lb_size", QString(), QStringLiteral("Frame size"));

    auto *top = new QHBoxLayout;
    top->addWidget(lbl_time);
    top->addWidget(TrackBar1, 1);
    top->addWidget(lb_duration);
    auto *transport = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(bt_back1), static_cast<QWidget *>(bt_play1), static_cast<QWidget *>(bt_pause1),
                       static_cast<QWidget *>(bt_stop1), static_cast<QWidget *>(bt_repeat)})
        transport->addWidget(w);
    transport->addSpacing(12);
    auto *volIcon = new QLabel(this);
    volIcon->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(18, 18));
    transport->addWidget(volIcon);
    transport->addWidget(SoundLevel);
    transport->addStretch();
    transport->addWidget(monitorLabel);
    transport->addWidget(cb_monitor);

    auto *controls = new QGroupBox(QStringLiteral("Video Controls   "), this);
    controls->setObjectName(QStringLiteral("gb_video_controls"));
    auto *grid = new QGridLayout(controls);
    const std::tuple<QString, QSlider *, QPushButton *> rows[] = {{QStringLiteral("Brightness"), trbBrightness, btnBrightness},
                                                                  {QStringLiteral("Saturation"), trbSaturation, btnSaturation},
                                                                  {QStringLiteral("Hue"), trbHue, btnHue}};
    int r = 0;
    // Each row: caption bound as buddy to its slider, the slider, then its reset button.
    for (const auto &[text, s, b] : rows) {
        auto *l = new QLabel(text, controls);
        l->setBuddy(s);
        grid->addWidget(l, r, 0);
        grid->addWidget(s, r, 1);
        grid->addWidget(b, r, 2);
        ++r;
    }
    auto *options = new QGroupBox(QStringLiteral(" Options "), this);
    options->setObjectName(QStringLiteral("gb_options"));
    auto *opt = new QVBoxLayout(options);
    opt->addWidget(cboAspectRatio);
    opt->addWidget(chkVerticalFlip);
    opt->addWidget(cb_fullscreen);
    auto *orig = new QHBoxLayout;
    orig->addWidget(cb_originalsize);
    orig->addWidget(lb_size);
    orig->addStretch();
    opt->addLayout(orig);

    auto *groups = new QHBoxLayout;
    // Controls take three parts of the width, options two.
    groups->addWidget(controls, 3);
    groups->addWidget(options, 2);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(transport);
    main->addLayout(groups);
    main->addStretch();
    resize(sizeHint());

    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) {
        // A value set by code under FTrackChanging does not seek. A user move maps the slider's
        // share onto the duration: maximum 400, duration 120 s (120000000 us) and value 100 seek
        // to 30000000 us.
        if (!FTrackChanging && TrackBar1->maximum() > 0)
            player_.seek(qint64(v) * FDuration / TrackBar1->maximum());
    });
    connect(bt_play1, &QToolButton::clicked, this, [this] {
        bt_play1->setChecked(true);
        player_.resume();
    });
    connect(bt_pause1, &QToolButton::clicked, this, [this] {
        bt_pause1->setChecked(true);
        // The player toggles pause, while the button stays checked either way.
        player_.togglePause();
    });
    connect(bt_stop1, &QToolButton::clicked, this, &Tform_video::bt_stopClick);
    connect(bt_back1, &QToolButton::clicked, this, &Tform_video::bt_back1Click);
    connect(SoundLevel, &QSlider::valueChanged, this, [this](int v) { player_.setVolume(v); });
    connect(trbBrightness, &QSlider::valueChanged, this, [this](int v) {
        // Brightness -100..100 on the slider goes to the hue filter's b option as -10..10; 25 is
        // sent as 2.5.
        FBrightness = v;
        player_.sendVideoFilterCommand(QStringLiteral("hue"), QStringLiteral("b"), filterValueText(v / 10.0));
    });
    connect(trbSaturation, &QSlider::valueChanged, this, [this](int v) {
        // Saturation is sent in tenths as well: the neutral slider value 10 becomes 1.
        FSaturation = v;
        player_.sendVideoFilterCommand(QStringLiteral("hue"), QStringLiteral("s"), filterValueText(v / 10.0));
    });
    connect(trbHue, &QSlider::valueChanged, this, [this](int v) {
        FHue = v;
        // Hue goes in whole degrees, 0 to 360.
        player_.sendVideoFilterCommand(QStringLiteral("hue"), QStringLiteral("h"), QString::number(v));
    });
    connect(btnBrightness, &QPushButton::clicked, this, [this] { trbBrightness->setValue(0); });
    // Saturation resets to 10, its neutral value, not 0; a reset to the value already set sends
    // nothing.
    connect(btnSaturation, &QPushButton::clicked, this, [this] { trbSaturation->setValue(10); });
    connect(btnHue, &QPushButton::clicked, this, [this] { trbHue->setValue(0); });
    // activated fires only on a user choice, so setting the index in FormShow sends no ratio;
    // clicked below likewise ignores setChecked.
    connect(cboAspectRatio, &QComboBox::activated, this, [this](int i) { player_.setAspectRatio(aspectRatioAt(i)); });
    connect(chkVerticalFlip, &QCheckBox::clicked, this, [this](bool on) { player_.setVerticalFlip(on); });
    connect(cb_fullscreen, &QCheckBox::clicked, this, &Tform_video::cb_fullscreenClick);
    connect(cb_originalsize, &QCheckBox::clicked, this, &Tform_video::cb_originalsizeClick);
    connect(cb_monitor, &QComboBox::activated, this, &Tform_video::cb_monitorSelect);
}

bool Tform_video::isPicture() const
{
    return inExtensionList(file_, kPictureExtensions);
}

void Tform_video::showVideo(const QString &path)
{
    // Stored before show(), because the show event runs FormShow, which opens file_.
    file_ = path;
    show();
    raise();
}

void Tform_video::setTrack(int value)
{
    // Set around the change so the slider's valueChanged handler does not seek.
    FTrackChanging = true;
    TrackBar1->setValue(value);
    FTrackChanging = false;
}

void Tform_video::connectPlayer(bool on)
{
    if (!on) {
        // With all events cleared, a late callback from the player no longer reaches this window.
        player_.events = {};
        return;
    }
    player_.events.opened = [this](int w, int h, qint64 d) { FFPlayerFileOpen(w, h, d); };
    player_.events.position = [this](qint64 p) { FFPlayerPosition(p); };
    player_.events.ended = [this] { FFPlayerEnded(); };
}

void Tform_video::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every show event, so FormShow is also reached while a file is already playing.
    FormShow();
}

void Tform_video::FormShow()
{
    // 1. At the foot of the work area, which already leaves out the desktop's panels.
    if (const QScreen *s = screen())
        move(x(), s->availableGeometry().bottom() + 1 - frameGeometry().height());
    // 2.
    if (!player_.available()) {
        // Without a player the window stays shown with the error and no file is opened.
        dialogs_.message(player_.lastError());
        return;
    }
    // 3.
    if (screen_.isVisible())
        return;
    // 4. Saturation starts at its neutral position, which the picture opens with.
    trbBrightness->setValue(0);
    trbSaturation->setValue(10);
    trbHue->setValue(0);
    // 5.
    chkVerticalFlip->setChecked(player_.verticalFlip());
    // The player's current ratio picks the entry; a ratio not in the list shows entry 0.
    cboAspectRatio->setCurrentIndex(aspectIndexFor(player_.aspectRatio()));
    // 6.
    const int count = std::max<int>(1, int(screen_.monitors().size()));
    cb_monitor->clear();
    for (int i = 1; i <= count; ++i)
        cb_monitor->addItem(QString::number(i));
    cb_monitor->setCurrentIndex(monitorIndex(screen_.monitors(), monitor_out_));
    // 7.
    screen_.showFor(file_);
    // Pending events, such as the screen's show and placement, are handled before the player is
    // connected and the file opened.
    QCoreApplication::processEvents();
    // 8.
    connectPlayer(true);
    // 9. The chain the picture opens with is what the sliders now send.
    player_.setVideoFilters(QStringLiteral("hue=b=%1:s=%2:h=%3")
                                .arg(filterValueText(FBrightness / 10.0), filterValueText(FSaturation / 10.0))
                                .arg(FHue));
    // 10.
    bt_play1->setChecked(true);
    // The guard starts before open, so an open that never reports back still ends the item after
    // startTimeoutMs.
    startGuard_->start(startTimeoutMs);
    player_.open(file_, false);
    // 11.
    if (cb_originalsize->isChecked())
        cb_originalsizeClick();
    screen_.activateWindow();
}

void Tform_video::startTimedOut()
{
    // A guard firing after the window has closed does nothing.
    if (!isVisible())
        return;
    // The default 8000 ms is shown as 8 seconds.
    dialogs_.message(QStringLiteral("The video did not start within %1 seconds and was closed: %2")
                         .arg(startTimeoutMs / 1000.0)
                         .arg(file_));
    // Never seen on air: the channel is handed back as after a failed open, with no log line.
    neverStarted_ = true;
    close();
    // Reset straight after, because close() runs closeEvent at once, which has already read it.
    neverStarted_ = false;
}

void Tform_video::FFPlayerFileOpen(int frameWidth, int frameHeight, qint64 durationUs)
{
    // The first open report is the start the guard waits for.
    startGuard_->stop();
    videowidth = frameWidth;
    videoheight = frameHeight;
    lb_size->setText(QStringLiteral("(%1 x %2)").arg(frameWidth).arg(frameHeight));
    FDuration = durationUs;
    lb_duration->setText(videoClockText(durationUs));
    lbl_time->setText(videoClockText(0));
    // The resets below run under FTrackChanging so that value 0 does not seek.
    FTrackChanging = true;
    TrackBar1->setTickInterval(5);
    // One slider step per pixel of its current width, at least 1: a 400-pixel slider gets maximum
    // 400.
    TrackBar1->setMaximum(std::max(1, TrackBar1->width()));
    TrackBar1->setSelectionEnd(0);
    TrackBar1->setValue(0);
    FTrackChanging = false;
}

void Tform_video::FFPlayerPosition(qint64 positionUs)
{
    // Without a known duration there is nothing to scale by, and the divisions below would divide
    // by zero.
    if (FDuration <= 0)
        return;
    // Played share in slider steps: maximum 400, duration 120 s and position 30 s give 100.
    TrackBar1->setSelectionEnd(int(positionUs * TrackBar1->maximum() / FDuration));
    lbl_time->setText(videoClockText(positionUs));
    if (positionUs < FDuration)
        lb_duration->setText(videoClockText((FDuration / 1000000 - positionUs / 1000000) * 1000000));
}

void Tform_video::FFPlayerEnded()
{
    // With repeat on, the item starts over without closing, and the track is reset without a seek.
    if (bt_repeat->isChecked()) {
        player_.seek(0);
        player_.resume();
        setTrack(0);
        return;
    }
    player_.pause();
    // Otherwise the window closes, which runs closeEvent and hands the item back.
    close();
}

void Tform_video::bt_stopClick()
{
    // A picture has nothing to rewind, so Stop ends it.
    if (isPicture()) {
        close();
        return;
    }
    player_.pause();
    player_.seek(0);
    setTrack(0);
    // Pause is checked last; in the exclusive group this unchecks Stop.
    bt_pause1->setChecked(true);
}

void Tform_video::bt_back1Click()
{
    player_.pause();
    player_.seek(0);
    bt_pause1->setChecked(true);
    setTrack(0);
    TrackBar1->setSelectionEnd(0);
    lbl_time->setText(videoClockText(0));
    // Remaining shows the whole duration again, as at the start.
    lb_duration->setText(videoClockText(FDuration));
}

void Tform_video::cb_fullscreenClick()
{
    // The screen's toggle flips its full-screen flag and sets this Full Screen box itself;
    // Original size is then cleared in either direction.
    screen_.FormDblClick();
    cb_originalsize->setChecked(false);
}

void Tform_video::cb_originalsizeClick()
{
    // Cleared so that the next double click on the screen goes full screen.
    screen_.fullScreen = false;
    if (cb_originalsize->isChecked()) {
        cb_fullscreen->setChecked(false);
        screenSizeBeforeOriginal_ = screen_.size();
        // Frame back on; the show() after it is needed because changing a flag hides the window.
        screen_.setWindowFlag(Qt::FramelessWindowHint, false);
        screen_.show();
        // Only once FFPlayerFileOpen has given the frame size; before that the screen keeps its
        // size.
        if (videowidth > 0 && videoheight > 0)
            screen_.resize(videowidth, videoheight);
    } else if (screenSizeBeforeOriginal_.isValid()) {
        screen_.resize(screenSizeBeforeOriginal_);
    }
}

void Tform_video::cb_monitorSelect(int index)
{
    // Combo entries are 1-based monitor numbers: entry 1 stores monitor 2 in the shared setting.
    monitor_out_ = index + 1;
    const std::vector<MonitorArea> all = screen_.monitors();
    if (index >= 0 && index < int(all.size()))
        screen_.placeOnMonitor(index, all[size_t(index)].geometry);
    // Cleared first so the toggle that follows always enters full screen on the chosen monitor,
    // remembering the geometry just set.
    screen_.fullScreen = false;
    screen_.FormDblClick();
}

void Tform_video::closeEvent(QCloseEvent *event)
{
    // The guard is stopped so it cannot fire on a closed item, and the player is stopped before
    // its callbacks are dropped.
    startGuard_->stop();
    player_.stop();
    connectPlayer(false);
    // Only states 1 and 2 move on, by the never-started amount when the start guard closed the
    // window and by the closed amount otherwise; any other state is left as it is.
    if (video_state_ == QStringLiteral("1") || video_state_ == QStringLiteral("2"))
        video_state_ = QString::number(video_state_.toInt() + (neverStarted_ ? kVideoNeverStarted : kVideoClosed));
    screen_.close();
    QWidget::closeEvent(event);
}

} // namespace qv
