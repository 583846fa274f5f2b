#pragma once
// The main window: the composition root of the operator's working surface. It owns the
// subsystems and keeps the handler names the rest of the program and the language files
// use; the behaviour itself lives in the subsystems.
#include "app_context.h"
#include "audio/audio_channels.h"
#include "audio/tags/tag_services.h"
#include "browser/favourites.h"
#include "browser/file_browser.h"
#include "carts/cart_loading.h"
#include "carts/cart_wall.h"
#include "core/settings.h"
#include "core/ticker.h"
#include "players/cart_firing.h"
#include "players/output_watch.h"
#include "players/player.h"
#include "players/sequencer.h"
#include "players/stop_all.h"
#include "remote/remote_command.h"
#include "log/play_log.h"
#include "log/play_log_database.h"
#include "jingles/jingle_loading.h"
#include "clock/clock_display.h"
#include "clock/time_announcer.h"

#include "windows/window_layout.h"
#include <QDate>

#include <QMainWindow>

class QLabel;
class QTimer;
class QSplitter;
class QToolBar;
class QToolButton;
class QFrame;
class QHBoxLayout;

namespace qv {

struct LanguageEntry;
struct NowPlayingSettings;
struct MidiSettings;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Shows the window the way the entry point does: FormShow first, so a first-run
    // configuration dialog comes before the window; false when the run must not go on.
    bool present();

    // Life of the window, in the order the platform calls them.
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormDestroy();

    // Buttons that only open other windows.
    void bt_configClick();
    void bt_logClick();
    void Info1Click();

    void LoadSettings();
    void SaveSettings();

    // Set when a start-up check failed: creation ran to its end and the program closes instead of working.
    bool endRequested() const { return endRequested_; }

    // Settings values as read at start (and changed by the program while it runs).
    AppSettings cfg;

    QDate startDate;
    QString dir_old;
    int vol_max3 = 0;

    // The subsystems this window composes.
    Engine &engine() { return *engine_; }
    AudioChannels &channels() { return *channels_; }
    CartWall &wall() { return *wall_; }
    Player &player1() { return *player1_; }
    Player &player2() { return *player2_; }
    CartFiring &firing() { return *firing_; }
    StopAll &stopAll() { return *stopAll_; }

    // Remote control (remote_wiring.cpp): an action from outside, done as the operator's
    // click does it (empty when done, else why not); the state as JSON; OSC when switched on.
    QString doRemote(const RemoteCommand &c);
    QByteArray remoteState();
    void startRemoteControl();
    void stopRemoteControl();
    // MIDI on `input` with the stored bindings; false (with why) when the port is not there.
    bool startMidi(const QString &input, QString *why);
    MidiSettings midiSettings(const QString &input);
    QString learnMidi(const QString &input, std::function<void(const QString &)> learned);
    // Publishes what goes on air with the settings as they are now (called again after a change).
    void startNowPlaying();
    NowPlayingSettings nowPlayingSettings() const;
    class OscServer *oscServer() const { return osc_; }
    class HttpRemote *httpRemote() const { return http_; }
    PlayerShared &shared() { return shared_; }
    TagServices &tags() { return tags_; }
    Sequencer &sequencer() { return *sequencer_; }
    PlayLog &playLog() { return *playLog_; }
    PlayLogDatabase *playLogDatabase() { return playLogDb_.get(); }
    // Opens the spool and starts sending when a database is configured.
    void startPlayLogDatabase();
    // The top bar's word on the database: connected, or how many lines wait.
    void showDatabaseState();
    FileBrowser &browser() { return *browser_; }
    CartLoader &loader() { return *loader_; }
    class BrowserPanel *browserPanel() { return browserPanel_; }
    JingleSet &jingles() { return *jingleSet_; }
    JinglePlayer &jinglePlayer() { return *jinglePlayer_; }
    JingleLoader &jingleLoader() { return *jingleLoader_; }
    class JinglePadView *jinglePad() { return jinglePad_; }
    TimeAnnouncer &announcer() { return *announcer_; }
    ClockDisplay &clockModel() { return *clockModel_; }
    class FileChecker &checker() { return *checker_; }
    class ClockPanel *clockPanel() { return clockPanel_; }

    // Thin entry points under the names the rest of the program uses.
    void bt_cart1Click(int n, bool ctrlHeld = false) { firing_->bt_cart1Click(n, ctrlHeld); }
    void AudioOpenPlay1(int indice) { player1_->AudioOpenPlay(indice); }
    void AudioOpenPlay2(int indice) { player2_->AudioOpenPlay(indice); }
    void muda_pagina(int nova_pag) { wall_->muda_pagina(nova_pag); }

    // The proportional layout (main_form_layout.cpp): the left panel's share of the
    // width and the fonts that follow the space.
    WindowLayout &windowLayout() { return layout_; }
    void FormResize();
    void BC_VSplitterMoved();
    void BC_HSplitterMoved();
    class PlayerView *playerView(int n) const { return n == 1 ? playerView1_ : playerView2_; }
    class CartWallView *cartWallView() const { return wallView_; }

    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer_jingle = nullptr;
    QTimer *Timer_duploclick = nullptr;
    QTimer *Timer_HC1 = nullptr;
    QTimer *Timer_HC2 = nullptr;
    // Looks once a second (on the clock's second) at what the engine noticed about the sound cards.
    QTimer *Timer_outputs = nullptr;
    void pollOutputs();

