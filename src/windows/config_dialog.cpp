/*
 * Builds and runs the configuration dialog. build() creates every control once, in two columns of
 * group boxes, and chains their tab order. Values travel as ConfigControls: FormShow() renders the
 * model's controlsFromSettings() into the widgets on every show, and controls() reads them back
 * for model_.bt_okClick(), which checks and saves them. Message texts are NamedText children so a
 * language file can replace them, and text() finds them by name. The colour preview is redrawn
 * from the model after each colour choice, and the outputs line every second by outputsTimer_ once
 * the dialog has been shown.
 */
#include "config_dialog.h"

#include "windows/remote_settings_dialog.h"

#include "controls/colour_button.h"
#include "i18n/language_file.h"
#include "i18n/named_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QGridLayout>
#include <QGroupBox>
#include <QTimer>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Colours of the OK and Cancel buttons, in the BgrColor form ColourButton takes.
constexpr BgrColor kTeal = 0x808000;
constexpr BgrColor kTealHover = 12039936;
constexpr BgrColor kMaroon = 0x000080;

// The name a screen reader says: the caption without its colon.
QString spoken(const QString &caption)
{
    // "Canal 1:" gives "Canal 1"; "Tempo de mixagem :" gives "Tempo de mixagem", the second trim
    // taking the space left before the colon.
    QString s = caption.trimmed();
    if (s.endsWith(u':'))
        s.chop(1);
    return s.trimmed();
}

QString cssColour(BgrColor c, const QPalette &pal)
{
    // toQColor turns the BgrColor into a QColor given the palette, and name() gives the "#rrggbb"
    // form a style sheet takes.
    return toQColor(c, pal).name();
}

} // namespace

// With a null platform the dialog makes and owns a QtConfigPlatform; platform_ then points at it,
// otherwise at the one passed in, which the dialog does not own.
TFM_config::TFM_config(AppSettings &cfg, const AppPaths &paths, IOperatorDialogs &dialogs, IConfigPlatform *platform,
                       QWidget *parent)
    : QDialog(parent), model_(cfg, paths.settingsFile()), paths_(paths), dialogs_(dialogs),
      ownPlatform_(platform ? nullptr : std::make_unique<QtConfigPlatform>(dialogs, this)),
      platform_(platform ? platform : ownPlatform_.get())
{
    setObjectName(QStringLiteral("FM_config"));
    setWindowTitle(QStringLiteral("Quelvora - configurations"));
    setAccessibleName(windowTitle());
    setModal(true);
    setMinimumSize(800, 626);
    // Only creates the widgets; values are put into them by showEvent through FormShow.
    build();
}

TFM_config::~TFM_config() = default;

