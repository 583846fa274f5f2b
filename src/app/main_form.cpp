#include "main_form.h"

#include "remote/midi_remote.h"
#include "i18n/named_text.h"
#include "log/pg_link.h"

#include "analysis/file_checker.h"

#include "about_window.h"
#include "carts/cart_wall_view.h"
#include "controls/torv_par_button.h"
#include "players/player_view.h"
#include "carts/serial_trigger.h"
#include "core/settings_file_check.h"
#include "core/time_texts.h"
#include "i18n/text_fit.h"
#include "i18n/message_catalogue.h"
#include "windows/config_dialog.h"
#include "windows/cue_window.h"
#include "windows/expand_panel.h"
#include "windows/output_list.h"
#include "windows/video_window.h"
#include "browser/browser_panel.h"
#include "browser/file_list_view.h"
#include "video/video_player.h"
#include "players/switches_view.h"
#include "clock/announcer_wiring.h"
#include "clock/clock_panel.h"
#include "reports/log_viewer.h"

#include <cmath>
#include <QCloseEvent>
#include <QDialog>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <algorithm>

namespace qv {

namespace {
const QString kCaption = QStringLiteral("Quelvora - v6.07 - 06apr2025");
}

TMainForm::TMainForm(AppContext &ctx, QWidget *parent) : QMainWindow(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quelvora "));
    createTimers();
    createSubsystems();
    buildPanels();
    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::createTimers()
{
    // All six start disabled; the part of the program that owns one switches it on.
    auto make = [this](const char *name, int ms) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        return t;
    };
    Timer1 = make("Timer1", 50);
    Timer2 = make("Timer2", 50);
    Timer_jingle = make("Timer_jingle", 200);
    Timer_duploclick = make("Timer_duploclick", 50);
    Timer_HC1 = make("Timer_HC1", 50);
    Timer_HC2 = make("Timer_HC2", 50);
    // Stands in for the clock's second, which looks at the sound cards (see placeClock).
    Timer_outputs = make("Timer_outputs", 1500);
}

void TMainForm::createSubsystems()
{
    CheckerOptions checking;
    checking.cacheFile = ctx_.paths.settingsFolder + QStringLiteral("analysis.cache");
    checking.cpuShare = ctx_.checkShare;
    checking.idlePriority = ctx_.checkAtIdlePriority;
    checker_ = std::make_unique<FileChecker>(checking);
    engine_ = std::make_unique<Engine>(ctx_.engineConfig);
    channels_ = std::make_unique<AudioChannels>(
        *engine_, [this] { return ctx_.clock.now().toString(QStringLiteral("hh:mm:ss")).toStdString(); });
    wall_ = std::make_unique<CartWall>(cfg, ctx_.clock, ctx_.dialogs, ctx_.paths.settingsFile(), this);
    wall_->channelHasStream = [this](int ch) { return channels_->AudioCh(ch) != 0; };
    wall_->checkFile = [this](const QString &path) { return checker_->look(path); };
    // Known at the open from what is measured already; an item not measured yet plays at unity.
    channels_->itemGain = [this](int channel, const std::string &path) {
        if (!normalisesChannel(cfg.loudness, channel))
            return 1.0f;
        return normalisationGain(checker_->look(QString::fromStdString(path)).loudness, cfg.loudness.targetLufs,
                                 cfg.loudness.maxBoostDb);
    };
    wall_->stillPlayingText = [this](int cart) {
        return ctx_.fm_msg ? ctx_.fm_msg->cartStillPlaying(cart) : QString::number(cart);
    };
    wall_->changedOnDiskTexts = [this] {
        ChangedOnDiskTexts t;
        auto take = [this](const char *name, QString &into) {
            const QString s = ctx_.fm_msg ? ctx_.fm_msg->text(QString::fromLatin1(name)) : QString();
            if (!s.isEmpty())
                into = s;
        };
        take("msgChangedOnDisk", t.question);
        take("msgOverwrite", t.overwrite);
        take("msgReload", t.reload);
        take("msgExitCancel", t.cancel);
        return t;
    };
    ticker1_ = std::make_unique<QtTicker>(*Timer1);
    ticker2_ = std::make_unique<QtTicker>(*Timer2);
    tickerGuard_ = std::make_unique<QtTicker>(*Timer_duploclick);
    player1_ = std::make_unique<Player>(PlayerTraits::channel1(), *engine_, *channels_, *wall_, cfg, shared_,
                                        ctx_.dialogs, ctx_.clock, *ticker1_, this);
    player2_ = std::make_unique<Player>(PlayerTraits::channel2(), *engine_, *channels_, *wall_, cfg, shared_,
                                        ctx_.dialogs, ctx_.clock, *ticker2_, this);
    player1_->other = player2_.get();
    player2_->other = player1_.get();
    for (Player *p : {player1_.get(), player2_.get()}) {
        p->isVbrMp3 = [this](const QString &path) { return tags_.eh_vbr(path); };
        p->showVideo = [this, p](const QString &path) {
            if (!ctx_.form_video)
                return;
            // The video's sound goes to the card of the channel that fired it, as its audio would.
            if (ctx_.videoPlayer)
                ctx_.videoPlayer->setAudioDevice(videoAudioDevice(*engine_, p->device()));
            ctx_.form_video->showVideo(path);
        };
        p->videoUnavailable = [this] {
            if (!ctx_.videoPlayer || !ctx_.form_video)
                return QStringLiteral("There is no video window.");
            return ctx_.videoPlayer->available() ? QString() : ctx_.videoPlayer->lastError();
        };
    }
    firing_ = std::make_unique<CartFiring>(*wall_, *player1_, *player2_, *engine_, cfg, shared_, ctx_.dialogs,
                                           *tickerGuard_);
    firing_->closeVideoWindow = [this] {
        if (ctx_.form_video)
            ctx_.form_video->close();
    };
    playLog_ = std::make_unique<PlayLog>(ctx_.clock, ctx_.dialogs, [this] { return cfg.logs; });
    playLog_->alsoTo = [this](const QString &line, const QDateTime &when) {
        if (playLogDb_)
            playLogDb_->add(line, when);
    };
    for (Player *p : {player1_.get(), player2_.get()})
        p->writeLogLine = [this](const QString &line) { playLog_->grava_log(line); };
    sequencer_ = std::make_unique<Sequencer>(*wall_, *player1_, *player2_, *engine_, cfg, shared_, ctx_.dialogs, this);
    auto cartButton = [this](int cart) -> QWidget * {
        return wallView_ ? static_cast<QWidget *>(wallView_->cartButton(cart)) : nullptr;
    };
    sequencer_->pointerOverCart = [cartButton](int cart) {
        QWidget *b = cartButton(cart);
        return b && b->isVisible() && b->rect().contains(b->mapFromGlobal(QCursor::pos()));
    };
    sequencer_->movePointerToCart = [cartButton](int cart) {
        if (QWidget *b = cartButton(cart); b && b->isVisible())
            QCursor::setPos(b->mapToGlobal(b->rect().center()));
    };
    sequencer_->focusCart = [cartButton](int cart) {
        if (QWidget *b = cartButton(cart))
            b->setFocus();
    };
    browser_ = std::make_unique<FileBrowser>(cfg, ctx_.clock, ctx_.dialogs, this);
    browser_->catalogue = [this](const QString &key) { return ctx_.fm_msg ? ctx_.fm_msg->text(key) : QString(); };
    favourites_ = std::make_unique<Favourites>(cfg, ctx_.dialogs, ctx_.paths.settingsFile(), this);
    // The cue tool hands a file to the cue window: from the wall, the list and the jingle pad.
    auto toCue = [this](const QString &path) {
        if (!ctx_.fm_cue)
            return;
        if (!ctx_.fm_cue->waveformOf)
            ctx_.fm_cue->waveformOf = [this](const QString &file) { return checker_->waveform(file); };
        ctx_.fm_cue->showFile(path);
    };
    wall_->cueFile = toCue;
    browser_->cueFile = toCue;
    browser_->cueActive = [this] { return wall_->cueMode; };
    loader_ = std::make_unique<CartLoader>(*wall_, *channels_, *engine_, tags_, cfg, ctx_.dialogs);
    loader_->catalogue = browser_->catalogue;
    favourites_->catalogue = browser_->catalogue;
    loader_->playerFileLabel = [this](int ch) { return (ch == 1 ? player1_ : player2_)->display.title; };
    loader_->ejectPlayer = [this](int ch) { (ch == 1 ? player1_ : player2_)->bt_ejectClick(); };
    loader_->loadNextPlayer = [this](int ch) { (ch == 1 ? player1_ : player2_)->carrega_nextplay(); };
    // Painting goes on between the rows of a Copy; the operator's input waits for its end.
    loader_->processEvents = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    createJinglePad();
    createClock();
    connect(Timer1, &QTimer::timeout, this, [this] { player1_->TimerTick(); });
    connect(Timer2, &QTimer::timeout, this, [this] { player2_->TimerTick(); });
    connect(Timer_duploclick, &QTimer::timeout, this, [this] { firing_->Timer_duploclickTimer(); });
    outputWatch_ = std::make_unique<OutputWatch>(*engine_);
    connect(Timer_outputs, &QTimer::timeout, this, &TMainForm::pollOutputs);
    // A card that goes or comes back is shown at once, not at the clock's next second.
    engine_->set_device_notice(
        [this] { QMetaObject::invokeMethod(this, &TMainForm::pollOutputs, Qt::QueuedConnection); });
}

void TMainForm::createJinglePad()
{
    tickerJingle_ = std::make_unique<QtTicker>(*Timer_jingle);
    jingleSet_ = std::make_unique<JingleSet>(cfg, ctx_.dialogs, ctx_.paths.settingsFile(), this);
    jinglePlayer_ = std::make_unique<JinglePlayer>(*jingleSet_, *engine_, *channels_, *wall_, cfg, ctx_.dialogs,
                                                   ctx_.clock, *tickerJingle_, this);
    jingleSet_->playingIndex = [this] { return jinglePlayer_->playing; };
    jingleSet_->stillPlayingText = wall_->stillPlayingText;
    jingleSet_->changedOnDiskTexts = wall_->changedOnDiskTexts;
    jingleSet_->checkFile = wall_->checkFile;
    jinglePlayer_->writeLogLine = [this](const QString &line) { playLog_->grava_log(line); };
    jinglePlayer_->cueFile = wall_->cueFile;
    jingleLoader_ = std::make_unique<JingleLoader>(*jingleSet_, *jinglePlayer_, *loader_, *wall_, cfg, ctx_.dialogs);
    jingleLoader_->catalogue = browser_->catalogue;
    loader_->jingleCaption = [this](int j) { return jingleSet_->button(j).caption; };
    loader_->jingleRow = [this](int j) { return jingleSet_->row(j); };
    connect(Timer_jingle, &QTimer::timeout, this, [this] { jinglePlayer_->Timer_jingleTimer(); });
    JingleOnAir jingle;
    jingle.fadeOut = [this] { jinglePlayer_->fadeOut(); };
    jingle.stopNow = [this] { jinglePlayer_->stopNow(); };
    stopAll_ = std::make_unique<StopAll>(*player1_, *player2_, *sequencer_, *firing_, std::move(jingle), ctx_.clock, cfg);
    // A check that ended reaches whatever shows its file; nothing else waits for it.
    connect(checker_.get(), &FileChecker::checked, this, [this](const QString &path) {
        wall_->fileChecked(path);
        jingleSet_->fileChecked(path);
        for (PlayerView *v : {playerView1_, playerView2_})
            if (v)
                v->refresh();
        if (ctx_.fm_cue)
            ctx_.fm_cue->lookForWaveform();
        browser_->model().setLoudness(path, checker_->look(path).loudness);
    });
}

void TMainForm::createClock()
{
    tickerHC1_ = std::make_unique<QtTicker>(*Timer_HC1);
    tickerHC2_ = std::make_unique<QtTicker>(*Timer_HC2);
    announcer_ = std::make_unique<TimeAnnouncer>(*engine_, *channels_, cfg, ctx_.clock, ctx_.dialogs, *tickerHC1_,
                                                 *tickerHC2_);
    connectTimeAnnouncer(*announcer_, *firing_, *sequencer_, *wall_, *channels_);
    announcer_->catalogue = [this](const QString &key) { return ctx_.fm_msg ? ctx_.fm_msg->text(key) : QString(); };
    connect(Timer_HC1, &QTimer::timeout, this, [this] { announcer_->Timer_HC1Timer(); });
    connect(Timer_HC2, &QTimer::timeout, this, [this] { announcer_->Timer_HC2Timer(); });
    clockModel_ = std::make_unique<ClockDisplay>(cfg, ctx_.clock);
}

void TMainForm::checkAudio()
{
    engine_->set_server_buffer_ms(cfg.server_buffer_ms);
    const AudioStartupCheck check = channels_->VerificaAudio();
    if (!check.engine_version_ok)
        requestEnd(QStringLiteral("An incorrect version of the audio engine was loaded"));
    if (!check.default_device_ok)
        requestEnd(QStringLiteral("Can't initialize device"));
    if (!check.effects_ok)
        requestEnd(QStringLiteral("An incorrect version of the audio effects was loaded"));
    channels_->InicializaDevices();
    channels_->agc.enabled = cfg.agc == QStringLiteral("1");
    channels_->agc.params.target = cfg.agcValues.target;
    channels_->agc.params.quiet = cfg.agcValues.quiet;
    channels_->agc.params.rate = cfg.agcValues.rate;
    channels_->agc.params.gain = cfg.agcValues.gain;
    channels_->agc.params.delay = cfg.agcValues.delay;
}

void TMainForm::requestEnd(const QString &message)
{
    ctx_.dialogs.error(message);
    endRequested_ = true;
}

void TMainForm::FormCreate()
{
    // 1. The day the program started; the clock notices a new day against it.
    startDate = ctx_.clock.now().date();

    // 2. Design sizes for the proportional layout.
    initLayout();

    // 6. Tick counters and the colour-scheme counter.
    player1_->conta_50ms = 0;
    player2_->conta_50ms = 0;
    wall_->px_color = 0;

    // 7. The settings folder must exist before anything is written into it.
    QString reason;
    if (!ensureFolder(ctx_.paths.settingsFolder, &reason))
        ctx_.dialogs.error(QStringLiteral("The settings folder cannot be used (%1). "
                                          "The program runs with default settings and cannot save them.")
                               .arg(reason));
    // A settings file that cannot be used is named now, not first at exit; a garbled one is set aside.
    const SettingsFileCheck settingsCheck = checkSettingsFile(ctx_.paths.settingsFile());
    settingsWritable_ = settingsCheck.writable;
    if (!settingsCheck.message.isEmpty())
        ctx_.dialogs.error(settingsCheck.message);

    // 9. Settings.
    LoadSettings();

    // The clock follows the settings just read: its form, its hour mode and the date.
    if (clockPanel_)
        clockPanel_->start();

    // 10. The audio engine and every output device. A failed check ends the program
    //     after creation has run to its end.
    checkAudio();

    // 11.
    player1_->loop = player2_->loop = false;
    player1_->statusfade = player2_->statusfade = false;
    shared_.video_state = QStringLiteral("0");

    // 14. Volume ceilings and the click guard.
    player1_->vol_max = player2_->vol_max = vol_max3 = 100;
    firing_->janela1 = 200;

    // 16. Nothing is playing.
    channels_->fimplay1 = channels_->fimplay2 = channels_->fimplay3 = true;
    channels_->fimplay_HC1 = channels_->fimplay_HC2 = true;
}

void TMainForm::LoadSettings()
{
    std::vector<BadSetting> bad;
    const IniFile ini(ctx_.paths.settingsFile());
    cfg = readSettings(ini, ctx_.paths, &bad);
    if (!bad.empty())
        ctx_.dialogs.error(describeBadSettings(bad, ini.path()));

    // 3. Size and place the window; the left panel keeps its stored width.
    QSize size(cfg.width, cfg.height);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // A first run has no size of its own yet: the design, scaled to the screen.
        if (!ini.hasKey(QStringLiteral("Size"), QStringLiteral("width"))) {
            size = initialWindowSize(screen->geometry().height(), avail.size());
            cfg.width = size.width();
            cfg.height = size.height();
            cfg.width_P1L = int(std::lround(size.width() * double(kDesignLeftWidth) / kDesignWindow.width()));
            cfg.left = avail.left();
            cfg.top = avail.top();
        }
        size = size.boundedTo(avail.size());
    }
    resize(size);
    move(cfg.left, cfg.top);
    normalPos_ = QPoint(cfg.left, cfg.top);
    normalSize_ = size;
    if (cfg.state == QStringLiteral("wsmaximized"))
        setWindowState(windowState() | Qt::WindowMaximized);
    if (vSplitter_) {
        const int total = std::max(cfg.width, cfg.width_P1L + 370);
        vSplitter_->setSizes({cfg.width_P1L, total - cfg.width_P1L - vSplitter_->handleWidth()});
        // The stored left panel gives the share of the width the layout keeps.
        layout_.largurap1 = double(cfg.width_P1L) / std::max(1, std::max(cfg.width, cfg.width_P1L));
        layout_.largura = layout_.altura = 0;
    }

