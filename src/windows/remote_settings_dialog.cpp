/*
 * Builds the modal dialog for remote control, now playing, the Icecast title and the MIDI
 * bindings, and moves its values in and out as one RemoteControls. render fills every field, and
 * values reads them back in the same shape. The owner supplies midiPorts, learnMidi and
 * cancelLearning; without them the port list stays empty, and Learn reports that MIDI is not
 * available. A Learn click hands the typed action to learnMidi and waits, and learned adds the pad
 * it reports to the binding list. done stops any learning that is still waiting, whichever way the
 * dialog closes.
 */
#include "windows/remote_settings_dialog.h"

#include "i18n/language_file.h"
#include "i18n/named_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

RemoteSettingsDialog::RemoteSettingsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlg_remote"));
    setWindowTitle(QStringLiteral("Remote control and now playing"));
    setAccessibleName(windowTitle());
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    // Group boxes stack in the dialog's column in the order they are made, and their rows go into
    // the returned form. The padding spaces in a caption stay on screen but are trimmed from its
    // spoken name.
    const auto group = [this, layout](const char *name, const QString &caption) {
        auto *g = new QGroupBox(caption, this);
        g->setObjectName(QString::fromLatin1(name));
        g->setAccessibleName(caption.trimmed());
        layout->addWidget(g);
        return new QFormLayout(g);
    };
    // Each field has its caption as a label of its own (a language file reaches it by name)
    // and as its spoken name.
    const auto row = [](QFormLayout *form, const char *name, const QString &caption, QWidget *field) {
        // The label takes the field's name with "lb_" in front. As the field's buddy, the label's
        // shortcut moves focus to the field.
        auto *l = new QLabel(caption, field->parentWidget());
        l->setObjectName(QStringLiteral("lb_") + QString::fromLatin1(name));
        l->setBuddy(field);
        field->setObjectName(QString::fromLatin1(name));
        field->setAccessibleName(spokenText(caption));
        // An editable list types into a box of its own, which a screen reader names too.
        if (auto *box = qobject_cast<QComboBox *>(field); box && box->lineEdit())
            box->lineEdit()->setAccessibleName(spokenText(caption));
        form->addRow(l, field);
    };
    const auto check = [](QFormLayout *form, const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, form->parentWidget());
        c->setObjectName(QString::fromLatin1(name));
        c->setAccessibleName(spokenText(caption));
        form->addRow(c);
        return c;
    };
    // Every port box accepts 1 to 65535, so a port outside that range given to render is clamped
    // by the spin box.
    const auto port = [](QFormLayout *form) {
        auto *s = new QSpinBox(form->parentWidget());
        s->setRange(1, 65535);
        return s;
    };
    // A secret box echoes dots, and its hints ask an on-screen keyboard neither to predict nor to
    // show what is typed.
    const auto edit = [](QFormLayout *form, bool secret = false) {
        auto *e = new QLineEdit(form->parentWidget());
        if (secret) {
            e->setEchoMode(QLineEdit::Password);
            e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
        }
        return e;
    };

    // The spaces around a caption pad it on screen. group trims them for the spoken name, so "
    // REMOTE CONTROL " is read as "REMOTE CONTROL".
    QFormLayout *remote = group("gb_remote", QStringLiteral(" REMOTE CONTROL "));
    ck_osc_ = check(remote, "ck_osc", QStringLiteral("OSC over UDP"));
    row(remote, "sp_osc_port", QStringLiteral("OSC port:"), sp_osc_port_ = port(remote));
    ck_http_ = check(remote, "ck_http", QStringLiteral("HTTP, WebSocket and the web cart wall"));
    row(remote, "sp_http_port", QStringLiteral("HTTP port:"), sp_http_port_ = port(remote));
    row(remote, "ed_bind", QStringLiteral("Listen on address:"), ed_bind_ = edit(remote));
    ed_bind_->setToolTip(QStringLiteral("127.0.0.1 takes this computer only; any other address needs the access token"));
    row(remote, "ed_token", QStringLiteral("Access token:"), ed_token_ = edit(remote, true));

    QFormLayout *np = group("gb_now_playing", QStringLiteral(" NOW PLAYING "));
    row(np, "ed_np_file", QStringLiteral("File:"), ed_np_file_ = edit(np));
    ed_np_file_->setToolTip(QStringLiteral("Written whole at every start on the players; empty writes no file"));
    row(np, "ed_np_template", QStringLiteral("Template:"), ed_np_template_ = edit(np));
    ed_np_template_->setPlaceholderText(QStringLiteral("{artist} - {title}"));
    ed_np_template_->setToolTip(QStringLiteral("{artist} {title} {caption} {duration} {channel} {next}"));
    ck_np_jingles_ = check(np, "ck_np_jingles", QStringLiteral("Jingles too"));

    QFormLayout *ice = group("gb_icecast", QStringLiteral(" ICECAST STREAM TITLE "));
    row(ice, "ed_ice_host", QStringLiteral("Server:"), ed_ice_host_ = edit(ice));
    ed_ice_host_->setToolTip(QStringLiteral("Empty sends no title"));
    row(ice, "sp_ice_port", QStringLiteral("Port:"), sp_ice_port_ = port(ice));
    row(ice, "ed_ice_mount", QStringLiteral("Mount:"), ed_ice_mount_ = edit(ice));
    row(ice, "ed_ice_user", QStringLiteral("User:"), ed_ice_user_ = edit(ice));
    row(ice, "ed_ice_password", QStringLiteral("Password:"), ed_ice_password_ = edit(ice, true));

    // Texts of the MIDI learning, under names a language file reaches.
    const std::pair<const char *, QString> texts[] = {
        {"tx_midi_action_first", QStringLiteral("Type the action first, such as cart/fire 1")},
        {"tx_midi_press", QStringLiteral("Press a pad or button on the controller...")},
        {"tx_midi_learned", QStringLiteral("Learned: %1")},
        {"tx_midi_unavailable", QStringLiteral("MIDI is not available")},
    };
    // Each text becomes a direct child of the dialog, which is where text() looks for it by name.
    // The dialog owns these objects, so nothing keeps them.
    for (const auto &[name, t] : texts)
        new NamedText(name, t, this);

    QFormLayout *midi = group("gb_midi", QStringLiteral(" MIDI "));
    cb_midi_input_ = new QComboBox(midi->parentWidget());
    // Editable must be set before row(): only an editable combo has a line edit, and row gives
    // that line edit a spoken name only if it already exists.
    cb_midi_input_->setEditable(true);
    row(midi, "cb_midi_input", QStringLiteral("Input port:"), cb_midi_input_);
    cb_midi_input_->setToolTip(QStringLiteral("Part of the controller's port name; empty switches MIDI off"));
    lw_midi_map_ = new QListWidget(midi->parentWidget());
    lw_midi_map_->setMaximumHeight(90);
    row(midi, "lw_midi_map", QStringLiteral("Bindings:"), lw_midi_map_);
    ed_midi_action_ = edit(midi);
    ed_midi_action_->setPlaceholderText(QStringLiteral("cart/fire 1"));
    row(midi, "ed_midi_action", QStringLiteral("Action:"), ed_midi_action_);
    ed_midi_action_->setToolTip(QStringLiteral("cart/fire n, jingle/fire n, player/stop 1, auto 1, page n, stopall ..."));
    auto *learnRow = new QHBoxLayout;
    auto *learn = new QPushButton(QStringLiteral("Learn"), midi->parentWidget());
    learn->setObjectName(QStringLiteral("bt_midi_learn"));
    learn->setAccessibleName(spokenText(learn->text()));
    // Neither button is auto-default. Otherwise, once focused, it would become the button that
    // Enter in a box presses, in place of OK.
    learn->setAutoDefault(false);
    auto *remove = new QPushButton(QStringLiteral("Remove"), midi->parentWidget());
    remove->setObjectName(QStringLiteral("bt_midi_remove"));
    remove->setAccessibleName(spokenText(remove->text()));
    remove->setAutoDefault(false);
    lb_midi_status_ = new QLabel(midi->parentWidget());
    lb_midi_status_->setObjectName(QStringLiteral("lb_midi_status"));
    learnRow->addWidget(learn);
    learnRow->addWidget(remove);
    // The status label takes the stretch, so long messages use the rest of the row.
    learnRow->addWidget(lb_midi_status_, 1);
    midi->addRow(learnRow);
    connect(learn, &QPushButton::clicked, this, &RemoteSettingsDialog::learnClick);
    // Deletes the selected binding. With nothing selected, currentItem is null and deleting it
    // does nothing.
    connect(remove, &QPushButton::clicked, this, [this] { delete lw_midi_map_->currentItem(); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bb_remote"));
    for (QAbstractButton *b : buttons->buttons())
        b->setAccessibleName(spokenText(QString(b->text()).remove(u'&'))); // without its shortcut mark
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Fills every field from r. The port list is rebuilt from midiPorts on each call, and the saved
// input is then set as text. A saved port that is not listed now still shows, and the status line
// is cleared of any earlier message.
void RemoteSettingsDialog::render(const RemoteControls &r)
{
    ck_osc_->setChecked(r.osc);
    sp_osc_port_->setValue(r.oscPort);
    ck_http_->setChecked(r.http);
    sp_http_port_->setValue(r.httpPort);
    ed_bind_->setText(r.bind);
    ed_token_->setText(r.token);
    ed_np_file_->setText(r.nowPlayingFile);
    ed_np_template_->setText(r.nowPlayingTemplate);
    ck_np_jingles_->setChecked(r.nowPlayingJingles);
    ed_ice_host_->setText(r.icecastHost);
    sp_ice_port_->setValue(r.icecastPort);
    ed_ice_mount_->setText(r.icecastMount);
    ed_ice_user_->setText(r.icecastUser);
    ed_ice_password_->setText(r.icecastPassword);
    cb_midi_input_->clear();
    if (midiPorts)
        cb_midi_input_->addItems(midiPorts());
    cb_midi_input_->setCurrentText(r.midiInput);
    lw_midi_map_->clear();
    lw_midi_map_->addItems(r.midiMap);
    lb_midi_status_->clear();
}

// Reads every field back. The ports always lie in 1..65535. midiMap is the binding list's lines,
// each "trigger action", in list order.
RemoteControls RemoteSettingsDialog::values() const
{
    RemoteControls r;
    r.osc = ck_osc_->isChecked();
    r.oscPort = sp_osc_port_->value();
    r.http = ck_http_->isChecked();
    r.httpPort = sp_http_port_->value();
    r.bind = ed_bind_->text();
    r.token = ed_token_->text();
    r.nowPlayingFile = ed_np_file_->text();
    r.nowPlayingTemplate = ed_np_template_->text();
    r.nowPlayingJingles = ck_np_jingles_->isChecked();
    r.icecastHost = ed_ice_host_->text();
    r.icecastPort = sp_ice_port_->value();
    r.icecastMount = ed_ice_mount_->text();
    r.icecastUser = ed_ice_user_->text();
    r.icecastPassword = ed_ice_password_->text();
    r.midiInput = cb_midi_input_->currentText();
    for (int i = 0; i < lw_midi_map_->count(); ++i)
        r.midiMap << lw_midi_map_->item(i)->text();
    return r;
}

QString RemoteSettingsDialog::text(const char *name) const
{
    // Only direct children are searched. A name with no NamedText gives an empty string, so the
    // status line then shows nothing.
    const auto *t = findChild<NamedText *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    return t ? t->text() : QString();
}

void RemoteSettingsDialog::learnClick()
{
    // Inner whitespace collapses to single spaces, so "cart/fire   1" is bound as "cart/fire 1".
    const QString action = ed_midi_action_->text().simplified();
    if (action.isEmpty()) {
        lb_midi_status_->setText(text("tx_midi_action_first"));
        return;
    }
    if (!learnMidi) {
        lb_midi_status_->setText(text("tx_midi_unavailable"));
        return;
    }
    // The pad can be reported after the dialog is gone. QPointer then reads null, and learned is
    // not called on a destroyed dialog.
    QPointer<RemoteSettingsDialog> self(this);
    // An empty answer means learnMidi is waiting for a pad. Anything else is its reason for
    // refusing, and that reason is shown as it stands.
    const QString refusal = learnMidi(cb_midi_input_->currentText().trimmed(), [self, action](const QString &trigger) {
        if (self)
            self->learned(trigger, action);
    });
    lb_midi_status_->setText(refusal.isEmpty() ? text("tx_midi_press") : refusal);
}

void RemoteSettingsDialog::learned(const QString &trigger, const QString &action)
{
    // One action per pad: a pad learned again takes the new one.
    for (int i = lw_midi_map_->count() - 1; i >= 0; --i)
        if (lw_midi_map_->item(i)->text().startsWith(trigger + u' '))
            delete lw_midi_map_->takeItem(i);
    lw_midi_map_->addItem(trigger + u' ' + action);
    lb_midi_status_->setText(text("tx_midi_learned").arg(trigger + u' ' + action));
}

void RemoteSettingsDialog::done(int result)
{
    // OK and Cancel reach done through accept and reject, and so does Escape. Because of this, a
    // pad still awaited is given up on every close.
    if (cancelLearning)
        cancelLearning();
    QDialog::done(result);
}

} // namespace qv
