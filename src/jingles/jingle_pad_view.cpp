/*
 * Builds the pad widget and keeps it in step with JingleSet and JinglePlayer. The constructor lays
 * out the pager tabs, a stacked pager with the jingle and notes pages, and the side column of
 * bars. refresh is connected to both models' changed signals and rewrites every jingle button's
 * text, accessible name, tooltip, style and font size from the set's button views and the player's
 * state. Button clicks go to the player's AGB1Click. Drops are re-emitted as droppedOnJingle for
 * the owner to route. The set buttons and the font menu call into JingleSet. Properties are
 * written only when their value differs, to spare repaints and costly style sheets.
 */
#include "jingles/jingle_pad_view.h"

#include "controls/text_contrast.h"
#include "carts/cart_caption.h"
#include "carts/cart_colours.h"

#include "controls/bgr_color.h"
#include "controls/drag_drop_button.h"
#include "controls/volume_bar.h"
#include "core/drag_mime.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QButtonGroup>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The jingle button under the mouse takes the keyboard, as on the wall.
class JingleButton : public DragDropButton<QPushButton> {
public:
    using DragDropButton::DragDropButton;

protected:
    // Focus is taken on press as well as on hover, so the keyboard follows the mouse either way.
    void mousePressEvent(QMouseEvent *e) override
    {
        this->setFocus();
        DragDropButton::mousePressEvent(e);
    }
    void enterEvent(QEnterEvent *e) override
    {
        this->setFocus();
        DragDropButton::enterEvent(e);
    }
};