void TFM_config::build()
{
    auto *layout = new QVBoxLayout(this);
    // Filled in on-screen order as widgets are made; the loop at the end of build() links each to
    // the next.
    QList<QWidget *> tabOrder;

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *language = menu->addMenu(QStringLiteral("Language"));
    language->setObjectName(QStringLiteral("Language1"));
    // "Load" lists the installed files by name; the list is made again each time it opens.
    languageFiles_ = language->addMenu(QStringLiteral("Load"));
    languageFiles_->setObjectName(QStringLiteral("Linguagem1"));
    QAction *edit = language->addAction(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    connect(languageFiles_, &QMenu::aboutToShow, this, &TFM_config::fillLanguageMenu);
    connect(edit, &QAction::triggered, this, &TFM_config::Edit1Click);
    layout->setMenuBar(menu);

    // Texts the dialog shows in its messages and spoken names, under names a language file reaches.
    const std::pair<const char *, QString> texts[] = {
        {"tx_bad_time", QStringLiteral("%1 \"%2\" is not a number of milliseconds from 0 to 9999.")},
        {"tx_not_saved", QStringLiteral("The settings could not be saved to %1: %2")},
        {"tx_no_outputs", QStringLiteral("No output is open.")},
        {"tx_outputs", QStringLiteral("Outputs: %1")},
        {"tx_preview", QStringLiteral("Cart colours: background %1, text %2")},
        {"tx_not_editable", QStringLiteral("The language file %1 could not be opened for editing.")},
        {"tx_no_language", QStringLiteral("No language file is installed")},
    };
    // text() later finds each of these direct children by object name, and a language file reaches
    // them the same way; each default text is used until one replaces it.
    for (const auto &[name, text] : texts)
        new NamedText(name, text, this);
    // Needs the NamedText children made just above, since an empty menu shows
    // text("tx_no_language").
    fillLanguageMenu();

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns, 1);

    auto group = [this](const char *name, const QString &caption) {
        auto *g = new QGroupBox(caption, this);
        g->setObjectName(QString::fromLatin1(name));
        // Padding spaces, as in " PLACAS DE ÁUDIO ", are kept in the caption but not spoken.
        g->setAccessibleName(caption.trimmed());
        return g;
    };
    auto label = [](QWidget *parent, const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, parent);
        // The buddy lets the label's mnemonic move focus to the field and lets a screen reader
        // pair the caption with it.
        l->setBuddy(buddy);
        return l;
    };
    auto folderButton = [this](QWidget *parent, const char *name, const QString &spokenName) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        b->setAccessibleName(spokenName);
        b->setToolTip(spokenName);
        return b;
    };

    // Sound cards.
    {
        auto *g = group("gb_placas", QString::fromUtf8(" PLACAS DE ÁUDIO "));
        auto *grid = new QGridLayout(g);
        // The last of the kDeviceLists entries is the cue list; showCueOnAir relies on that order.
        const char *names[kDeviceLists] = {"cb_canal1", "cb_canal2", "cb_canal3", "cb_cue"};
        const QString captions[kDeviceLists] = {QStringLiteral("Canal 1:"), QStringLiteral("Canal 2:"),
                                                QStringLiteral("Canal 3:"), QStringLiteral("Escuta (Cue):")};
        for (int i = 0; i < kDeviceLists; ++i) {
            auto *cb = new QComboBox(g);
            cb->setObjectName(QString::fromLatin1(names[i]));
            cb->setAccessibleName(spoken(captions[i]));
            cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            cb->setMinimumContentsLength(20);
            grid->addWidget(label(g, captions[i], cb), i, 0);
            grid->addWidget(cb, i, 1);
            grid->setColumnStretch(1, 1);
            // devices_[0] also supplies the device names that controls() reads back.
            devices_[i] = cb;
            tabOrder << cb;
        }
        // The first start puts every list on the default card; a cue heard on air is said.
        lb_cue_on_air_ = new QLabel(QStringLiteral("Same card as on air: the cue is heard on air"), g);
        lb_cue_on_air_->setObjectName(QStringLiteral("lb_cue_on_air"));
        lb_cue_on_air_->setWordWrap(true);
        lb_cue_on_air_->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
        lb_cue_on_air_->setAccessibleName(lb_cue_on_air_->text());
        // The warning label takes Tab focus so a screen reader reaches it.
        lb_cue_on_air_->setFocusPolicy(Qt::TabFocus);
        // Hidden until showCueOnAir finds the cue list on the same index as a channel.
        lb_cue_on_air_->setVisible(false);
        // On a row of its own under the cue list: beside it, the narrow column cut it to a word.
        grid->addWidget(lb_cue_on_air_, kDeviceLists, 0, 1, 3);
        tabOrder << lb_cue_on_air_;
        // A change in any list, the cue or a channel, checks again.
        for (QComboBox *cb : devices_)
            connect(cb, &QComboBox::currentIndexChanged, this, &TFM_config::showCueOnAir);
        const QString bufferCaption = QStringLiteral("Sound server buffer:");
        sp_server_buffer_ = new QSpinBox(g);
        sp_server_buffer_->setObjectName(QStringLiteral("sp_server_buffer"));
        // 10 to 500 ms; QSpinBox clamps a saved value outside this range when render() sets it.
        sp_server_buffer_->setRange(10, 500);
        sp_server_buffer_->setSuffix(QStringLiteral(" ms"));
        sp_server_buffer_->setAccessibleName(spoken(bufferCaption));
        sp_server_buffer_->setToolTip(QStringLiteral("What the sound server holds of each output while something "
                                                     "plays: more guards against dropouts on a busy machine, less "
                                                     "lets a cart fired over another start sooner. From the next start."));
        grid->addWidget(label(g, bufferCaption, sp_server_buffer_), kDeviceLists + 1, 0);
        grid->addWidget(sp_server_buffer_, kDeviceLists + 1, 1, Qt::AlignLeft);
        tabOrder << sp_server_buffer_;
        lb_outputs_ = new QLabel(g);
        lb_outputs_->setObjectName(QStringLiteral("lb_outputs"));
        lb_outputs_->setTextFormat(Qt::PlainText);
        lb_outputs_->setWordWrap(true);
        lb_outputs_->setFocusPolicy(Qt::TabFocus);  // a screen reader reaches it with Tab
        grid->addWidget(lb_outputs_, kDeviceLists + 2, 0, 1, 3);
        tabOrder << lb_outputs_;
        outputsTimer_ = new QTimer(this);
        // Started by FormShow; renderOutputs leaves the label alone when nothing changed.
        outputsTimer_->setInterval(1000);
        connect(outputsTimer_, &QTimer::timeout, this, &TFM_config::renderOutputs);
        left->addWidget(g);
    }

    // Mix and fade times.
    {
        auto *g = group("gb_mix", QStringLiteral(" MIX AND FADES "));
        auto *grid = new QGridLayout(g);
        const char *names[kTimeFields] = {"ed_time_mix", "ed_fadein", "ed_fadeout", "ed_timefademic"};
        timeCaptions_ = {QStringLiteral("Tempo de mixagem :"), QStringLiteral("Tempo de fade-in :"),
                         QStringLiteral("Tempo de fade-out :"), QStringLiteral("Tempo de fade para mic :")};
        for (int i = 0; i < kTimeFields; ++i) {
            auto *ed = new QLineEdit(g);
            ed->setObjectName(QString::fromLatin1(names[i]));
            ed->setAccessibleName(spoken(timeCaptions_[i]));
            ed->setToolTip(QStringLiteral("Milliseconds, 0 to 9999")); // what a screen reader gives as its description
            // Four characters of digits and spaces at most, and an empty field is accepted;
            // whether it is a number from 0 to 9999 is decided by the model when OK is pressed.
            ed->setMaxLength(4);
            ed->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,4}")), ed));
            ed->setAlignment(Qt::AlignRight);
            // Room for five nines plus 12 px, a little wider than the four digits allowed.
            ed->setFixedWidth(ed->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 12);
            // bt_okClick names a bad field by this label's text, which a language file may have
            // changed.
            timeLabels_[i] = label(g, timeCaptions_[i], ed);
            grid->addWidget(timeLabels_[i], i, 0);
            grid->addWidget(ed, i, 1);
            grid->addWidget(new QLabel(QStringLiteral("ms"), g), i, 2);
            times_[i] = ed;
            tabOrder << ed;
        }
        grid->setColumnStretch(3, 1);
        left->addWidget(g);
    }

    // Files: the log and the scripts folder.
    {
        auto *g = group("gb_arquivos", QStringLiteral(" ARQUIVOS "));
        auto *grid = new QGridLayout(g);
        ck_log_ = new QCheckBox(QStringLiteral("Gerar arquivo de registro (log)  na pasta:"), g);
        ck_log_->setObjectName(QStringLiteral("ck_log"));
        ck_log_->setAccessibleName(spoken(ck_log_->text()));
        Ed_pastalogs_ = new QLineEdit(g);
        Ed_pastalogs_->setObjectName(QStringLiteral("Ed_pastalogs"));
        Ed_pastalogs_->setToolTip(QStringLiteral("Pasta do registro (log)"));
        Ed_pastalogs_->setAccessibleName(Ed_pastalogs_->toolTip());
        auto *logButton = folderButton(g, "bt_local_log", QStringLiteral("Escolher a pasta do registro (log)"));
        auto *scriptsLabel = new QLabel(QStringLiteral("Pasta de roteiros (scripts):"), g);
        ed_pastascripts_ = new QLineEdit(g);
        ed_pastascripts_->setObjectName(QStringLiteral("ed_pastascripts"));
        ed_pastascripts_->setAccessibleName(spoken(scriptsLabel->text()));
        scriptsLabel->setBuddy(ed_pastascripts_);
        auto *scriptsButton =
            folderButton(g, "bt_local_scripts", QStringLiteral("Escolher a pasta de roteiros (scripts)"));
        grid->addWidget(ck_log_, 0, 0, 1, 2);
        grid->addWidget(Ed_pastalogs_, 1, 0);
        grid->addWidget(logButton, 1, 1);
        grid->addWidget(scriptsLabel, 2, 0, 1, 2);
        grid->addWidget(ed_pastascripts_, 3, 0);
        grid->addWidget(scriptsButton, 3, 1);
        connect(logButton, &QToolButton::clicked, this, &TFM_config::bt_local_logClick);
        connect(scriptsButton, &QToolButton::clicked, this, &TFM_config::bt_local_scriptsClick);
        // The log row's controls come in reading order: the switch, the folder field, its button.
        tabOrder << ck_log_ << Ed_pastalogs_ << logButton << ed_pastascripts_ << scriptsButton;
        left->addWidget(g);
    }
    // Loudness: each item played at one loudness (its static gain from its measurement).
    {
        auto *g = group("gb_loudness", QStringLiteral(" LOUDNESS "));
        auto *grid = new QGridLayout(g);
        auto box = [&](const char *name, const QString &caption) {
            auto *c = new QCheckBox(caption, g);
            c->setObjectName(QString::fromLatin1(name));
            c->setAccessibleName(spoken(caption));
            return c;
        };
        // Each switch plays that path at the target.
        ck_norm_players_ = box("ck_norm_players", QStringLiteral("Players"));
        ck_norm_jingles_ = box("ck_norm_jingles", QStringLiteral("Jingles"));
        ck_norm_cue_ = box("ck_norm_cue", QStringLiteral("Cue"));
        ck_lufs_column_ = box("ck_lufs_column", QStringLiteral("LUFS in the file list"));
        auto decimal = [&](const char *name, double lo, double hi, const QString &suffix, const QString &caption,
                           const QString &hint) {
            auto *sp = new QDoubleSpinBox(g);
            sp->setObjectName(QString::fromLatin1(name));
            sp->setRange(lo, hi);
            sp->setDecimals(1);
            sp->setSingleStep(0.5);
            sp->setSuffix(suffix);
            sp->setAccessibleName(spoken(caption));
            sp->setToolTip(hint);
            return sp;
        };
        const QString targetCaption = QStringLiteral("Target:");
        // The spin box clamps values to kMinTargetLufs..kMaxTargetLufs and shows one decimal,
        // stepping by 0.5.
        sp_target_lufs_ = decimal("sp_target_lufs", kMinTargetLufs, kMaxTargetLufs, QStringLiteral(" LUFS"),
                                  targetCaption,
                                  QStringLiteral("Each item on a path switched on below plays with a fixed gain "
                                                 "that brings its measured loudness here; one not measured yet "
                                                 "plays unchanged"));
        const QString boostCaption = QStringLiteral("Largest boost:");
        // From 0 dB, no boost at all, up to kMaxBoostLimitDb.
        sp_max_boost_ = decimal("sp_max_boost", 0.0, kMaxBoostLimitDb, QStringLiteral(" dB"), boostCaption,
                                QStringLiteral("A quiet item is raised by at most this much, so its noise is not "
                                               "raised with it"));
        grid->addWidget(label(g, targetCaption, sp_target_lufs_), 0, 0);
        grid->addWidget(sp_target_lufs_, 0, 1, Qt::AlignLeft);
        grid->addWidget(label(g, boostCaption, sp_max_boost_), 0, 2);
        grid->addWidget(sp_max_boost_, 0, 3, Qt::AlignLeft);
        auto *switches = new QHBoxLayout;
        for (QCheckBox *c : {ck_norm_players_, ck_norm_jingles_, ck_norm_cue_, ck_lufs_column_})
            switches->addWidget(c);
        switches->addStretch(1);
        grid->addLayout(switches, 1, 0, 1, 4);
        // Two short rows: the left column has little height to spare.
        grid->setVerticalSpacing(2);
        // Keeps the left and right margins and narrows only the top and bottom to 2 px.
        grid->setContentsMargins(grid->contentsMargins().left(), 2, grid->contentsMargins().right(), 2);
        tabOrder << sp_target_lufs_ << sp_max_boost_ << ck_norm_players_ << ck_norm_jingles_ << ck_norm_cue_
                 << ck_lufs_column_;
        left->addWidget(g);
    }
    left->addStretch(1);

    // Interface switches.
    {
        auto *g = group("gb_interface", QStringLiteral(" INTERFACE "));
        auto *box = new QVBoxLayout(g);
        auto check = [g](const char *name, const QString &caption) {
            auto *c = new QCheckBox(caption, g);
            c->setObjectName(QString::fromLatin1(name));
            // These captions have no colon, so the whole caption is the spoken name.
            c->setAccessibleName(caption);
            return c;
        };
        ck_letras_ = check("ck_letras", QString::fromUtf8("Botões com letras"));
        ck_function_ = check("ck_function", QString::fromUtf8("Botões com teclas de funções"));
        ck_serial_ = check("ck_serial", QStringLiteral("Acionamento pela porta serial"));
        ed_serial_port_ = new QLineEdit(g);
        ed_serial_port_->setObjectName(QStringLiteral("ed_serial_port"));
        ed_serial_port_->setAccessibleName(QStringLiteral("Porta serial"));
        ed_serial_port_->setToolTip(QStringLiteral("Porta serial"));
        ck_agc_ = check("ck_agc", QStringLiteral("AGC"));
        ck_stopblank_ = check("ck_stopblank", QStringLiteral("Stop at empty cart"));
        ck_tag_ = check("ck_tag", QStringLiteral("Use mp3 TAG to name carts"));
        ck_clock_ = check("ck_clock", QString::fromUtf8("Relógio no formato 24 horas"));
        box->addWidget(ck_letras_);
        box->addWidget(ck_function_);
        auto *serialRow = new QHBoxLayout;
        serialRow->addWidget(ck_serial_);
        serialRow->addWidget(ed_serial_port_, 1);
        box->addLayout(serialRow);
        for (QCheckBox *c : {ck_agc_, ck_stopblank_, ck_tag_, ck_clock_})
            box->addWidget(c);
        // The two boxes follow a rule kept by ConfigControls: each handler applies it to the
        // current state and writes the partner's result back. Setting the partner fires its own
        // handler once; setChecked on a box already in that state emits nothing, so the exchange
        // stops.
        connect(ck_letras_, &QCheckBox::toggled, this, [this](bool on) {
            ConfigControls c = controls();
            c.setLetras(on);
            ck_function_->setChecked(c.ck_function);
        });
        connect(ck_function_, &QCheckBox::toggled, this, [this](bool on) {
            ConfigControls c = controls();
            c.setFunction(on);
            ck_letras_->setChecked(c.ck_letras);
        });
        // clicked fires only on the operator's click, not on setChecked in render(), so the model
        // hears only real changes.
        connect(ck_agc_, &QCheckBox::clicked, this, [this](bool on) { model_.ck_agcClick(on); });
        tabOrder << ck_letras_ << ck_function_ << ck_serial_ << ed_serial_port_ << ck_agc_ << ck_stopblank_ << ck_tag_
                 << ck_clock_;
        right->addWidget(g);
    }

    // Cart colours with their preview.
    {
        auto *g = group("gb_colors", QStringLiteral(" COLORS "));
        auto *row = new QHBoxLayout(g);
        gr_font_ = new QFrame(g);
        gr_font_->setObjectName(QStringLiteral("gr_font"));
        // The frame gets the cart background and the label inside it the text colour, through
        // renderPreview.
        gr_font_->setMinimumSize(120, 50);
        gr_font_->setFrameShape(QFrame::Box);
        auto *inner = new QVBoxLayout(gr_font_);
        lb_font_ = new QLabel(QStringLiteral("F o n t"), gr_font_);
        lb_font_->setObjectName(QStringLiteral("lb_font"));
        lb_font_->setAlignment(Qt::AlignCenter);
        inner->addWidget(lb_font_);
        auto *fontButton = new QPushButton(QStringLiteral("Font"), g);
        fontButton->setObjectName(QStringLiteral("bt_corfonte"));
        fontButton->setToolTip(QStringLiteral("Cart text colour"));
        fontButton->setAccessibleName(fontButton->toolTip());
        // Not auto-default, so Enter on the dialog does not press this colour button.
        fontButton->setAutoDefault(false);
        auto *backButton = new QPushButton(QStringLiteral("Background"), g);
        backButton->setObjectName(QStringLiteral("bt_corfundo"));
        backButton->setToolTip(QStringLiteral("Cart background colour"));
        backButton->setAccessibleName(backButton->toolTip());
        backButton->setAutoDefault(false);
        row->addWidget(gr_font_, 1);
        auto *buttons = new QVBoxLayout;
        buttons->addWidget(fontButton);
        buttons->addWidget(backButton);
        row->addLayout(buttons);
        connect(fontButton, &QPushButton::clicked, this, &TFM_config::bt_corfonteClick);
        connect(backButton, &QPushButton::clicked, this, &TFM_config::bt_corfundoClick);
        tabOrder << fontButton << backButton;
        right->addWidget(g);
    }

    // Time announcement files.
    {
        auto *g = group("gb_hora_certa", QStringLiteral(" HORA CERTA "));
        auto *grid = new QGridLayout(g);
        auto *caption = new QLabel(QString::fromUtf8("Pasta com as locuções para as Horas Certas:"), g);
        ed_pasta_time_ = new QLineEdit(g);
        ed_pasta_time_->setObjectName(QStringLiteral("ed_pasta_time"));
        ed_pasta_time_->setAccessibleName(spoken(caption->text()));
        caption->setBuddy(ed_pasta_time_);
        auto *button = folderButton(g, "bt_pasta_time", QString::fromUtf8("Escolher a pasta das Horas Certas"));
        auto *help = new QLabel(QString::fromUtf8("Use áudios separados para as horas e os minutos. Horas em ponto: "
                                                  "HRSxx_O.mp3 e demais horas: HRSxx.mp3.  Minutos = MINxx.mp3"),
                                g);
        help->setObjectName(QStringLiteral("lb_help_time"));
        help->setWordWrap(true);
        // A screen reader takes the tip as the field's description, in the language last applied.
        ed_pasta_time_->setToolTip(help->text());
        grid->addWidget(caption, 0, 0, 1, 2);
        grid->addWidget(ed_pasta_time_, 1, 0);
        grid->addWidget(button, 1, 1);
        grid->addWidget(help, 2, 0, 1, 2);
        connect(button, &QToolButton::clicked, this, &TFM_config::bt_pasta_timeClick);
        tabOrder << ed_pasta_time_ << button;
        right->addWidget(g);
    }

    // What the wall shows of an item on air, and the stop-all key.
    {
        auto *g = group("gb_wall", QStringLiteral(" WALL "));
        auto *grid = new QGridLayout(g);
        ck_countdown_ = new QCheckBox(QStringLiteral("Count down on the playing cart and jingle"), g);
        ck_countdown_->setObjectName(QStringLiteral("ck_countdown"));
        ck_countdown_->setAccessibleName(spoken(ck_countdown_->text()));
        const QString warnCaption = QStringLiteral("Ending-soon warning:");
        sp_ending_soon_ = new QSpinBox(g);
        sp_ending_soon_->setObjectName(QStringLiteral("sp_ending_soon"));
        // 0 to 600 seconds; at 0 the box shows "off" in place of the number.
        sp_ending_soon_->setRange(0, 600);
        sp_ending_soon_->setSuffix(QStringLiteral(" s"));
        sp_ending_soon_->setSpecialValueText(QStringLiteral("off"));
        sp_ending_soon_->setAccessibleName(spoken(warnCaption));
        sp_ending_soon_->setToolTip(QStringLiteral("In an item's last seconds its cart, time left and position bar "
                                                   "flash; 0 switches the warning off"));
        const QString keyCaption = QStringLiteral("Stop-all key:");
        ed_stop_all_key_ = new QKeySequenceEdit(g);
        ed_stop_all_key_->setObjectName(QStringLiteral("ed_stop_all_key"));
        ed_stop_all_key_->setAccessibleName(spoken(keyCaption));
        // An empty key sequence is saved as an empty string by controls().
        ed_stop_all_key_->setToolTip(QStringLiteral("Press the key that fades out everything on air; Backspace "
                                                    "leaves no key (the button stays)"));
        grid->addWidget(ck_countdown_, 0, 0, 1, 2);
        grid->addWidget(label(g, warnCaption, sp_ending_soon_), 1, 0);
        grid->addWidget(sp_ending_soon_, 1, 1, Qt::AlignLeft);
        grid->addWidget(label(g, keyCaption, ed_stop_all_key_), 2, 0);
        grid->addWidget(ed_stop_all_key_, 2, 1);
        // Made once and reused; what it holds reaches remote_ only on Accept, and remote_ is saved
        // with the rest when OK is pressed.
        remoteDialog_ = new RemoteSettingsDialog(this);
        auto *remote = new QPushButton(QStringLiteral("Remote control and now playing..."), g);
        remote->setObjectName(QStringLiteral("bt_remote"));
        remote->setAccessibleName(spoken(remote->text()));
        remote->setAutoDefault(false);
        connect(remote, &QPushButton::clicked, this, [this] {
            // The main window wires the model's hooks after this dialog is made: taken as they are now.
            remoteDialog_->midiPorts = model_.hooks.midiPorts;
            remoteDialog_->learnMidi = model_.hooks.learnMidi;
            remoteDialog_->cancelLearning = model_.hooks.cancelMidiLearning;
            // Shows the values last accepted or loaded, not any left in the dialog by a cancelled
            // opening.
            remoteDialog_->render(remote_);
            if (dialogs_.runModal(*remoteDialog_, this) == QDialog::Accepted)
                remote_ = remoteDialog_->values();
        });
        grid->addWidget(remote, 3, 0, 1, 2);
        tabOrder << ck_countdown_ << sp_ending_soon_ << ed_stop_all_key_ << remote;
        right->addWidget(g);
    }
    right->addStretch(1);

    // OK and Cancel.
    {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        bt_ok_ = new ColourButton(QStringLiteral("OK"), this);
        bt_ok_->setObjectName(QStringLiteral("bt_ok"));
        bt_ok_->setColor(kTeal);
        bt_ok_->setColorHover(kTealHover);
        // OK is the default button; keyPressEvent also sends Enter to OK from any field that is
        // not a button.
        bt_ok_->setDefault(true);
        bt_cancel_ = new ColourButton(QStringLiteral("Cancel"), this);
        bt_cancel_->setObjectName(QStringLiteral("bt_cancel"));
        bt_cancel_->setColor(kMaroon);
        // clRed, clWhite and clBlack are BgrColor values like the constants above.
        bt_cancel_->setColorHover(clRed);
        for (ColourButton *b : {bt_ok_, bt_cancel_}) {
            b->setAccessibleName(b->text());
            b->setColorFont(clWhite);
            b->setColorFontHover(clBlack);
            b->setFlat(true);
            b->setMinimumSize(100, 30);
            row->addWidget(b);
        }
        layout->addLayout(row);
        connect(bt_ok_, &ColourButton::clicked, this, &TFM_config::bt_okClick);
        connect(bt_cancel_, &ColourButton::clicked, this, &TFM_config::bt_cancelClick);
        tabOrder << bt_ok_ << bt_cancel_;
    }

    // Links each widget to the next, e.g. a list of n widgets gives n-1 links in order.
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