    // 6. After the file is closed: the switches as stored.
    sequencer_->applySettings();

    // 7. Starting volumes and the folder the script dialogs open in.
    player1_->vol_inicial = 0;
    player2_->vol_inicial = 0;
    wall_->script_dir = cfg.scripts;
}

void TMainForm::SaveSettings()
{
    ExitSettings e = exitSettingsFrom(cfg);
    e.stop_and_play = sequencer_->stopAndPlayChoice() ? QStringLiteral("1") : QStringLiteral("0");
    const bool maximized = isMaximized();
    // A maximised (or minimised) window has no normal geometry of its own on every platform:
    // keep the one it had before.
    rememberNormalGeometry();
    e.height = normalSize_.height();
    e.width = normalSize_.width();
    e.left = normalPos_.x();
    e.top = normalPos_.y();
    e.state = maximized ? QStringLiteral("wsmaximized") : QStringLiteral("wsnormal");
    if (auto *left = findChild<QWidget *>(QStringLiteral("B_Panel_Esquerdo")))
        e.width_P1L = left->width();

    IniFile ini(ctx_.paths.settingsFile());
    if (!writeExitSettings(ini, e))
        ctx_.dialogs.error(QStringLiteral("The settings could not be saved to %1: %2").arg(ini.path(), ini.errorString()));
}