    // Keys, the serial fader start and the language (main_form_keys.cpp).
    void config_letras();
    void config_serial();
    void ComPortCTSChange(); // looks at the CTS line while the port is open
    void applyLanguageFile(bool mainWindowToo = true);
    // The main window (when asked), the configuration dialog and the catalogue.
    void applyEntries(const QList<LanguageEntry> &entries, bool mainWindowToo);
    // A file just chosen: every window of the program, shown or not.
    void applyLanguageEverywhere();
    QLabel *ComLed1 = nullptr;
    QTimer *Timer_serial = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createSubsystems();
    void createJinglePad();
    void createClock();
    // What the configuration dialog changes at once or at OK reaches the window's parts.
    void wireConfigDialog();
    void checkAudio();
    void buildPanels();
    void buildTopBar(class TOrv_GridPanelGradiente *bar);
    void createTimers();
    void requestEnd(const QString &message);
    void installHotkeys();
    QWidget *createComLed(QWidget *bar);
    void showComLed();
    void clickUnderPointer();
    void closeSerialPort();
    void watchDialogLanguage();
    QList<LanguageEntry> languageEntries();
    QString refusedLanguageFile_; // said once while it stays the one chosen
    // The windows after the main window, the configuration dialog and the catalogue.
    QList<QWidget *> otherWindows() const;
    class HotkeyFilter *hotkeys_ = nullptr;
    std::unique_ptr<class SerialLine> serialLine_;
    std::unique_ptr<class SerialTrigger> serial_;
    bool languageWatched_ = false;

    AppContext &ctx_;
    // First in, last out: the wall, the pad and the views ask it until they are gone.
    std::unique_ptr<class FileChecker> checker_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<AudioChannels> channels_;
    std::unique_ptr<CartWall> wall_;
    PlayerShared shared_;
    TagServices tags_;
    std::unique_ptr<QtTicker> ticker1_, ticker2_, tickerGuard_, tickerJingle_, tickerHC1_, tickerHC2_;
    std::unique_ptr<Player> player1_, player2_;
    std::unique_ptr<CartFiring> firing_;
    std::unique_ptr<PlayLog> playLog_;
    // The play log's copy in the station's database; null when none is configured.
    std::unique_ptr<PlayLogDatabase> playLogDb_;
    QLabel *databaseMarker_ = nullptr;
    QTimer *Timer_database = nullptr;
    std::unique_ptr<Sequencer> sequencer_;
    std::unique_ptr<StopAll> stopAll_;
    class OscServer *osc_ = nullptr;
    class HttpRemote *http_ = nullptr;
    class NowPlayingPublisher *nowPlaying_ = nullptr;
    class MidiRemote *midi_ = nullptr;
    QString midiInput_; // the port midi_ listens on
    // Runs `changed` whenever something the remote state shows may have changed.
    void followState(QObject *follower, const std::function<void()> &changed);
    std::unique_ptr<OutputWatch> outputWatch_;
    QLabel *outputMarker_ = nullptr;
    class CartWallView *wallView_ = nullptr;
    std::unique_ptr<FileBrowser> browser_;
    std::unique_ptr<CartLoader> loader_;
    std::unique_ptr<Favourites> favourites_;
    class BrowserPanel *browserPanel_ = nullptr;
    std::unique_ptr<JingleSet> jingleSet_;
    std::unique_ptr<JinglePlayer> jinglePlayer_;
    std::unique_ptr<JingleLoader> jingleLoader_;
    class JinglePadView *jinglePad_ = nullptr;
    std::unique_ptr<TimeAnnouncer> announcer_;
    std::unique_ptr<ClockDisplay> clockModel_;
    class ClockPanel *clockPanel_ = nullptr;
    void placeBrowser(QWidget *column);
    void placeClock(QWidget *column);
    void rememberNormalGeometry();
    // Brings the window with its frame inside the screen's work area (a first size from the
    // design, or one stored on a larger screen, can reach under the panel or off screen).
    void fitFrameIntoWorkArea();

    bool formShowDone_ = false;
    // Position (frame) and size (client area) of the window when neither maximised nor
    // minimised: what the settings keep, also for a run that ends maximised.
    QPoint normalPos_;
    QSize normalSize_;
    bool destroyed_ = false;
    bool endRequested_ = false;
    bool settingsWritable_ = true; // what the start-up check of the settings file found
    QSplitter *vSplitter_ = nullptr;
    QToolBar *wallTools_ = nullptr;
    QHBoxLayout *topRow_ = nullptr;
    QSplitter *hSplitter_ = nullptr;
    WindowLayout layout_;
    PlayerView *playerView1_ = nullptr, *playerView2_ = nullptr;
    void initLayout();
    void applyLayoutFonts(const LayoutFonts &fonts);
};

} // namespace qv