ConfigControls TFM_config::controls() const
{
    ConfigControls c;
    // Every list holds the same names, put there by render(), so the first list's items stand for
    // all.
    for (int i = 0; i < devices_[0]->count(); ++i)
        c.devices << devices_[0]->itemText(i);
    for (int i = 0; i < kDeviceLists; ++i)
        c.device[i] = devices_[i]->currentIndex();
    for (int i = 0; i < kTimeFields; ++i)
        c.times[i] = times_[i]->text();
    c.ck_letras = ck_letras_->isChecked();
    c.ck_function = ck_function_->isChecked();
    c.ck_serial = ck_serial_->isChecked();
    c.ck_agc = ck_agc_->isChecked();
    c.ck_stopblank = ck_stopblank_->isChecked();
    c.ck_tag = ck_tag_->isChecked();
    c.ck_log = ck_log_->isChecked();
    c.ck_clock = ck_clock_->isChecked();
    c.serialPort = ed_serial_port_->text();
    c.logs = Ed_pastalogs_->text();
    c.scripts = ed_pastascripts_->text();
    c.pastaTime = ed_pasta_time_->text();
    // The colours come from the model, not from widgets, because the colour buttons write straight
    // into it.
    c.colorCart = model_.settings().color_cart;
    c.colorFont = model_.settings().color_font;
    c.serverBufferMs = sp_server_buffer_->value();
    c.countdown = ck_countdown_->isChecked();
    c.endingSoonSeconds = sp_ending_soon_->value();
    // PortableText keeps the stored key the same on every platform; no key gives an empty string.
    c.stopAllKey = ed_stop_all_key_->keySequence().toString(QKeySequence::PortableText);
    c.remote = remote_;
    c.loudness.players = ck_norm_players_->isChecked();
    c.loudness.jingles = ck_norm_jingles_->isChecked();
    c.loudness.cue = ck_norm_cue_->isChecked();
    c.loudness.listColumn = ck_lufs_column_->isChecked();
    c.loudness.targetLufs = sp_target_lufs_->value();
    c.loudness.maxBoostDb = sp_max_boost_->value();
    return c;
}