bool TMainForm::present()
{
    if (!formShowDone_) {
        formShowDone_ = true;
        FormShow();
    }
    if (!ctx_.run_ok)
        return false;
    show();
    raise();
    activateWindow();
    // The window manager adds its frame after the window is mapped.
    QTimer::singleShot(300, this, &TMainForm::fitFrameIntoWorkArea);
    return true;
}

void TMainForm::fitFrameIntoWorkArea()
{
    // Texts from a language file are measured again in the finished layout.
    fitTextsToWorkArea(this);
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    const QRect avail = where->availableGeometry();
    const QRect frame = frameGeometry();
    if (avail.contains(frame))
        return;
    const QSize frameExtra = frame.size() - size();
    const QSize fitted = size().boundedTo(avail.size() - frameExtra).expandedTo(minimumSize());
    resize(fitted);
    const QSize outer = fitted + frameExtra;
    const int x = std::clamp(frame.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - outer.width()));
    const int y = std::clamp(frame.top(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - outer.height()));
    move(x, y);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!formShowDone_) {
        // Shown by someone other than present(): FormShow still runs once.
        formShowDone_ = true;
        QMetaObject::invokeMethod(this, &TMainForm::FormShow, Qt::QueuedConnection);
    }
}

void TMainForm::rememberNormalGeometry()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    normalPos_ = pos();
    normalSize_ = size();
}

void TMainForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    rememberNormalGeometry();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    rememberNormalGeometry();
    FormResize();
}

void TMainForm::FormShow()
{
    if (!ctx_.run_ok)
        return;
    watchDialogLanguage();
    wireConfigDialog();

    // 1. The browser's folder.
    cfg.diretorio = addslash(cfg.diretorio);
    dir_old = cfg.diretorio;
    favourites_->load();
    browser_->changedir(cfg.diretorio);

    // 2. First run: the configuration dialog comes first; leaving it without OK ends the program.
    const IniFile ini(ctx_.paths.settingsFile());
    if (ini.readString(QStringLiteral("Config"), QStringLiteral("pri_vez"), QStringLiteral("1")) == QStringLiteral("1")) {
        int result = QDialog::Rejected;
        if (ctx_.FM_config)
            result = ctx_.dialogs.runModal(*ctx_.FM_config, this);
        // Settings that cannot be written cannot store the OK; it counts all the same.
        const bool okNotStored = !settingsWritable_ && result == QDialog::Accepted;
        if (!okNotStored &&
            ini.readString(QStringLiteral("Config"), QStringLiteral("pri_vez"), QStringLiteral("1")) == QStringLiteral("1")) {
            ctx_.run_ok = false;
            // The next activation would close the window; do not depend on one arriving.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return;
        }
        cfg.pri_vez = QStringLiteral("0");
    }

    // 3., 5., 6. Key labels, the serial fader start and the window's keys.
    config_letras();
    config_serial();
    installHotkeys();
    startRemoteControl();
    startNowPlaying();

    // 7.
    setWindowTitle(kCaption);

    // 8. Logging on: the log button works and the run's start goes into the day's log.
    if (auto *log = findChild<QWidget *>(QStringLiteral("bt_log")))
        log->setEnabled(cfg.rec_log == QStringLiteral("1"));
    startPlayLogDatabase();
    if (cfg.rec_log == QStringLiteral("1"))
        playLog_->writeStartLines();

    // 10. The pages named in the settings; this ends on page 1. Then the jingle set.
    wall_->LoadDadosPages();
    jingleSet_->loadAtStart();

    // 11.
    raise();
    activateWindow();

    // The sound cards are watched from here on; a default output that plays into nothing is
    // said once the window runs.
    Timer_outputs->start();
    const QString warning = outputWatch_->startWarning();
    if (!warning.isEmpty())
        QTimer::singleShot(0, this, [this, warning] { ctx_.dialogs.error(warning); });
}