QString plainCaption(QString caption)
{
    // A button shows "&&" as a literal ampersand; names and tooltips need the single one. For
    // example, "Rock && Roll" becomes "Rock & Roll".
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace

JinglePadView::JinglePadView(JingleSet &set, JinglePlayer &player, QWidget *parent)
    : QWidget(parent), set_(set), player_(player)
{
    setObjectName(QStringLiteral("Panel_jingles"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);

    // The pager's tabs stand on its left edge, their captions upright so they read at a glance.
    auto *tabs = new QVBoxLayout;
    tabs->setSpacing(2);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    const std::pair<const char *, const char *> pages[] = {{" J", "Jingles"}, {" T", "Notes"}};
    for (int i = 0; i < 2; ++i) {
        auto *tab = new QToolButton(this);
        tab->setObjectName(QStringLiteral("tab_pager%1").arg(i));
        tab->setText(QString::fromLatin1(pages[i].first));
        tab->setAccessibleName(QString::fromLatin1(pages[i].second));
        tab->setCheckable(true);
        // Checking only the first tab matches the pager's starting index 0.
        tab->setChecked(i == 0);
        tab->setFixedWidth(22);
        tab->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        group->addButton(tab, i);
        tabs->addWidget(tab, 1);
        tabs_[i] = tab;
    }
    row->addLayout(tabs);
    pager_ = new QStackedWidget(this);
    pager_->setObjectName(QStringLiteral("C_AdvOfficePager1"));
    pager_->addWidget(makeJinglePage());
    pager_->addWidget(makeTextPage());
    row->addWidget(pager_, 1);
    // The group ids 0 and 1 equal the pager indexes, so a tab click switches the page directly.
    connect(group, &QButtonGroup::idClicked, pager_, &QStackedWidget::setCurrentIndex);

    auto *side = new QVBoxLayout;
    side->setSpacing(2);
    auto *bars = new QHBoxLayout;
    bars->setSpacing(2);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pb_jingle"));
    progress_->setOrientation(Qt::Vertical);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(10);
    progress_->setAccessibleName(QStringLiteral("Jingle progress"));
    bars->addWidget(progress_);
    volume_ = new VolumeBar(this);
    volume_->setObjectName(QStringLiteral("trackVolume3"));
    volume_->setRange(0, 100);
    volume_->setValue(100);
    volume_->setAccessibleName(QStringLiteral("Jingle volume"));
    volume_->setToolTip(QStringLiteral("Jingle volume"));
    // When the value already matches the player, no call is made, so a value the player itself
    // reported is not sent back to it.
    connect(volume_, &QSlider::valueChanged, this, [this](int v) {
        if (v != player_.trackVolume3)
            player_.trackVolume3Change(v);
    });
    bars->addWidget(volume_);
    side->addLayout(bars, 1);
    clear_ = new QPushButton(QStringLiteral("Limpa"), this);
    clear_->setObjectName(QStringLiteral("bt_limpa"));
    clear_->setToolTip(QStringLiteral("Clear the notes"));
    clear_->setAccessibleName(clear_->toolTip());
    // Hidden at first because the jingle page shows first; C_AdvOfficePager1Change toggles it.
    clear_->setVisible(false);
    // memo_ already exists here because makeTextPage ran when the pager was filled above; moved
    // before that, this connect would have a null receiver.
    connect(clear_, &QPushButton::clicked, memo_, &QPlainTextEdit::clear);
    side->addWidget(clear_);
    row->addLayout(side);

    // The menu's entries live as long as the pad, so that a language file renames them.
    fontUp_ = new QAction(QStringLiteral("Font +"), this);
    fontUp_->setObjectName(QStringLiteral("Font_maior_jingle"));
    connect(fontUp_, &QAction::triggered, this, [this] { set_.Font_maior_jingleClick(); });
    fontDown_ = new QAction(QStringLiteral("Font -"), this);
    fontDown_->setObjectName(QStringLiteral("Font_menor_jingle"));
    connect(fontDown_, &QAction::triggered, this, [this] { set_.Font_menor_jingleClick(); });

    connect(pager_, &QStackedWidget::currentChanged, this, &JinglePadView::C_AdvOfficePager1Change);
    connect(&set_, &JingleSet::changed, this, &JinglePadView::refresh);
    connect(&player_, &JinglePlayer::changed, this, &JinglePadView::refresh);
    // The first refresh fills captions, styles and the font size before any change signal arrives.
    refresh();
}

QWidget *JinglePadView::makeJinglePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_jingles"));
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint &p) { showFontMenu(page->mapToGlobal(p)); });
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);

    // Captures by reference are safe only because the lambda is called within this function, while
    // page and grid are alive.
    auto setButton = [&](const char *name, const QString &text, const QString &hint, int r, auto handler) {
        auto *b = new QPushButton(text, page);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAccessibleName(text + QStringLiteral(" jingle set"));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setMinimumHeight(18);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this,
                [this, b](const QPoint &p) { showFontMenu(b->mapToGlobal(p)); });
        connect(b, &QPushButton::clicked, this, handler);
        grid->addWidget(b, r, 0);
    };
    setButton("bt_jinglenew", QStringLiteral("New"), QStringLiteral("New/Right click to resize font"), 0,
              [this] { set_.bt_jinglenewClick(); });
    setButton("bt_jingleopen", QStringLiteral("Open"), QStringLiteral("Open/Right click to resize font"), 1,
              [this] { set_.bt_jingleopenClick(); });
    setButton("bt_jinglesaveas", QStringLiteral("Save as"), QStringLiteral("Saveas/Right click to resize font"), 2,
              [this] { set_.bt_jinglesaveasClick(); });

    for (int n = 1; n <= kJingles; ++n) {
        auto *b = new JingleButton(page);
        b->number = n;
        b->mimeType = kMimeJingle;
        b->setObjectName(QStringLiteral("bt_jingle%1").arg(n));
        // A plain push button, not a toggle: a screen reader's "press" fires it as a click does.
        b->setAcceptDrops(true);
        // The grid's stretch shares the width, not the length of a caption.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        b->setMinimumHeight(18);
        // The button does not load anything itself: the drop is passed on with its number, and the
        // owner of the pad routes it.
        b->onDrop = [this, n](const QMimeData &mime) { emit droppedOnJingle(n, mime); };
        connect(b, &QPushButton::clicked, this, [this, n] {
            // The Ctrl state is passed through, and AGB1Click ignores Ctrl-clicks.
            player_.AGB1Click(n, QApplication::keyboardModifiers() & Qt::ControlModifier);
            // The explicit refresh also covers clicks after which the player emits nothing, such
            // as a Ctrl-click.
            refresh();
        });
        buttons_[n] = b;
        // Column 0 holds the set buttons, so jingles fill columns 1 to 6. For example, n 7 lands
        // at row 1, column 1, and n 18 at row 2, column 6.
        grid->addWidget(b, (n - 1) / 6, 1 + (n - 1) % 6);
    }
    // The set buttons' column is about a third of a jingle column.
    grid->setColumnStretch(0, 1);
    for (int c = 1; c <= 6; ++c)
        grid->setColumnStretch(c, 3);
    return page;
}

