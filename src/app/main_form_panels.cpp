// The panel structure of the main window. Later parts fill the panels; their names and
// design sizes are fixed here so the layout rules and the language files can find them.
#include "main_form.h"

#include "i18n/named_text.h"

#include "analysis/file_checker.h"

#include "app/tool_overflow.h"
#include "browser/browser_panel.h"
#include "browser/file_list_view.h"
#include "carts/cart_wall_view.h"
#include "players/player_view.h"
#include "players/switches_view.h"
#include "controls/gradient_grid_panel.h"
#include "controls/volume_bar.h"
#include "jingles/jingle_pad_view.h"
#include "clock/clock_panel.h"
#include "windows/expand_panel.h"

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QFrame *panel(const char *name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setText(text);
    if (text.isEmpty())
        b->setAccessibleName(hint);
    if (icon != QStyle::SP_CustomBase) {
        b->setIcon(parent->style()->standardIcon(icon));
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    b->setAutoRaise(true);
    b->setMinimumHeight(33);
    return b;
}

// The controls Tab reaches inside `root`, in the order Tab takes them now.
QList<QWidget *> tabStopsIn(QWidget *root)
{
    QList<QWidget *> stops;
    if (root->focusPolicy() & Qt::TabFocus)
        stops << root;
    for (QWidget *w = root->nextInFocusChain(); w != root && root->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            stops << w;
    return stops;
}

void chainTabOrder(const QList<QWidget *> &stops)
{
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

} // namespace

void TMainForm::buildTopBar(TOrv_GridPanelGradiente *bar)
{
    auto *row = new QHBoxLayout;
    topRow_ = row;
    bar->grid()->setContentsMargins(0, 0, 0, 0);
    bar->grid()->addLayout(row, 0, 0);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);

    auto *about = toolButton(bar, "bt_sobre", QStringLiteral("Quelvora"), QString(), QStyle::SP_CustomBase);
    about->setCursor(Qt::PointingHandCursor);
    QFont f = about->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    about->setFont(f);
    row->addWidget(about);
    row->addSpacing(12);
    // The wall's tools: on a narrow screen what does not fit moves into the strip's » menu
    // instead of widening the window. The switches beside them never leave the screen.
    wallTools_ = new QToolBar(bar);
    wallTools_->setObjectName(QStringLiteral("tb_wall_tools"));
    wallTools_->setMovable(false);
    wallTools_->setFloatable(false);
    wallTools_->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; spacing: 3px; }"));
    row->addWidget(wallTools_, 1);
    offerHiddenToolsOnMore(wallTools_);

    // Red while a sound card is missing, naming it; hidden otherwise.
    outputMarker_ = new QLabel(bar);
    outputMarker_->setObjectName(QStringLiteral("lbl_output_lost"));
    outputMarker_->setStyleSheet(QStringLiteral(
        "background: #d01010; color: white; font-weight: bold; padding: 2px 8px; border-radius: 3px;"));
    outputMarker_->setVisible(false);
    row->addWidget(outputMarker_);
    // The station database's state while one is configured: connected, or lines waiting.
    databaseMarker_ = new QLabel(bar);
    databaseMarker_->setObjectName(QStringLiteral("lbl_database"));
    databaseMarker_->setVisible(false);
    row->addWidget(databaseMarker_);
    for (const auto &[name, text] : {std::pair{"tx_db_connected", QStringLiteral("DB connected")},
                                     std::pair{"tx_db_sending", QStringLiteral("DB: %1 lines waiting")},
                                     std::pair{"tx_db_down", QStringLiteral("DB unreachable: %1 lines waiting")}}) {
        auto *t = new NamedText(name, text, this);
        connect(t, &NamedText::textChanged, this, &TMainForm::showDatabaseState);
    }
    Timer_database = new QTimer(this);
    Timer_database->setObjectName(QStringLiteral("Timer_database"));
    Timer_database->setInterval(1000);
    connect(Timer_database, &QTimer::timeout, this, &TMainForm::showDatabaseState);
    row->addWidget(createComLed(bar));

    auto *speak = toolButton(bar, "bt_clock", QStringLiteral("Time"), QStringLiteral("Announce the time"),
                             QStyle::SP_CustomBase);
    speak->setAccessibleName(QStringLiteral("Announce the time"));
    row->addWidget(speak);
    connect(speak, &QToolButton::clicked, this, [this] { announcer_->bt_clockClick(); });
    auto *cue = toolButton(bar, "bt_cue", QString(), QStringLiteral("Cue"), QStyle::SP_MediaVolume);
    cue->setCheckable(true);
    cue->setAccessibleDescription(QStringLiteral("A click on a cart, a jingle or a list row then plays it in the cue window, not on air"));
    row->addWidget(cue);
    auto *log = toolButton(bar, "bt_log", QString(), QStringLiteral("View Log"), QStyle::SP_FileDialogDetailedView);
    log->setEnabled(false);
    row->addWidget(log);
    auto *expand = toolButton(bar, "bt_ajuste", QString(), QStringLiteral("Expand form"), QStyle::SP_TitleBarMaxButton);
    row->addWidget(expand);
    connect(expand, &QToolButton::clicked, this, [this, expand] {
        if (!ctx_.Form_ajuste)
            return;
        expand->setEnabled(false);
        ctx_.Form_ajuste->onClosed = [expand] { expand->setEnabled(true); };
        ctx_.Form_ajuste->showFor(this);
    });
    auto *config = toolButton(bar, "bt_config", QString(), QStringLiteral("Settings"), QStyle::SP_FileDialogContentsView);
    row->addWidget(config);
    auto *exit = toolButton(bar, "bt_exit", QString(), QStringLiteral("Exit"), QStyle::SP_DialogCloseButton);
    row->addWidget(exit);

    connect(cue, &QToolButton::clicked, this, [this] { wall_->bt_cueClick(); });
    connect(about, &QToolButton::clicked, this, &TMainForm::Info1Click);
    connect(log, &QToolButton::clicked, this, &TMainForm::bt_logClick);
    connect(config, &QToolButton::clicked, this, &TMainForm::bt_configClick);
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
}