void TMainForm::wireConfigDialog()
{
    if (!ctx_.FM_config)
        return;
    ConfigModel &model = ctx_.FM_config->model();
    model.settingsWritable = settingsWritable_;
    ConfigHooks &h = model.hooks;
    h.cartFontColourChanged = [this] { wall_->bt_mudacorfonte(); };
    h.cartColourChanged = [this] { wall_->bt_mudacorfundo(); };
    h.loadLanguage = [this](const QString &) { applyLanguageEverywhere(); }; // the model has set cfg.language
    h.showInfinity = [this](bool) {
        if (auto *view = findChild<SwitchesView *>())
            view->refresh();
    };
    h.scriptsFolderChanged = [this](const QString &folder) { wall_->script_dir = folder; };
    h.writeLogSwitchLine = [this](bool enabled) { playLog_->writeSwitchLine(enabled); };
    h.loggingSwitched = [this](bool on) {
        if (auto *log = findChild<QWidget *>(QStringLiteral("bt_log")))
            log->setEnabled(on);
    };
    h.clockFormatChanged = [this] {
        if (clockPanel_)
            clockPanel_->settingsChanged();
    };
    h.wallSettingsChanged = [this] {
        if (auto *view = findChild<SwitchesView *>())
            view->showStopAllKey();
    };
    // New ports, address or token: the listeners start again with them.
    h.remoteSettingsChanged = [this] {
        stopRemoteControl();
        startRemoteControl();
        startNowPlaying();
    };
    h.midiPorts = [this] { return MidiRemote::inputPorts(cfg.midiApi); };
    h.learnMidi = [this](const QString &input, std::function<void(const QString &)> learned) {
        return learnMidi(input, std::move(learned));
    };
    h.cancelMidiLearning = [this] {
        if (midi_)
            midi_->cancelLearning();
    };
    h.loudnessSettingsChanged = [this] {
        wall_->refreshChecks();
        jingleSet_->refreshChecks();
        browser_->model().askLoudnessAgain();
        if (browserPanel_)
            browserPanel_->list()->showLoudnessColumn();
    };
}

