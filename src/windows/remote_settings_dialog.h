#pragma once
// Remote control (OSC, HTTP and the web wall) and now playing (a file and an Icecast
// stream's title), opened from the configuration dialog. What it holds is stored by the
// configuration's OK, with everything else; its own Cancel keeps what it was shown.
#include "windows/config_model.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace qv {

class RemoteSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit RemoteSettingsDialog(QWidget *parent = nullptr);

    void render(const RemoteControls &r);
    RemoteControls values() const;

    // The MIDI input ports there are, for the list to choose from.
    std::function<QStringList()> midiPorts;
    // Hands the next pad pressed on `input` to `learned` as "note 1 36"; returns why it
    // cannot (no such port), or empty while it waits.
    std::function<QString(const QString &input, std::function<void(const QString &trigger)> learned)> learnMidi;
    std::function<void()> cancelLearning;

protected:
    void done(int result) override;

private:
    QString text(const char *name) const;
    void learnClick();
    void learned(const QString &trigger, const QString &action);

    QCheckBox *ck_osc_ = nullptr, *ck_http_ = nullptr, *ck_np_jingles_ = nullptr;
    QSpinBox *sp_osc_port_ = nullptr, *sp_http_port_ = nullptr, *sp_ice_port_ = nullptr;
    QLineEdit *ed_bind_ = nullptr, *ed_token_ = nullptr, *ed_np_file_ = nullptr, *ed_np_template_ = nullptr,
              *ed_ice_host_ = nullptr, *ed_ice_mount_ = nullptr, *ed_ice_user_ = nullptr, *ed_ice_password_ = nullptr;
    QComboBox *cb_midi_input_ = nullptr;
    QListWidget *lw_midi_map_ = nullptr;
    QLineEdit *ed_midi_action_ = nullptr;
    QLabel *lb_midi_status_ = nullptr;
};

} // namespace qv
