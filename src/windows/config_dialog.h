#pragma once
// The configuration dialog: sound cards, mix and fade times, hotkeys, serial trigger, AGC,
// loudness, cart colours, folders and the language file. It renders a ConfigModel and hands the
// operator's actions to it; what the model does outside the settings is wired by the main
// window through model().hooks. Created once and kept; every showing starts from the
// settings as they stand.
#include "core/app_paths.h"
#include "core/operator_dialogs.h"
#include "windows/config_model.h"
#include "windows/config_platform.h"

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;

class QKeySequenceEdit;
class QSpinBox;
class QDoubleSpinBox;
class QTimer;

namespace qv {

class ColourButton;

class TFM_config : public QDialog {
    Q_OBJECT
public:
    // `platform` null: the desktop's own folder picker and editor.
    TFM_config(AppSettings &cfg, const AppPaths &paths, IOperatorDialogs &dialogs,
               IConfigPlatform *platform = nullptr, QWidget *parent = nullptr);
    ~TFM_config() override;

    ConfigModel &model() { return model_; }

    // The handlers, under the names the language files and the rest of the program use.
    void FormShow();
    void bt_okClick();
    void bt_cancelClick();
    void bt_corfonteClick();
    void bt_corfundoClick();
    void bt_local_logClick();
    void bt_local_scriptsClick();
    void bt_pasta_timeClick();
    // "Language" > "Load": the installed language files by name; choosing one applies it.
    void fillLanguageMenu();
    void Linguagem1Click(const QString &path);
    void Edit1Click();

    // What the controls hold now.
    ConfigControls controls() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    // A text of the dialog's own that a language file may replace (NamedText).
    QString text(const char *name) const;
    void render(const ConfigControls &c);
    void renderPreview();
    void renderOutputs();
    void showCueOnAir();

    ConfigModel model_;
    AppPaths paths_;
    IOperatorDialogs &dialogs_;
    std::unique_ptr<IConfigPlatform> ownPlatform_;
    IConfigPlatform *platform_;

    std::array<QComboBox *, kDeviceLists> devices_{};
    std::array<QLineEdit *, kTimeFields> times_{};
    std::array<QString, kTimeFields> timeCaptions_;
    std::array<QLabel *, kTimeFields> timeLabels_{};
    QMenu *languageFiles_ = nullptr;
    QCheckBox *ck_log_ = nullptr, *ck_letras_ = nullptr, *ck_function_ = nullptr, *ck_serial_ = nullptr,
              *ck_agc_ = nullptr, *ck_stopblank_ = nullptr, *ck_tag_ = nullptr, *ck_clock_ = nullptr;
    QLineEdit *ed_serial_port_ = nullptr, *Ed_pastalogs_ = nullptr, *ed_pastascripts_ = nullptr,
              *ed_pasta_time_ = nullptr;
    QFrame *gr_font_ = nullptr;
    QLabel *lb_font_ = nullptr;
    QSpinBox *sp_server_buffer_ = nullptr;
    QCheckBox *ck_countdown_ = nullptr;
    QSpinBox *sp_ending_soon_ = nullptr;
    QKeySequenceEdit *ed_stop_all_key_ = nullptr;
    class RemoteSettingsDialog *remoteDialog_ = nullptr;
    RemoteControls remote_; // what the remote dialog holds until OK stores it
    QCheckBox *ck_norm_players_ = nullptr, *ck_norm_jingles_ = nullptr, *ck_norm_cue_ = nullptr,
              *ck_lufs_column_ = nullptr;
    QDoubleSpinBox *sp_target_lufs_ = nullptr, *sp_max_boost_ = nullptr;
    QLabel *lb_cue_on_air_ = nullptr; // shown while the cue list names an on-air card
    QLabel *lb_outputs_ = nullptr;  // each playing output's buffer, latency and underruns
    QTimer *outputsTimer_ = nullptr;
    ColourButton *bt_ok_ = nullptr, *bt_cancel_ = nullptr;
};

} // namespace qv
