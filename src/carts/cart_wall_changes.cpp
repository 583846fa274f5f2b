// What the operator may want back: one step of undo for the changes that empty or replace
// carts (New, eject, a drop over a full cart), and which pages differ from their script.
#include "carts/cart_wall.h"

#include "carts/script_file.h"

#include <QFileInfo>

namespace qv {

namespace {

// The carts of a page without their numbers: what a save would write for them.
QStringList cartCells(const PageTable &t)
{
    QStringList cells;
    cells.reserve(kCartsPerPage * (kPageCols - 1));
    for (int n = 1; n <= kCartsPerPage; ++n)
        for (int c = kColType; c < kPageCols; ++c)
            cells << t.cell(c, n);
    return cells;
}

} // namespace

void CartWall::markPageSaved(int p)
{
    savedCarts_[p] = cartCells(tables_[p]);
}

bool CartWall::pageChanged(int p) const
{
    return p >= 1 && p <= kPages && cartCells(tables_[p]) != savedCarts_[p];
}

QList<int> CartWall::changedPages() const
{
    QList<int> pages;
    for (int p = 1; p <= kPages; ++p)
        if (pageChanged(p))
            pages << p;
    return pages;
}

QString CartWall::pageName(int p) const
{
    const QString script = nome_selecao[p].isEmpty() ? QString() : QFileInfo(nome_selecao[p]).completeBaseName();
    return script.isEmpty() ? QStringLiteral("%1").arg(p) : QStringLiteral("%1 (%2)").arg(p).arg(script);
}

void CartWall::rememberForUndo(const QString &what)
{
    undo_ = UndoStep{page, tables_[page], nome_selecao[page], savedCarts_[page], what};
    emit changed();
}

QString CartWall::undoText() const
{
    return undo_ ? undo_->what : QString();
}

bool CartWall::undo()
{
    if (!undo_)
        return false;
    const UndoStep step = std::move(*undo_);
    undo_.reset();
    PageTable &t = tables_[step.page];
    // A cart a player holds now stays as it is: the player plays what the cart says.
    auto held = [&](int n) {
        for (int k = 1; k <= 2; ++k)
            if (canal[k].cart == n && canal[k].page == step.page)
                return true;
        return false;
    };
    for (int n = 1; n <= kCartsPerPage; ++n) {
        if (held(n))
            continue;
        for (int c = 0; c < kPageCols; ++c)
            t.setCell(c, n, step.table.cell(c, n));
    }
    savedCarts_[step.page] = step.saved;
    if (nome_selecao[step.page] != step.script) {
        nome_selecao[step.page] = step.script;
        // What that file held is not known here: its next save asks nothing.
        loadedStamp_[step.page].clear();
        setPageCaption(step.page);
        SaveDadosPage(step.page, step.script);
    }
    if (step.page == page) {
        for (int n = 1; n <= kCartsPerPage; ++n)
            if (!held(n))
                paintCart(n, clBtnFace);
        if (ejectMode || colourModeShown || cueMode)
            applyModeOn();
        atualiza_total();
    }
    emit changed();
    return true;
}

bool CartWall::savePage(int p)
{
    if (nome_selecao[p].isEmpty())
        return savePageAs(p);
    // Pages shared through a network folder: never overwrite another studio's save unasked.
    switch (askWhenChangedOnDisk(dialogs_, nome_selecao[p], loadedStamp_[p],
                                 changedOnDiskTexts ? changedOnDiskTexts() : ChangedOnDiskTexts{})) {
    case DiskChoice::Cancel:
        return false;
    case DiskChoice::Reload:
        reloadPage(p);
        return false;
    case DiskChoice::Overwrite:
        break;
    }
    const ScriptResult res = writeScriptFile(nome_selecao[p], tables_[p]);
    if (!res.ok) {
        dialogs_.error(res.error);
        return false;
    }
    loadedStamp_[p] = res.stamp;
    markPageSaved(p);
    emit changed();
    return true;
}

int CartWall::cartOnAirOfPage(int p) const
{
    for (int ch : {1, 2})
        if (canal[ch].cart != 0 && canal[ch].page == p)
            return canal[ch].cart;
    return 0;
}

bool CartWall::reloadPage(int p)
{
    // A playing cart keeps its page as it was loaded: the player reads its row again
    // (duration, title) until it ends.
    if (const int onAir = cartOnAirOfPage(p); onAir != 0) {
        dialogs_.message(stillPlayingText ? stillPlayingText(onAir) : QString::number(onAir));
        return false;
    }
    if (p != page)
        muda_pagina(p);
    const QString file = nome_selecao[p]; // a copy: loading empties the page first
    return loadScript(file, true, {4, 5, 6, 7});
}

} // namespace qv