void TFM_config::render(const ConfigControls &c)
{
    for (int i = 0; i < kDeviceLists; ++i) {
        // Cleared first so repeated shows do not pile up entries.
        devices_[i]->clear();
        devices_[i]->addItems(c.devices);
        devices_[i]->setCurrentIndex(c.device[i]);
    }
    for (int i = 0; i < kTimeFields; ++i)
        times_[i]->setText(c.times[i]);
    // Clear before tick, so the exclusive pair never clears the box that is being ticked.
    for (auto [box, on] : {std::pair{ck_letras_, c.ck_letras}, std::pair{ck_function_, c.ck_function}})
        if (!on)
            box->setChecked(false);
    // Setting a box fires the exclusive pair's handlers, which keep the partner consistent.
    ck_letras_->setChecked(c.ck_letras);
    ck_function_->setChecked(c.ck_function);
    ck_serial_->setChecked(c.ck_serial);
    ck_agc_->setChecked(c.ck_agc);
    ck_stopblank_->setChecked(c.ck_stopblank);
    ck_tag_->setChecked(c.ck_tag);
    ck_log_->setChecked(c.ck_log);
    ck_clock_->setChecked(c.ck_clock);
    ed_serial_port_->setText(c.serialPort);
    Ed_pastalogs_->setText(c.logs);
    ed_pastascripts_->setText(c.scripts);
    ed_pasta_time_->setText(c.pastaTime);
    sp_server_buffer_->setValue(c.serverBufferMs);
    ck_countdown_->setChecked(c.countdown);
    sp_ending_soon_->setValue(c.endingSoonSeconds);
    ed_stop_all_key_->setKeySequence(QKeySequence::fromString(c.stopAllKey, QKeySequence::PortableText));
    // Held here until the remote button shows it or controls() reads it for saving.
    remote_ = c.remote;
    ck_norm_players_->setChecked(c.loudness.players);
    ck_norm_jingles_->setChecked(c.loudness.jingles);
    ck_norm_cue_->setChecked(c.loudness.cue);
    ck_lufs_column_->setChecked(c.loudness.listColumn);
    sp_target_lufs_->setValue(c.loudness.targetLufs);
    sp_max_boost_->setValue(c.loudness.maxBoostDb);
    // The preview and the outputs line reflect the model at once rather than a second later.
    renderPreview();
    renderOutputs();
}