void TMainForm::pollOutputs()
{
    // One box for the cards, showing their latest news: a card back is no error.
    const QStringList texts = outputWatch_->poll();
    if (!texts.isEmpty())
        ctx_.dialogs.status(QStringLiteral("sound-cards"), texts.last(), outputWatch_->lostOutputs().isEmpty());
    if (!outputMarker_)
        return;
    const QStringList lost = outputWatch_->lostOutputs();
    outputMarker_->setVisible(!lost.isEmpty());
    outputMarker_->setText(QStringLiteral("LOST: ") + lost.join(QStringLiteral(", ")));
    outputMarker_->setAccessibleName(QStringLiteral("Sound card lost: ") + lost.join(QStringLiteral(", ")));
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMainForm::FormActivate()
{
    if (!ctx_.run_ok) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    applyLanguageFile();
}

bool TMainForm::FormCloseQuery()
{
    if (!ctx_.run_ok)
        return true;
    auto msg = [this](const char *key, const char *fallback) {
        const QString t = ctx_.fm_msg ? ctx_.fm_msg->text(QString::fromLatin1(key)) : QString();
        return t.isEmpty() ? QString::fromUtf8(fallback) : t;
    };
    const QList<int> changed = wall_->changedPages();
    if (changed.isEmpty())
        return ctx_.dialogs.question(msg("msg12", "Deseja sair?"), this);
    // Changed pages are named, and the answer says what becomes of them.
    QStringList names;
    for (int p : changed)
        names << wall_->pageName(p);
    const QString text = msg("msgExitChanged", "Estas páginas mudaram desde que foram abertas ou salvas:") +
                         QStringLiteral(" ") + names.join(QStringLiteral(", ")) + QStringLiteral("\n\n") +
                         msg("msgExitSaveFirst", "Salvar antes de sair?");
    const int choice = ctx_.dialogs.choose(
        text, {msg("msgExitSave", "Salvar"), msg("msgExitDiscard", "Descartar"), msg("msgExitCancel", "Cancelar")}, this);
    if (choice == 0) {
        // A page that is not saved (cancelled, or its file could not be written) keeps the program open.
        for (int p : changed)
            if (!wall_->savePage(p))
                return false;
        return true;
    }
    return choice == 1;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // The main window's close ends the program, whatever other window is still open.
    QCoreApplication::exit(0);
}

void TMainForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    engine_->set_device_notice({});  // the engine's watch must not reach a window going away
    // 1.
    Timer1->stop();
    // 2.
    SaveSettings();
    // The cue window plays through this window's engine: its stream goes first.
    if (ctx_.fm_cue)
        ctx_.fm_cue->FormDestroy();
    // 4.
    closeSerialPort();
    // 5. The output devices of the main players.
    channels_->LiberaDevices(static_cast<std::uint32_t>(cfg.canal1), static_cast<std::uint32_t>(cfg.canal2));
    // 7.
    if (cfg.rec_log == QStringLiteral("1"))
        playLog_->writeEndLine();
    // The show is over: the last lines get a moment to reach the database; what does not
    // stays in the spool for the next start.
    if (playLogDb_)
        playLogDb_->stop(2000);
}