void TMainForm::buildPanels()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel_main"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The highlight fading into midnight blue in the upper half, midnight blue below.
    auto *top = new TOrv_GridPanelGradiente(central);
    top->setObjectName(QStringLiteral("A_Panel_Top"));
    constexpr BgrColor kMidnightBlue = 0x701919;
    top->setColor1_Start(fromQColor(QApplication::palette().color(QPalette::Highlight)));
    top->setColor2_Center(kMidnightBlue);
    top->setColor3_Center(kMidnightBlue);
    top->setColor4_End(kMidnightBlue);
    top->setColorGradient(true);
    top->setColorGradientDirection(Qt::Vertical);
    top->setFixedHeight(kDesignTopBar);
    buildTopBar(top);
    column->addWidget(top);

    vSplitter_ = new QSplitter(Qt::Horizontal, central);
    vSplitter_->setObjectName(QStringLiteral("BC_VSplitter"));
    vSplitter_->setHandleWidth(6);
    vSplitter_->setChildrenCollapsible(false);
    column->addWidget(vSplitter_, 1);

    // Left: players, cart wall, footer with the jingle pad.
    // At least 480 wide, and never narrower than the carts' own minimum of 600.
    QFrame *left = panel("B_Panel_Esquerdo", vSplitter_);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    QFrame *displays = panel("A_Panel_Displays", left);
    displays->setMinimumHeight(103);
    leftColumn->addWidget(displays);
    auto *players = new QHBoxLayout(displays);
    players->setContentsMargins(0, 0, 0, 0);
    players->setSpacing(6);
    auto *view1 = new PlayerView(*player1_, displays);
    auto *view2 = new PlayerView(*player2_, displays);
    playerView1_ = view1;
    playerView2_ = view2;
    for (PlayerView *v : {view1, view2})
        v->waveformOf = [this](const QString &file) { return checker_->waveform(file); };
    players->addWidget(view1, 1);
    players->addWidget(view2, 1);
    connect(view1, &PlayerView::volumeReleased, this, [this] { sequencer_->trackVolumeMouseUp(1); });
    connect(view2, &PlayerView::volumeReleased, this, [this] { sequencer_->trackVolumeMouseUp(2); });
    hSplitter_ = new QSplitter(Qt::Vertical, left);
    hSplitter_->setObjectName(QStringLiteral("BC_HSplitter"));
    hSplitter_->setHandleWidth(6);
    hSplitter_->setChildrenCollapsible(false);
    leftColumn->addWidget(hSplitter_, 1);
    QFrame *carts = panel("B_Panel_Carts", hSplitter_);
    carts->setMinimumSize(600, 300);
    auto *cartsLayout = new QVBoxLayout(carts);
    cartsLayout->setContentsMargins(0, 0, 0, 0);
    auto *wallView = new CartWallView(*wall_, carts);
    wallView_ = wallView;
    cartsLayout->addWidget(wallView);
    QWidget *tools = wallView->tools();
    for (QPushButton *b : tools->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        wallTools_->addWidget(b);
    tools->hide();
    auto *switches = new SwitchesView(*sequencer_, cfg, shared_, top);
    connect(switches, &SwitchesView::stopAllClicked, this, [this] { stopAll_->press(); });
    topRow_->insertWidget(topRow_->indexOf(wallTools_) + 1, switches);
    connect(wallView, &CartWallView::droppedOnCart, this,
            [this](int n, const QMimeData &mime) { loader_->dropOnCart(n, mime); });
    connect(wallView, &CartWallView::cartClicked, this, [this](int n, bool ctrl) { firing_->bt_cart1Click(n, ctrl); });
    QFrame *footer = panel("C_Panel_Rodape", hSplitter_);
    footer->setMinimumHeight(90);
    footer->setMaximumHeight(135);
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(2, 2, 2, 2);
    jinglePad_ = new JinglePadView(*jingleSet_, *jinglePlayer_, footer);
    footerLayout->addWidget(jinglePad_);
    connect(jinglePad_, &JinglePadView::droppedOnJingle, this,
            [this](int n, const QMimeData &mime) { jingleLoader_->dropOnJingle(n, mime); });
    // The tool modes of the wall show on the pad's borders.
    connect(wall_.get(), &CartWall::changed, jinglePad_, &JinglePadView::refresh);
    hSplitter_->addWidget(carts);
    hSplitter_->addWidget(footer);
    hSplitter_->setStretchFactor(0, 1);
    hSplitter_->setStretchFactor(1, 0);
    hSplitter_->setSizes({400, kDesignFooter});

    // Right: volume column and the browser column.
    QFrame *right = panel("C_Panel_Direito", vSplitter_);
    auto *rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(0);
    // The volume column and the volume area in it: silver at the edges, grey in the middle.
    auto *volumes = new TOrv_GridPanelGradiente(right);
    volumes->setObjectName(QStringLiteral("Panel_central"));
    volumes->setColorGradient(true);
    volumes->setColorGradientDirection(Qt::Horizontal);
    volumes->setFixedWidth(64);
    volumes->grid()->setContentsMargins(0, 0, 0, 0);
    auto *volumeArea = new TOrv_GridPanelGradiente(volumes);
    volumeArea->setObjectName(QStringLiteral("Orv_GPG_volumes"));
    volumeArea->setColorGradient(true);
    volumeArea->setColorGradientDirection(Qt::Horizontal);
    volumeArea->grid()->setContentsMargins(4, 8, 4, 8);
    volumeArea->grid()->addWidget(view1->volumeBar(), 0, 0);
    volumeArea->grid()->addWidget(view2->volumeBar(), 0, 1);
    volumes->grid()->addWidget(volumeArea, 0, 0);
    rightRow->addWidget(volumes);
    QFrame *browser = panel("Panel_Direito", right);
    browser->setMinimumWidth(300);
    rightRow->addWidget(browser, 1);
    auto *browserColumn = new QVBoxLayout(browser);
    browserColumn->setContentsMargins(2, 2, 2, 2);
    browserColumn->setSpacing(2);
    for (const char *name : {"Panel_clock", "Panel_sub", "Panel_directorylistbox"})
        browserColumn->addWidget(panel(name, browser));
    browserColumn->addWidget(panel("Panel_filelist", browser), 1);
    browserColumn->addWidget(panel("Panel_rodape_direito", browser));
    placeBrowser(browser);
    placeClock(browser);

    vSplitter_->addWidget(left);
    vSplitter_->addWidget(right);
    vSplitter_->setStretchFactor(0, 0);
    vSplitter_->setStretchFactor(1, 1);
    vSplitter_->setSizes({kDesignLeftWidth, 400});

    setCentralWidget(central);

    // Tab reads the window as it is laid out: the tool bar left to right (the wall's tools
    // and the switches are made after it), and the clock above the browser (placed after it).
    QList<QWidget *> barStops;
    for (int i = 0; i < topRow_->count(); ++i) {
        QWidget *w = topRow_->itemAt(i)->widget();
        if (w == wallTools_) {
            for (QAction *a : wallTools_->actions())
                if (QWidget *item = wallTools_->widgetForAction(a))
                    barStops += tabStopsIn(item);
        } else if (w) {
            barStops += tabStopsIn(w);
        }
    }
    chainTabOrder(barStops);
    chainTabOrder(QList<QWidget *>{view2->volumeBar()} + tabStopsIn(clockPanel_));
}