void TFM_config::showCueOnAir()
{
    // The cue list is the last of the lists.
    const int cue = devices_[kDeviceLists - 1]->currentIndex();
    bool onAir = false;
    for (int i = 0; i < kDeviceLists - 1; ++i)
        onAir = onAir || (cue >= 0 && devices_[i]->currentIndex() == cue);
    lb_cue_on_air_->setAccessibleName(lb_cue_on_air_->text()); // the language may have changed it
    lb_cue_on_air_->setVisible(onAir);
}

void TFM_config::renderOutputs()
{
    // Without a hook the list is empty and the label says no output is open.
    const QStringList lines = model_.hooks.outputStatus ? model_.hooks.outputStatus() : QStringList();
    const QString shown = lines.isEmpty() ? text("tx_no_outputs") : lines.join(QLatin1Char('\n'));
    if (lb_outputs_->text() == shown)
        return;  // a screen reader hears a change, not a repeat every second
    lb_outputs_->setText(shown);
    // The spoken name carries the prefix from tx_outputs with the lines inserted.
    lb_outputs_->setAccessibleName(text("tx_outputs").arg(shown));
}

void TFM_config::renderPreview()
{
    const QPalette &pal = palette();
    const QString back = cssColour(model_.settings().color_cart, pal);
    const QString text = cssColour(model_.settings().color_font, pal);
    // The #gr_font selector limits the style to the frame itself, so the label inside does not
    // take this background.
    gr_font_->setStyleSheet(QStringLiteral("#gr_font { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                           "stop:0 %1, stop:1 %1); }")
                                .arg(back));
    // Transparent so the frame's fill shows behind the text.
    lb_font_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(text));
    // this-> reaches the member text(), which the local QString named text hides here.
    gr_font_->setAccessibleName(this->text("tx_preview").arg(back, text));
}