QWidget *JinglePadView::makeTextPage()
{
    memo_ = new QPlainTextEdit;
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setAccessibleName(QStringLiteral("Notes"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(27);
    memo_->setFont(f);
    memo_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    return memo_;
}

void JinglePadView::C_AdvOfficePager1Change(int index)
{
    // Index 0 is the jingle page: the bars show there, and Limpa shows only on the notes page.
    const bool jingles = index == 0;
    progress_->setVisible(jingles);
    volume_->setVisible(jingles);
    clear_->setVisible(!jingles);
}

void JinglePadView::showFontMenu(const QPoint &globalPos)
{
    // The menu lives on the stack for the blocking exec. The actions belong to the pad, so they
    // outlive it.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu_jingle"));
    menu.addActions({fontUp_, fontDown_});
    menu.exec(globalPos);
}

namespace {

// A jingle's caption starts with its length in brackets; while it plays, the time left
// stands there instead.
QString withTimeLeft(const QString &caption, const QString &left)
{
    // close > 0 requires the caption to open with "[" and have a "]" after it. With left "0:12",
    // "[0:30] Intro" becomes "[0:12] Intro", and "Intro" becomes "[0:12] Intro" with a space
    // added.
    const qsizetype close = caption.startsWith(u'[') ? caption.indexOf(u']') : -1;
    return QStringLiteral("[") + left + QStringLiteral("]") + (close > 0 ? caption.mid(close + 1) : u' ' + caption);
}

} // namespace

void JinglePadView::refresh()
{
    // This is compared before fontSize_ is overwritten. On the first refresh fontSize_ is 0, so
    // any size counts as a change.
    const bool sizeChanged = fontSize_ != set_.jinglesize();
    fontSize_ = set_.jinglesize();
    for (int n = 1; n <= kJingles; ++n) {
        QPushButton *b = buttons_[n];
        const JingleButtonView &v = set_.button(n);
        const QString plain = plainCaption(v.caption);
        // A missing file is said in words, not as the "<NOK> " mark the button shows.
        const bool damaged = !plain.isEmpty() && !set_.isNok(n) && !v.damage.isEmpty();
        // For a missing file, mid(6) drops the six characters of the "<NOK> " mark from the spoken
        // name.
        const QString name = plain.isEmpty() ? QStringLiteral("Jingle %1, empty").arg(n)
                             : set_.isNok(n)
                                 ? QStringLiteral("Jingle %1, file missing: %2").arg(n).arg(plain.mid(6).trimmed())
                             : damaged ? QStringLiteral("Jingle %1, file damaged: %2: %3").arg(n).arg(v.damage, plain)
                                       : QStringLiteral("Jingle %1: %2").arg(n).arg(plain);
        const bool playing = player_.down(n);
        const ItemTime &time = player_.time3;
        // remainingMs below 0 means the player has the countdown switched off, so the plain
        // caption is kept.
        const bool counting = playing && time.remainingMs >= 0;
        const QString caption = damaged ? damagedCaption(v.caption) : v.caption;
        // The countdown is built from the raw caption, so a playing damaged jingle shows its time
        // left rather than the damaged form.
        const QString shown = counting ? withTimeLeft(v.caption, countdownText(time.remainingMs)) : caption;
        const QString spoken = counting ? QStringLiteral("Jingle %1, on air, %2: %3").arg(n).arg(spokenTimeLeft(time.remainingMs), plain)
                                        : name;
        if (b->text() != shown)
            b->setText(shown);
        if (b->accessibleName() != spoken)
            b->setAccessibleName(spoken);
        // Loudness is added on a second line only when there is both a caption and a loudness
        // text.
        const QString hint = v.loudness.isEmpty() || plain.isEmpty() ? plain : plain + u'\n' + v.loudness;
        if (b->toolTip() != hint)
            b->setToolTip(hint);
        const QString described = plain.isEmpty() ? QString() : v.loudness;
        if (b->accessibleDescription() != described)
            b->setAccessibleDescription(described);
        // Style sheets are costly to apply: only when the look really changes.
        const QColor fill = playing ? (time.flashOn ? toQColor(kEndingSoonColour) : QColor(0xd0, 0x10, 0x10))
                                    : toQColor(damaged ? kDamagedFileColour : v.colour);
        const QString style =
            QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %3; padding: 1px 3px; text-align: left; }")
                .arg(fill.name(), readableTextOn(fill).name(),
                     playing ? QStringLiteral("white") : toQColor(player_.borderColour(n)).name());
        // styles_ holds the last sheet applied to each button, and starts empty, so every button
        // gets one on the first refresh.
        if (style != styles_[n]) {
            styles_[n] = style;
            b->setStyleSheet(style);
        }
    }
    // The size is set once for all buttons, after the loop, and only when the set's size changed.
    if (sizeChanged)
        setButtonFontSize(fontSize_);
    progress_->setValue(player_.pb_jingle);
    // The bar is left alone while the operator drags it. The blocker keeps this update from
    // calling trackVolume3Change back.
    if (!volume_->isSliderDown() && volume_->value() != player_.trackVolume3) {
        const QSignalBlocker block(volume_);
        volume_->setValue(player_.trackVolume3);
    }
    tabs_[0]->setToolTip(set_.tabHint);
}

void JinglePadView::setButtonFontSize(int points)
{
    // A size of zero or less leaves the current fonts as they are.
    if (points <= 0)
        return;
    for (int n = 1; n <= kJingles; ++n) {
        QFont f = buttons_[n]->font();
        if (f.pointSize() == points)
            continue;
        f.setPointSize(points);
        buttons_[n]->setFont(f);
    }
}

int JinglePadView::buttonFontSize() const
{
    // Button 1 stands for all the buttons, since setButtonFontSize gives each one the same size.
    return buttons_[1]->font().pointSize();
}

} // namespace qv
