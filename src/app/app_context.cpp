/*
 * Holds the run-wide context and builds the windows that follow the main window.
 * createSecondaryWindows fills the context's owners in a fixed order, because later windows take
 * earlier ones: the video screen takes the video player, the video window takes both, and the log
 * window's spin-report hook calls the report window. The configuration dialog's sound-card and
 * gain-control hooks are bound here to the engine and channel layer.
 */
#include "app_context.h"

#include "about_window.h"
#include "audio/audio_channels.h"
#include "windows/output_list.h"
#include "i18n/message_catalogue.h"
#include "i18n/standard_texts.h"
#include "reports/log_viewer.h"
#include "reports/spin_report_window.h"
#include "windows/config_dialog.h"
#include "windows/cue_window.h"
#include "windows/expand_panel.h"
#include "windows/tag_editor.h"
#include "windows/video_screen.h"
#include "windows/video_window.h"
#include "players/player.h"
#include "video/mpv_video_player.h"

namespace qv {

// The dialogs and clock are kept by reference, so both must outlive the context.
AppContext::AppContext(AppPaths p, IOperatorDialogs &d, IClock &c) : paths(std::move(p)), dialogs(d), clock(c) {}

AppContext::~AppContext() = default;

namespace {

// The dialog's sound-card and gain-control hooks need only the engine and the channel layer.
void wireSoundCards(TFM_config &dialog, Engine &engine, AudioChannels &channels)
{
    ConfigHooks &h = dialog.model().hooks;
    // Each hook captures the engine or channel layer by reference, so the hooks are valid only
    // while those live.
    h.listOutputs = [&engine] { return listOutputs(engine); };
    h.initDevice = [&engine](int device) { engine.init(device, 44100); };
    h.outputStatus = [&engine] { return outputStatusLines(engine); };
    h.agcSwitched = [&channels](bool on) { channels.agc.enabled = on; };
    // Copies each of the five values read from the settings into the channel layer's gain-control
    // parameters, field by field.
    h.agcValuesRead = [&channels](const AgcSettingValues &v) {
        channels.agc.params.target = v.target;
        channels.agc.params.quiet = v.quiet;
        channels.agc.params.rate = v.rate;
        channels.agc.params.gain = v.gain;
        channels.agc.params.delay = v.delay;
    };
}

} // namespace

void createSecondaryWindows(AppContext &ctx, const CueAudio &cue, TagServices *tags)
{
    ctx.fm_msg = std::make_unique<Tfm_msg>();
    new StandardTexts(*ctx.fm_msg); // Qt's own boxes and menus speak the catalogue's words from here on
    ctx.fm_sobre = std::make_unique<Tfm_sobre>();
    ctx.FM_config = std::make_unique<TFM_config>(cue.cfg, ctx.paths, ctx.dialogs);
    wireSoundCards(*ctx.FM_config, cue.engine, cue.channels);
    // Both read the logs folder as set at the moment of use.
    auto logsFolder = [&cfg = cue.cfg] { return cfg.logs; };
    ctx.fm_log = std::make_unique<Tfm_log>(logsFolder, ctx.clock, ctx.dialogs, cue.mainWindow);
    ctx.fm_cue = std::make_unique<Tfm_cue>(cue.engine, cue.channels, cue.cfg, ctx.dialogs, cue.mainWindow);
    // A factory set on the context wins; with none, an MpvVideoPlayer is made.
    ctx.videoPlayer = ctx.makeVideoPlayer ? ctx.makeVideoPlayer() : std::make_unique<MpvVideoPlayer>();
    ctx.Tela = std::make_unique<TTela>(ctx.videoPlayer.get());
    ctx.fm_report = std::make_unique<Tfm_report>(logsFolder, ctx.clock, ctx.dialogs, nullptr, cue.mainWindow);
    // The connection string is read from the settings each time it is asked for, so a later change
    // in the configuration dialog is seen.
    ctx.fm_report->setDatabase([&cfg = cue.cfg] { return cfg.dbConninfo; });
    // Showing and then raising brings the report window to the front even when it is already open.
    ctx.fm_log->onSpinReport = [report = ctx.fm_report.get()] {
        report->show();
        report->raise();
    };
    // The video window works on the players' shared video state and the configured monitor output,
    // both by the references held in cue.
    ctx.form_video = std::make_unique<Tform_video>(*ctx.videoPlayer, *ctx.Tela, cue.shared.video_state, cue.cfg.monitor_out, ctx.dialogs);
    ctx.form_tag = std::make_unique<Tform_tag>(tags, ctx.dialogs);
    ctx.Form_ajuste = std::make_unique<TForm_ajuste>();
}

} // namespace qv
