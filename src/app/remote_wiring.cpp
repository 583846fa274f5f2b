// The main window's remote control: each action from outside does what the operator's
// click or key does, and the state goes out as JSON.
#include "main_form.h"

#include "carts/cart_spoken.h"
#include "carts/cart_wall_view.h"
#include "controls/torv_par_button.h"
#include "jingles/jingle_pad_view.h"
#include "remote/http_remote.h"
#include "remote/midi_remote.h"
#include "remote/osc_server.h"
#include "windows/cue_window.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <cstdio>

namespace qv {

namespace {

// Presses the named button under root as the operator would, so all of the button's own checks
// run. It returns false when no such button exists.
bool click(QWidget *root, const QString &name)
{
    auto *b = root->findChild<QAbstractButton *>(name);
    if (!b)
        return false;
    b->click();
    return true;
}

// A player with stream 0 and no cart is reported as empty. Otherwise the engine's state for its
// stream is mapped, and any state other than playing or paused counts as stopped.
QString stateName(Player &p, Engine &engine)
{
    if (p.stream() == 0 && !p.holdsCart())
        return QStringLiteral("empty");
    switch (engine.state(p.stream())) {
    case StreamState::Playing: return QStringLiteral("playing");
    case StreamState::Paused: return QStringLiteral("paused");
    default: return QStringLiteral("stopped");
    }
}

// These lower-case names appear in the remote state JSON; a value not listed gives an empty
// string.
QString cartStateName(CartState s)
{
    switch (s) {
    case CartState::Empty: return QStringLiteral("empty");
    case CartState::Ready: return QStringLiteral("ready");
    case CartState::Missing: return QStringLiteral("missing");
    case CartState::Damaged: return QStringLiteral("damaged");
    case CartState::Loaded: return QStringLiteral("loaded");
    case CartState::OnAir: return QStringLiteral("onair");
    }
    return {};
}

} // namespace

// Runs one remote command through the same buttons and methods the operator uses. An empty result
// means done; any other text is the reason it was not done.
QString TMainForm::doRemote(const RemoteCommand &c)
{
    // Slot 0 is null so that players[c.n] takes channel numbers directly; the player actions rely
    // on c.n being 1 or 2.
    Player *players[] = {nullptr, player1_.get(), player2_.get()};
    switch (c.action) {
    case RemoteAction::FireCart:
        // Page 0 means the page on screen. Any other page is shown first by clicking its bt_pageN
        // button, so c.n then names a cart on that page.
        if (c.page != 0 && c.page != wall_->page)
            click(this, QStringLiteral("bt_page%1").arg(c.page));
        if (!wallView_)
            return QStringLiteral("The wall is not shown");
        wallView_->cartButton(c.n)->click(); // the firing guard included
        return {};
    case RemoteAction::CueCart: {
        const CartRow row = wall_->row(c.n);
        if (row.file.isEmpty())
            return QStringLiteral("Cart %1 is empty").arg(c.n);
        // Cueing only previews the file when a cue window exists; otherwise nothing happens and no
        // error text is returned.
        if (ctx_.fm_cue)
            ctx_.fm_cue->showFile(row.folder + row.file);
        return {};
    }
    case RemoteAction::FireJingle:
        if (!jinglePad_)
            return QStringLiteral("The jingle pad is not shown");
        jinglePad_->jingleButton(c.n)->click();
        return {};
    // Stopping is what a click on the player's file label does.
    case RemoteAction::StopPlayer: players[c.n]->lblfileClick(); return {};
    case RemoteAction::PausePlayer: click(this, QStringLiteral("bt_pause%1").arg(c.n)); return {};
    case RemoteAction::FadePlayer: players[c.n]->fade_stop(); return {};
    // The sequencer tells the switches on screen itself.
    case RemoteAction::SetFade: sequencer_->chk_fadeClick(c.on); return {};
    case RemoteAction::SetMix: sequencer_->CHK_MIXClick(c.on); return {};
    case RemoteAction::SetAuto: sequencer_->CHK_AUTOClick(c.on); return {};
    case RemoteAction::SetMic:
        // bt_micClick toggles the mic, so it is called only when the current state differs from
        // the one asked for; repeating a command changes nothing.
        if (shared_.micOn != c.on)
            sequencer_->bt_micClick();
        return {};
    case RemoteAction::ShowPage: click(this, QStringLiteral("bt_page%1").arg(c.n)); return {};
    case RemoteAction::StopAll: stopAll_->press(); return {};
    }
    return {};
}

// Builds the compact JSON sent to remotes: each player's channel, title, times, state and end
// warning, the carts of the current page, the jingle pad, and the auto, mix, fade and mic
// switches.
QByteArray TMainForm::remoteState()
{
    QJsonObject state;
    QJsonArray players;
    for (Player *p : {player1_.get(), player2_.get()}) {
        players.append(QJsonObject{{QStringLiteral("channel"), p->traits.n},
                                   {QStringLiteral("title"), QString(p->display.title).trimmed()},
                                   {QStringLiteral("elapsed"), p->display.elapsed},
                                   {QStringLiteral("remaining"), p->display.remain},
                                   {QStringLiteral("state"), stateName(*p, *engine_)},
                                   {QStringLiteral("endingSoon"), p->display.warning}});
    }
    state[QStringLiteral("players")] = players;
    QJsonArray carts;
    for (int n = 1; n <= kCartsPerPage; ++n) {
        const CartView &v = wall_->cart(n);
        carts.append(QJsonObject{{QStringLiteral("n"), n},
                                 {QStringLiteral("caption"), QString(v.caption).replace(QStringLiteral("&&"), QStringLiteral("&"))},
                                 {QStringLiteral("length"), v.duration},
                                 {QStringLiteral("state"), cartStateName(cartState(v))}});
    }
    state[QStringLiteral("page")] = wall_->page;
    state[QStringLiteral("carts")] = carts;
    QJsonArray jingles;
    for (int n = 1; n <= kJingles; ++n)
        jingles.append(QJsonObject{{QStringLiteral("n"), n},
                                   {QStringLiteral("caption"), QString(jingleSet_->button(n).caption).replace(QStringLiteral("&&"), QStringLiteral("&"))},
                                   {QStringLiteral("playing"), jinglePlayer_->playing == n}});
    state[QStringLiteral("jingles")] = jingles;
    state[QStringLiteral("jingle")] = jinglePlayer_->playing;
    state[QStringLiteral("auto")] = wall_->autoOn;
    // Mix and fade count as on only when the stored setting is exactly "1".
    state[QStringLiteral("mix")] = cfg.mix == QStringLiteral("1");
    state[QStringLiteral("fade")] = cfg.fade == QStringLiteral("1");
    state[QStringLiteral("mic")] = shared_.micOn;
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

// Starts each of HTTP, MIDI and OSC that the settings enable and that is not running yet; calling
// this again leaves running ones alone.
void TMainForm::startRemoteControl()
{
    // An empty setting binds to loopback, so remotes must run on this machine unless an address is
    // set. A text that is not an address gives a null address, which wire reports.
    const QHostAddress bind(cfg.remoteBind.isEmpty() ? QStringLiteral("127.0.0.1") : cfg.remoteBind);
    // Both ways in do the same actions and show the same state; one that cannot listen says why.
    const auto wire = [&](auto *server, const QString &kind, const auto &listen) {
        server->execute = [this](const RemoteCommand &c) { return doRemote(c); };
        server->stateJson = [this] { return remoteState(); };
        // Server reports go to standard error, not to the operator's notices.
        server->report = [](const QString &text) { std::fprintf(stderr, "quelvora: %s\n", qPrintable(text)); };
        QString error;
        if (bind.isNull() || !listen(error)) {
            ctx_.dialogs.error(error.isEmpty() ? QStringLiteral("%1: %2 is not an address to listen on").arg(kind, cfg.remoteBind)
                                               : error);
            delete server;
            return false;
        }
        followState(server, [server] { server->stateChanged(); });
        return true;
    };
    if (cfg.http && !http_) {
        http_ = new HttpRemote(this);
        if (!wire(http_, QStringLiteral("HTTP"),
                  [&](QString &e) { return http_->start(bind, quint16(cfg.httpPort), cfg.remoteToken, &e); }))
            http_ = nullptr;
    }
    if (!cfg.midiInput.isEmpty() && !midi_) {
        QString why;
        // midiInput_ records the port in use, which learnMidi compares against; a failure becomes
        // a "midi" topic notice, so repeats replace one another.
        if (startMidi(cfg.midiInput, &why))
            midiInput_ = cfg.midiInput;
        else
            ctx_.dialogs.status(QStringLiteral("midi"), why, false);
    }
    if (cfg.osc && !osc_) {
        osc_ = new OscServer(this);
        if (!wire(osc_, QStringLiteral("OSC"),
                  [&](QString &e) { return osc_->listen(bind, quint16(cfg.oscPort), cfg.remoteToken, &e); }))
            osc_ = nullptr;
    }
}

void TMainForm::stopRemoteControl()
{
    // Their state connections go with them.
    delete http_;
    // Pointers are nulled so that a later startRemoteControl creates the servers again.
    http_ = nullptr;
    delete osc_;
    osc_ = nullptr;
    delete midi_;
    midi_ = nullptr;
}

// Collects the ports, API and bindings for one MIDI input. Map lines that parseMidiBinding rejects
// are listed with their reasons in one notice, and the valid bindings are still used.
MidiSettings TMainForm::midiSettings(const QString &input)
{
    MidiSettings m;
    m.input = input;
    m.output = cfg.midiOutput;
    m.api = cfg.midiApi;
    QStringList unused;
    for (const QString &line : std::as_const(cfg.midiMap)) {
        QString why;
        if (const auto b = parseMidiBinding(line, &why))
            m.bindings << *b;
        else
            unused << QStringLiteral("\"%1\": %2").arg(line, why);
    }
    if (!unused.isEmpty())
        ctx_.dialogs.status(QStringLiteral("midi"), QStringLiteral("MIDI bindings not used:\n") + unused.join(u'\n'), false);
    return m;
}

bool TMainForm::startMidi(const QString &input, QString *why)
{
    // Any previous MIDI remote is replaced, so midi_ holds one at a time.
    delete midi_;
    midi_ = new MidiRemote(this);
    midi_->execute = [this](const RemoteCommand &c) { return doRemote(c); };
    midi_->report = [this](const QString &text) { ctx_.dialogs.status(QStringLiteral("midi"), text, false); };
    // Missing and damaged carts share the fault light.
    midi_->cartLight = [this](int n) {
        switch (cartState(wall_->cart(n))) {
        case CartState::Empty: return kPadOff;
        case CartState::Ready: return kPadReady;
        case CartState::Missing:
        case CartState::Damaged: return kPadFault;
        case CartState::Loaded: return kPadWaiting;
        case CartState::OnAir: return kPadOnAir;
        }
        return kPadOff;
    };
    // A playing jingle lights as on air before anything else is checked; then empty means off, and
    // a not-ok jingle shows fault, otherwise ready.
    midi_->jingleLight = [this](int n) {
        if (jinglePlayer_->playing == n)
            return kPadOnAir;
        if (jingleSet_->isEmpty(n))
            return kPadOff;
        return jingleSet_->isNok(n) ? kPadFault : kPadReady;
    };
    // On failure start has filled why, and midi_ is left null.
    if (!midi_->start(midiSettings(input), why)) {
        delete midi_;
        midi_ = nullptr;
        return false;
    }
    followState(midi_, [this] { midi_->stateChanged(); });
    return true;
}

// Starts MIDI learning on the given port and returns empty, or returns the reason it could not;
// learned receives each trigger as text.
QString TMainForm::learnMidi(const QString &input, std::function<void(const QString &)> learned)
{
    // Learning listens on the port the dialog names, which may not be the one in use yet.
    if (!midi_ || midiInput_ != input) {
        QString why;
        // An empty port gives a fixed message; a failed start gives startMidi's reason and leaves
        // midi_ null.
        if (input.isEmpty() || !startMidi(input, &why))
            return why.isEmpty() ? QStringLiteral("MIDI: no input port is chosen") : why;
        midiInput_ = input;
    }
    midi_->learn([learned = std::move(learned)](const MidiTrigger &t) { learned(midiTriggerText(t)); });
    return {};
}

// Links every source that can change what remotes show (wall changes, cart times, both players,
// the jingle player and the sequencer) to changed, with follower as the connection context.
void TMainForm::followState(QObject *follower, const std::function<void()> &changed)
{
    // Connected for as long as the follower lives.
    connect(wall_.get(), &CartWall::changed, follower, changed);
    connect(wall_.get(), &CartWall::cartTimeChanged, follower, changed);
    for (Player *p : {player1_.get(), player2_.get()})
        connect(p, &Player::changed, follower, changed);
    connect(jinglePlayer_.get(), &JinglePlayer::changed, follower, changed);
    connect(sequencer_.get(), &Sequencer::changed, follower, changed);
}

} // namespace qv