void TFM_config::FormShow()
{
    // Every showing reads the settings again, so edits left in a cancelled opening are dropped.
    render(model_.controlsFromSettings());
    // start() on a running timer restarts it.
    outputsTimer_->start();
}

void TFM_config::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
    // With no parent, it is centred on the primary screen's available area.
    if (!parentWidget()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // At the very first start nothing else is on screen to answer first.
    if (model_.settings().pri_vez == QStringLiteral("1")) {
        raise();
        activateWindow();
    }
}

void TFM_config::keyPressEvent(QKeyEvent *event)
{
    // Enter presses OK wherever the focus is, except on a button, which takes it itself.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QAbstractButton *>(focusWidget())) {
        // Taken here instead of Qt's default-button handling, so Enter in any field goes through
        // the same checks.
        bt_okClick();
        return;
    }
    // Every other key, Escape included, gets the dialog's usual handling.
    QDialog::keyPressEvent(event);
}

void TFM_config::bt_okClick()
{
    const ConfigModel::OkResult r = model_.bt_okClick(controls());
    // A bad time keeps the dialog open with focus on that field and its text selected; the message
    // names it by its spoken caption and shows the text trimmed.
    if (r.badTime) {
        dialogs_.error(text("tx_bad_time").arg(spoken(timeLabels_[r.badTime->field]->text()), r.badTime->text.trimmed()));
        times_[r.badTime->field]->setFocus();
        times_[r.badTime->field]->selectAll();
        return;
    }
    // A failed save is reported, but the dialog is still accepted.
    if (!r.writeError.isEmpty())
        dialogs_.error(text("tx_not_saved").arg(model_.settingsFile(), r.writeError));
    accept();
}

