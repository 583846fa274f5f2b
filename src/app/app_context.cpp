#include "app_context.h"

#include "about_window.h"
#include "i18n/message_catalogue.h"
#include "windows/config_dialog.h"
#include "windows/cue_window.h"
#include "windows/shell_window.h"

namespace qv {

AppContext::AppContext(AppPaths p, IOperatorDialogs &d, IClock &c) : paths(std::move(p)), dialogs(d), clock(c) {}

AppContext::~AppContext() = default;

void createSecondaryWindows(AppContext &ctx, const CueAudio &cue)
{
    ctx.fm_msg = std::make_unique<Tfm_msg>();
    ctx.fm_sobre = std::make_unique<Tfm_sobre>();
    ctx.FM_config = std::make_unique<TFM_config>(ctx.paths.settingsFile());
    ctx.fm_log = std::make_unique<Tfm_log>();
    ctx.fm_cue = std::make_unique<Tfm_cue>(cue.engine, cue.channels, cue.cfg, ctx.dialogs, cue.mainWindow);
    ctx.Tela = std::make_unique<TTela>();
    ctx.fm_report = std::make_unique<Tfm_report>();
    ctx.form_video = std::make_unique<Tform_video>();
    ctx.form_tag = std::make_unique<Tform_tag>();
    ctx.Form_ajuste = std::make_unique<TForm_ajuste>();
}

} // namespace qv