void TMainForm::placeClock(QWidget *column)
{
    auto *holder = column->findChild<QFrame *>(QStringLiteral("Panel_clock"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    clockPanel_ = new ClockPanel(*clockModel_, ctx_.clock, holder);
    layout->addWidget(clockPanel_);
    connect(clockPanel_, &ClockPanel::clockDoubleClicked, this, [this] { loader_->lbl_clockDblClick(); });
    // The clock's second drives the list's filter check, so the browser needs no timer of its own.
    browserPanel_->secondTimer()->stop();
    // The sound cards are looked at in the same wake-up: a window at rest wakes once a second.
    // The outputs' timer, restarted here, only stands in should the clock ever stop.
    connect(clockPanel_, &ClockPanel::secondsChanged, this, [this] {
        browser_->secondTick();
        if (Timer_outputs->isActive()) {
            pollOutputs();
            Timer_outputs->start();
        }
    });
}

void TMainForm::placeBrowser(QWidget *column)
{
    browserPanel_ = new BrowserPanel(*browser_, cfg, column, favourites_.get());
    const std::pair<const char *, QWidget *> parts[] = {
        {"Panel_directorylistbox", browserPanel_->folderRow()},
        {"Panel_sub", browserPanel_->filterRow()},
        {"Panel_filelist", browserPanel_->listArea()},
    };
    for (const auto &[name, part] : parts) {
        auto *holder = column->findChild<QFrame *>(QString::fromLatin1(name));
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(part);
    }
    browser_->pickFolder = [this](const QString &start) { return ctx_.dialogs.folderName(QString(), start); };
    FileListView *list = browserPanel_->list();
    browser_->model().loudnessOf = [this](const QString &path) {
        return cfg.loudness.listColumn ? checker_->look(path).loudness : std::nullopt;
    };
    loader_->deselectFocusedRow = [list] { list->deselect(list->focusedRow()); };
    connect(browserPanel_, &BrowserPanel::copyClicked, this,
            [this, list] { browserPanel_->copyButton()->setEnabled(loader_->bt_copyClick(*list)); });
}

} // namespace qv