void TFM_config::bt_cancelClick()
{
    reject();
}

void TFM_config::bt_corfonteClick()
{
    qint32 chosen = 0;
    // Starting from the saved colour; a cancelled choice changes nothing.
    if (!dialogs_.chooseColour(model_.settings().color_font, &chosen, this))
        return;
    // The model changes at once; renderPreview shows the new colour.
    model_.chooseFontColour(chosen);
    renderPreview();
}

void TFM_config::bt_corfundoClick()
{
    qint32 chosen = 0;
    if (!dialogs_.chooseColour(model_.settings().color_cart, &chosen, this))
        return;
    model_.chooseCartColour(chosen);
    renderPreview();
}

void TFM_config::bt_local_logClick()
{
    // The chooser always starts at the root, not at the field's folder.
    const QString folder = platform_->chooseFolder(QStringLiteral("/"));
    if (!folder.isEmpty())
        Ed_pastalogs_->setText(folder);
}

void TFM_config::bt_local_scriptsClick()
{
    const QString folder = platform_->chooseFolder(QStringLiteral("/"));
    if (!folder.isEmpty())
        ed_pastascripts_->setText(folder);
}

void TFM_config::bt_pasta_timeClick()
{
    const QString current = model_.settings().pasta_time;
    // Starts at the saved folder, not at what the field now holds; with none saved, at the root.
    const QString folder = platform_->chooseFolder(current.isEmpty() ? QStringLiteral("/") : current);
    if (!folder.isEmpty())
        ed_pasta_time_->setText(folder);
}