void TMainForm::startPlayLogDatabase()
{
    if (playLogDb_ || cfg.dbConninfo.isEmpty())
        return;
    PlayLogDatabaseConfig c;
    c.conninfo = cfg.dbConninfo;
    c.studio = cfg.studio;
    c.spoolFolder = ctx_.paths.settingsFolder + QStringLiteral("playlog-spool/");
    auto db = std::make_unique<PlayLogDatabase>(c);
    QString error;
    if (!db->start(&error)) {
        // The day files go on as ever; the top bar says why the database gets nothing.
        if (databaseMarker_) {
            databaseMarker_->setText(QStringLiteral("DB: ") + error);
            databaseMarker_->setVisible(true);
        }
        return;
    }
    playLogDb_ = std::move(db);
    if (Timer_database)
        Timer_database->start();
    showDatabaseState();
}

void TMainForm::showDatabaseState()
{
    if (!databaseMarker_ || !playLogDb_)
        return;
    auto text = [this](const char *name) {
        const auto *t = findChild<NamedText *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        return t ? t->text() : QString();
    };
    const PlayLogSenderStatus st = playLogDb_->status();
    QString shown;
    if (st.connected && st.waiting == 0)
        shown = text("tx_db_connected");
    else if (st.connected)
        shown = text("tx_db_sending").arg(st.waiting);
    else
        shown = text("tx_db_down").arg(st.waiting);
    // The reason goes to the tooltip only (no box during a show), without any password.
    const QString tip = st.lastError.isEmpty() ? conninfoForDisplay(cfg.dbConninfo) + QStringLiteral("\n") + cfg.studio
                                               : st.lastError;
    // Asked every second: only a change is shown, so a screen reader hears news, not a repeat.
    if (!databaseMarker_->isHidden() && databaseMarker_->text() == shown && databaseMarker_->toolTip() == tip &&
        databaseMarker_->property("good").toBool() == st.connected)
        return;
    databaseMarker_->setText(shown);
    databaseMarker_->setProperty("good", st.connected);
    databaseMarker_->setStyleSheet(st.connected
                                       ? QStringLiteral("color: #a0f0a0; padding: 2px 6px;")
                                       : QStringLiteral("background: #b06000; color: white; font-weight: bold; padding: 2px 8px; border-radius: 3px;"));
    databaseMarker_->setToolTip(tip);
    databaseMarker_->setAccessibleName(shown);
    databaseMarker_->setVisible(true);
}

void TMainForm::bt_configClick()
{
    if (ctx_.FM_config)
        ctx_.dialogs.runModal(*ctx_.FM_config, this);
    config_letras();
    config_serial();
    // The dialog may have changed the hour mode; the date is written again as well.
    if (clockPanel_)
        clockPanel_->settingsChanged();
}

void TMainForm::bt_logClick()
{
    if (ctx_.fm_log) {
        ctx_.fm_log->show();
        ctx_.fm_log->raise();
    }
}

void TMainForm::Info1Click()
{
    if (!ctx_.fm_sobre)
        return;
    ctx_.fm_sobre->adjustSize();
    ctx_.fm_sobre->move(frameGeometry().center() - ctx_.fm_sobre->rect().center());
    ctx_.dialogs.runModal(*ctx_.fm_sobre, this);
}

} // namespace qv
