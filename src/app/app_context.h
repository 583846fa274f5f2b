#pragma once
// What the windows of one run share: where files live, the side-effect interfaces,
// the run flag and the windows created after the main window.
#include "audio/audio_types.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/operator_dialogs.h"

#include <functional>
#include <memory>

class QWidget;

namespace qv {

class Engine;
class AudioChannels;
struct AppSettings;
class Tfm_msg;
class Tfm_sobre;
class TFM_config;
class Tfm_log;
class Tfm_cue;
class TTela;
class Tfm_report;
class Tform_video;
class Tform_tag;
class TagServices;
class TForm_ajuste;
class IVideoPlayer;
struct PlayerShared;

struct AppContext {
    AppContext(AppPaths p, IOperatorDialogs &d, IClock &c);
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    AppPaths paths;
    IOperatorDialogs &dialogs;
    IClock &clock;

    // The audio engine's set-up; tests ask for a manual engine driven by simulated time.
    EngineConfig engineConfig;

    // The background file check: its share of one core and whether it runs at idle
    // priority (tests on a busy machine ask for one that is never starved).
    double checkShare = 0.04;
    bool checkAtIdlePriority = true;

    // Makes the video player; tests give a fake, the program the libmpv one.
    std::function<std::unique_ptr<IVideoPlayer>()> makeVideoPlayer;

    // False until the splash has closed; false again when the first run is left without OK.
    // While it is false the main window closes at once and asks nothing.
    bool run_ok = false;

    // Created once after the main window, in this order, and kept for the whole run.
    std::unique_ptr<Tfm_msg> fm_msg;
    std::unique_ptr<Tfm_sobre> fm_sobre;
    std::unique_ptr<TFM_config> FM_config;
    std::unique_ptr<Tfm_log> fm_log;
    std::unique_ptr<Tfm_cue> fm_cue;
    // Before the screen that hosts its picture, so it outlives it.
    std::unique_ptr<IVideoPlayer> videoPlayer;
    std::unique_ptr<TTela> Tela;
    std::unique_ptr<Tfm_report> fm_report;
    std::unique_ptr<Tform_video> form_video;
    std::unique_ptr<Tform_tag> form_tag;
    std::unique_ptr<TForm_ajuste> Form_ajuste;

    ~AppContext();
};

// What the cue window plays through: the main window's engine, channel layer and
// settings, and the main window it opens centred on. The configuration dialog changes
// the same settings.
struct CueAudio {
    Engine &engine;
    AudioChannels &channels;
    AppSettings &cfg;
    QWidget *mainWindow = nullptr;
    // The players' video state, which the video window hands back when it closes.
    PlayerShared &shared;
};

// Creates the windows that follow the main window, in the start-up order. `tags` is the
// main window's tag service, which the tag editor shares.
void createSecondaryWindows(AppContext &ctx, const CueAudio &cue, TagServices *tags = nullptr);

} // namespace qv