void TFM_config::fillLanguageMenu()
{
    // The previous entries are deleted and the list made again from the folder each time the menu
    // opens.
    languageFiles_->clear();
    // Compared by file name only, so a file of the same name in the program folder shows as
    // checked.
    const QString current = QFileInfo(model_.settings().language).fileName();
    const QStringList files = listLanguageFiles(paths_.programFolder);
    for (const QString &path : files) {
        const QFileInfo file(path);
        // The entry shows the file name without its last suffix; the full path is its tooltip.
        QAction *a = languageFiles_->addAction(file.completeBaseName());
        a->setObjectName(QStringLiteral("lng_") + file.completeBaseName());
        a->setToolTip(path);
        a->setCheckable(true);
        a->setChecked(file.fileName() == current);
        // The path is captured by value, so each entry keeps its own file.
        connect(a, &QAction::triggered, this, [this, path] { Linguagem1Click(path); });
    }
    if (files.isEmpty())
        languageFiles_->addAction(text("tx_no_language"))->setEnabled(false);
}

void TFM_config::Linguagem1Click(const QString &path)
{
    if (!path.isEmpty())
        model_.chooseLanguage(path);
}

void TFM_config::Edit1Click()
{
    const QString path = model_.settings().language;
    // Opens the language file currently in the settings; a failure is reported with its path.
    if (!platform_->openForEditing(path))
        dialogs_.error(text("tx_not_editable").arg(path));
}

QString TFM_config::text(const char *name) const
{
    // Only direct children are searched, so the remote dialog's own texts are never found here; an
    // unknown name gives an empty string.
    const auto *t = findChild<NamedText *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    return t ? t->text() : QString();
}

} // namespace qv
