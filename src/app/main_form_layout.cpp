// The main window's proportional layout: the left panel keeps its share of the width, and
// the titles, carts and jingle buttons take font sizes that follow the space they get.
#include "main_form.h"

#include "carts/cart_wall_view.h"
#include "jingles/jingle_pad_view.h"
#include "players/player_view.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>

namespace qv {

namespace {

// Runs `ended` once a drag of a splitter handle is over. The splitter reports every step
// of the mouse; a rule that compares the new size with the last one must see the drag
// whole, or a long drag becomes many short ones.
class DragEndWatch final : public QObject {
public:
    DragEndWatch(QWidget *handle, std::function<void()> ended) : QObject(handle), ended_(std::move(ended))
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            // After the handle has taken the release itself: the panels then have their last sizes.
            QMetaObject::invokeMethod(this, ended_, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> ended_;
};

} // namespace

void TMainForm::initLayout()
{
    // `fonteorig` is the channel 1 title's own size as designed.
    layout_.FormCreate(kDesignWindow, QSize(kDesignLeftWidth, kDesignWindow.height() - kDesignTopBar), kDesignFooter, playerView1_ ? playerView1_->titleFontSize() : 14);
    connect(vSplitter_, &QSplitter::splitterMoved, this, [this] { BC_VSplitterMoved(); });
    new DragEndWatch(hSplitter_->handle(1), [this] { BC_HSplitterMoved(); });
}

void TMainForm::applyLayoutFonts(const LayoutFonts &fonts)
{
    for (PlayerView *v : {playerView1_, playerView2_})
        if (v)
            v->setTitleFontSize(fonts.title);
    if (wallView_)
        wallView_->setCartFontSize(fonts.cart);
    if (jinglePad_)
        jinglePad_->setButtonFontSize(fonts.jingle);
}

void TMainForm::FormResize()
{
    auto *left = findChild<QWidget *>(QStringLiteral("B_Panel_Esquerdo"));
    auto *footer = findChild<QWidget *>(QStringLiteral("C_Panel_Rodape"));
    if (!left || !footer || !vSplitter_ || !isVisible())
        return;
    // The window's own layout places the splitter after this event: measure once it has.
    if (std::abs(vSplitter_->width() - width()) > 2) {
        QMetaObject::invokeMethod(this, &TMainForm::FormResize, Qt::QueuedConnection);
        return;
    }
    // 1.
    const std::optional<int> leftWidth = layout_.leftWidthFor(size());
    if (!leftWidth)
        return;
    const int total = vSplitter_->width() - vSplitter_->handleWidth();
    if (total > 0)
        vSplitter_->setSizes({*leftWidth, std::max(0, total - *leftWidth)});
    // 2.
    applyLayoutFonts(layout_.fontsFor(left->size()));
    // 3.
    layout_.storePass(size(), left->size(), footer->height(), left->width() > *leftWidth);
    // 5. A size the operator chose for the jingles wins.
    if (jinglePad_ && cfg.jinglesize > 0)
        jinglePad_->setButtonFontSize(cfg.jinglesize);
}

void TMainForm::BC_VSplitterMoved()
{
    auto *left = findChild<QWidget *>(QStringLiteral("B_Panel_Esquerdo"));
    if (!left)
        return;
    if (const std::optional<LayoutFonts> fonts = layout_.vSplitterMoved(left->size()))
        applyLayoutFonts(*fonts);
}

void TMainForm::BC_HSplitterMoved()
{
    auto *footer = findChild<QWidget *>(QStringLiteral("C_Panel_Rodape"));
    if (!footer || !wallView_ || !jinglePad_)
        return;
    int cart = wallView_->cartFontSize();
    int jingle = jinglePad_->buttonFontSize();
    layout_.hSplitterMoved(footer->height(), cart, jingle);
    wallView_->setCartFontSize(cart);
    jinglePad_->setButtonFontSize(jingle);
}

} // namespace qv
