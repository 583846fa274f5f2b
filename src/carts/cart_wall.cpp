/*
 * Keeps one page table per page and a view of the shown page's carts. Each handler edits the shown
 * table, updates the affected CartView entries and emits changed() for the widgets. Panel colours
 * clRed and clYellow mark carts held by channels, and selection, modes and colour changes leave
 * those carts alone. A page switch repaints every cart from the new table, then restores the
 * channel colours, the selection and any active mode. Loading reads a script into a fresh table,
 * merges it into the page and records its stamp and saved state. Saving writes the table and
 * stores the path in the settings file under Config/pageN.
 */
#include "cart_wall.h"

#include "carts/cart_caption.h"
#include "carts/colour_schemes.h"
#include "carts/duration_number.h"
#include "carts/script_file.h"
#include "core/ini_file.h"
#include "core/time_texts.h"

#include <QFileInfo>
#include <cmath>

namespace qv {

namespace {

// Title and filter for the open and save dialogs; the filter lists .rot files.
const QString kTitle = QStringLiteral("Quelvor");
const QString kFilter = QStringLiteral("rot|*.rot");

// Drops the last four characters of the file name, the ".rot" extension. Example: "/s/Morning.rot"
// gives "Morning". A name shorter than four characters gives an empty caption.
QString pageCaptionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.size() >= 4 ? name.left(name.size() - 4) : QString();
}

// The folder of `path`, used as the starting folder of the next dialog and as script_dir.
QString folderOf(const QString &path)
{
    return addslash(QFileInfo(path).absolutePath());
}

} // namespace

// Index 0 of every per-page array is left unused. Cart 1 gets the lime selection panel because
// cur_cart starts at 1.
CartWall::CartWall(const AppSettings &cfg, IClock &clock, IOperatorDialogs &dialogs, QString settingsFile,
                   QObject *parent)
    : QObject(parent), cfg_(cfg), clock_(clock), dialogs_(dialogs), settingsFile_(std::move(settingsFile)),
      designedColourText_(QString::number(kDesignedCartColour))
{
    for (int p = 1; p <= kPages; ++p) {
        tables_[p] = createCartPage();
        select_cart[p] = 1;
        pageButtons_[p].caption = QString::number(p);
        markPageSaved(p);
    }
    carts_[1].panelColour = clLime;
    script_dir = cfg_.scripts;
    refreshPageButtons();
}

// The shown page's button turns flat, black with lime text; spokenPage reads `flat` as "shown".
void CartWall::refreshPageButtons()
{
    for (int p = 1; p <= kPages; ++p) {
        PageButtonView &b = pageButtons_[p];
        b.flat = p == page;
        b.colour = p == page ? clBlack : kPageButtonColour;
        b.fontColour = p == page ? clLime : clWhite;
    }
}

void CartWall::setPageCaption(int p)
{
    pageButtons_[p].caption = nome_selecao[p].isEmpty() ? QString::number(p) : pageCaptionOf(nome_selecao[p]);
}

// The fallback colour applies when column 5 is empty or not a number: muda_pagina passes the
// configured cart colour, loadScript passes clBtnFace. panelColour is not touched here.
void CartWall::paintCart(int n, qint32 fallbackColour)
{
    const CartRow r = row(n);
    CartView &v = carts_[n];
    v.caption = paintedCaption(r, cfg_.use_tag);
    const qint32 colour = r.colourValue().value_or(fallbackColour);
    v.colour = colour;
    v.flatBorderColour = colour;
    v.duration = r.durationText.trimmed().isEmpty() ? QStringLiteral("00:00") : r.durationText;
    showCheck(v, r);
}

// Clearing first means a cart that no longer qualifies loses the marks of an earlier check.
void CartWall::showCheck(CartView &v, const CartRow &r) const
{
    v.damage.clear();
    v.loudness.clear();
    // A missing file has its own mark.
    if (v.caption.isEmpty() || !checkFile || !checkedForDamage(r) || !QFileInfo(r.fullPath()).isFile())
        return;
    // Asking may queue a check, and fileChecked later brings the result.
    const FileVerdict verdict = checkFile(r.fullPath());
    v.damage = cartDamage(r, verdict);
    // Carts play on the two players: their switch decides.
    v.loudness = cartLoudness(verdict, cfg_.loudness.players, cfg_.loudness);
}

// Guards the index because this is called from outside the wall.
void CartWall::lookAtCart(int n)
{
    if (n >= 1 && n <= kCartsPerPage)
        showCheck(carts_[n], row(n));
}

// Works on a copy so that changed() is emitted only when some cart's damage or loudness text
// actually differs. Empty carts are skipped.
void CartWall::fileChecked(const QString &path)
{
    bool any = false;
    for (int n = 1; n <= kCartsPerPage; ++n) {
        const CartRow r = row(n);
        if (r.fullPath() != path || carts_[n].caption.isEmpty())
            continue;
        CartView now = carts_[n];
        showCheck(now, r);
        if (now.damage != carts_[n].damage || now.loudness != carts_[n].loudness) {
            carts_[n].damage = now.damage;
            carts_[n].loudness = now.loudness;
            any = true;
        }
    }
    if (any)
        emit changed();
}

void CartWall::refreshChecks()
{
    for (int n = 1; n <= kCartsPerPage; ++n)
        showCheck(carts_[n], row(n));
    emit changed();
}

// An out-of-range page is ignored.
void CartWall::muda_pagina(int nova_pag)
{
    if (nova_pag < 1 || nova_pag > kPages)
        return;
    // 2. Remember the selection of the page being left.
    const bool selected = cur_cart >= 1 && cur_cart <= kCartsPerPage && carts_[cur_cart].panelColour == clLime;
    // A page whose cart was not lime is remembered as 0. Coming back to that page then selects the
    // last cart without lighting it (step 8).
    select_cart[page] = selected ? cur_cart : 0;
    // 3.-4.
    page = nova_pag;
    cur_cart = select_cart[nova_pag];
    refreshPageButtons();
    // 5. Repaint the carts from the page's table.
    const bool bothOnThisPage = page == canal[1].page && page == canal[2].page;
    for (int n = 1; n <= kCartsPerPage; ++n) {
        if (!bothOnThisPage)
            carts_[n].finishVisible = false;
        paintCart(n, cfg_.color_cart);
        carts_[n].panelColour = clBtnFace;
        carts_[n].time = {};
    }
    // 6.
    atualiza_total();
    // 7. The carts the channels hold keep their state colour.
    for (int k = 1; k <= 2; ++k) {
        // canal[k].colour is kept by markCart even while the page is hidden, so a held cart comes
        // back red or yellow.
        if (canal[k].cart >= 1 && canal[k].cart <= kCartsPerPage && canal[k].page == page) {
            CartView &v = carts_[canal[k].cart];
            v.panelColour = v.colour = v.flatBorderColour = canal[k].colour;
        }
    }
    // 8.
    if (cur_cart == 0)
        cur_cart = kCartsPerPage;
    else if (!reserved(carts_[cur_cart].panelColour))
        carts_[cur_cart].panelColour = clLime;
    // 1. A mode that is on shades the new page too. Done after the repaint, which would
    //    otherwise give every panel the idle colour again while the mode stays on.
    if (ejectMode || colourModeShown || cueMode)
        applyModeOn();
    emit changed();
}

// With AUTO off, sums column 7 of the shown page. Example: 3000 + 62500 gives 65500 ms. Time
// entries count only when cfg_.pasta_time is set, and unreadable durations are skipped. With AUTO
// on, the total is forecast only while both channels are free; otherwise lbl_total is left as it
// was.
void CartWall::atualiza_total()
{
    if (!autoOn) {
        double total = 0;
        for (int n = 1; n <= kCartsPerPage; ++n) {
            const CartRow r = row(n);
            if (r.durationMs.isEmpty())
                continue;
            if (r.isTimeEntry() && cfg_.pasta_time.isEmpty())
                continue;
            if (const auto ms = parseDurationMs(r.durationMs))
                total += *ms;
        }
        tempo_total = total;
        lbl_total = ms_to_clock(total);
    } else if (canal[1].cart == 0 && canal[2].cart == 0) {
        lbl_total = ms_to_clock(calcula_timefinished(procura_primeiro_cheio(), 0));
    }
    emit changed();
}

// Walks carts n..last and then wraps to 1..n-1, keeping a running total. Each cart finishes at now
// plus the total so far. Example: n=3, elapsed 1000, cart 3 = 60000 gives 59000 (now+59 s). Cart 4
// = 30000 with mix on and a fadeout of 2000 gives 87000.
double CartWall::calcula_timefinished(int n, double elapsed)
{
    const QDateTime now = clock_.now();
    const bool mix = cfg_.mix == QStringLiteral("1");
    const bool stopAtBlank = cfg_.stopblank == QStringLiteral("1");
    double total = 0;
    bool stop = false;

    auto visit = [&](int i, bool wrapped) {
        CartView &v = carts_[i];
        const CartRow r = row(i);
        // A blank cart hides its finish. With stopblank "1", it also sets `stop`, which hides
        // every later cart, including the wrapped ones.
        if (r.durationMs.isEmpty() || v.caption.isEmpty()) {
            v.finishVisible = false;
            if (stopAtBlank)
                stop = true;
            return;
        }
        if (stop) {
            v.finishVisible = false;
            return;
        }
        const auto ms = parseDurationMs(r.durationMs);
        if (!ms)
            return; // this cart is skipped; the others go on
        // A time entry adds its duration only after the wrap or when pasta_time is set.
        if (wrapped || !r.isTimeEntry() || !cfg_.pasta_time.isEmpty())
            total += *ms;
        if (i == n)
            total -= elapsed;
        else if (mix && (wrapped || !r.isTimeEntry()))
            total -= cfg_.timefadeout;
        // Rounded to whole milliseconds because addMSecs takes an integer.
        const qint64 offset = static_cast<qint64>(std::llround(total));
        v.finishText = now.addMSecs(offset).toString(QStringLiteral("hh:mm:ss"));
        v.finishVisible = true;
    };

    // max() lets n=0 start at cart 1; the wrap loop is then empty.
    for (int i = std::max(1, n); i <= kCartsPerPage; ++i)
        visit(i, false);
    if (stop) {
        for (int i = 1; i < n; ++i)
            carts_[i].finishVisible = false;
    } else {
        for (int i = 1; i < n; ++i)
            visit(i, true);
    }
    emit changed();
    return total;
}

// Returns 1 when every cart is empty.
int CartWall::procura_primeiro_cheio() const
{
    for (int n = 1; n <= kCartsPerPage; ++n) {
        if (!carts_[n].caption.isEmpty())
            return n;
    }
    return 1;
}

// The last cart wraps to 1. With stopblank other than "0", the very next cart is returned even
// when empty. If every candidate is empty, the loop ends back on n.
int CartWall::next_cart(int n) const
{
    int candidate = n;
    for (int looked = 0; looked < kCartsPerPage; ++looked) {
        candidate = candidate >= kCartsPerPage ? 1 : candidate + 1;
        if (!carts_[candidate].caption.isEmpty() || cfg_.stopblank != QStringLiteral("0"))
            return candidate;
    }
    return candidate;
}

// Carts on air (red panel) keep both their view and their table row. Every other cart is emptied
// and given the designed colour again.
void CartWall::limpa_grid()
{
    PageTable &t = shownTable();
    for (int n = 1; n <= kCartsPerPage; ++n) {
        CartView &v = carts_[n];
        if (v.panelColour == clRed)
            continue;
        v.caption.clear();
        v.damage.clear();
        v.loudness.clear();
        v.panelColour = clBtnFace;
        v.duration = QStringLiteral("00:00");
        emptyCartResettingColour(t, n, designedColourText_);
    }
    lbl_total = QStringLiteral("00:00:00");
    // An unset callback counts as no stream, so channel 1 goes back to cart 1.
    if (!channelHasStream || !channelHasStream(1)) {
        cart_ch1 = 1;
        cur_cart = 1;
    }
    if (carts_[1].panelColour != clRed) {
        cur_cart = 1;
        carts_[1].panelColour = clLime;
    }
    // Without a script, the page button shows its number again.
    nome_selecao[page].clear();
    setPageCaption(page);
    emit changed();
}

// Callers check n's range and that it is not reserved; the old selection keeps a red or yellow
// panel.
void CartWall::selectOnly(int n)
{
    if (cur_cart >= 1 && cur_cart <= kCartsPerPage && !reserved(carts_[cur_cart].panelColour))
        carts_[cur_cart].panelColour = clBtnFace;
    cur_cart = n;
    carts_[n].panelColour = clLime;
}

// Mirrors in the view what emptyCart does to the row; the cart's colour stays.
void CartWall::emptyShownCart(int n)
{
    carts_[n].caption.clear();
    carts_[n].damage.clear();
    carts_[n].loudness.clear();
    carts_[n].duration = QStringLiteral("00:00");
    emptyCart(shownTable(), n);
}

// Reserved carts cannot be selected or changed. The modes are tested in the order eject, colour,
// cue, and only the first one that is on acts. An undo step is taken only when there is something
// to lose.
void CartWall::ncart_1Click(int n)
{
    if (n < 1 || n > kCartsPerPage || reserved(carts_[n].panelColour))
        return;
    selectOnly(n);
    if (ejectMode) {
        if (!carts_[n].caption.isEmpty())
            rememberForUndo(QStringLiteral("Undo eject of cart %1").arg(n));
        emptyShownCart(n);
        atualiza_total();
    } else if (colourMode) {
        qint32 chosen = 0;
        if (dialogs_.chooseColour(carts_[n].colour, &chosen)) {
            // Red and yellow mark channel states, so a cart may not take them as its own colour.
            if (reserved(chosen)) {
                dialogs_.message(QStringLiteral("Warning: reserved color."));
            } else {
                carts_[n].colour = chosen;
                carts_[n].flatBorderColour = chosen;
                shownTable().setCell(kColColour, n, QString::number(chosen));
            }
        }
    } else if (cueMode) {
        // The cue window closes, takes the cart's file (maybe none) and shows only with one.
        if (cueFile)
            cueFile(row(n).fullPath());
    }
    emit changed();
}

// Right click on the number panel: opens the colour dialog through ncart_1Click without the colour
// button's shading.
void CartWall::ncart_1MouseUp(int n)
{
    if (n < 1 || n > kCartsPerPage || reserved(carts_[n].panelColour))
        return;
    selectOnly(n);
    colourMode = true; // the flag only: the colour button's shading stays as it was
    ncart_1Click(n);
}

// Right click on the duration ejects the cart even when eject mode is off.
void CartWall::lbl_duracao_1MouseUp(int n)
{
    if (n < 1 || n > kCartsPerPage || reserved(carts_[n].panelColour))
        return;
    selectOnly(n);
    if (!carts_[n].caption.isEmpty())
        rememberForUndo(QStringLiteral("Undo eject of cart %1").arg(n));
    emptyShownCart(n);
    atualiza_total();
}

// An empty cart gets no hint. Otherwise the hint is the folder, followed by a damage line and a
// loudness line when they exist.
void CartWall::bt_cart1MouseMove(int n)
{
    if (n < 1 || n > kCartsPerPage)
        return;
    carts_[n].hint = carts_[n].caption.isEmpty() ? QString() : row(n).folder;
    // The mark says that the file is damaged; the hint says why.
    if (!carts_[n].hint.isEmpty() && !carts_[n].damage.isEmpty())
        carts_[n].hint += QStringLiteral("\nFile damaged: ") + carts_[n].damage;
    if (!carts_[n].hint.isEmpty() && !carts_[n].loudness.isEmpty())
        carts_[n].hint += u'\n' + carts_[n].loudness;
}

// Reserved panels keep red or yellow, so held carts still show their state while shaded.
void CartWall::applyModeOn()
{
    for (int n = 1; n <= kCartsPerPage; ++n) {
        if (!reserved(carts_[n].panelColour))
            carts_[n].panelColour = kModeShading;
    }
}

// A lime panel is kept so that the selection survives the mode ending.
void CartWall::applyModeOff()
{
    for (int n = 1; n <= kCartsPerPage; ++n) {
        const qint32 c = carts_[n].panelColour;
        if (!reserved(c) && c != clLime)
            carts_[n].panelColour = clBtnFace;
    }
}

void CartWall::bt_ejectClick()
{
    ejectMode = !ejectMode;
    ejectMode ? applyModeOn() : applyModeOff();
    emit changed();
}

void CartWall::bt_colorClick()
{
    colourMode = !colourMode;
    colourModeShown = colourMode;
    colourMode ? applyModeOn() : applyModeOff();
    emit changed();
}

void CartWall::bt_cueClick()
{
    cueMode = !cueMode;
    cueMode ? applyModeOn() : applyModeOff();
    emit changed();
}

// px_color cycles 0..4 through the schemes. Each cart not held by a channel gets its scheme colour
// in both view and table. bt_mudacorfonte then emits changed().
void CartWall::bt_corpadraoClick()
{
    px_color = (px_color + 1) % 5;
    for (int n = 1; n <= kCartsPerPage; ++n) {
        CartView &v = carts_[n];
        if (reserved(v.colour))
            continue;
        const qint32 c = schemeColour(px_color, n, kDesignedCartColour, cfg_.color_cart);
        v.colour = v.finishColour = v.flatBorderColour = c;
        shownTable().setCell(kColColour, n, QString::number(c));
    }
    bt_mudacorfonte();
}

void CartWall::bt_mudacorfundo()
{
    for (int n = 1; n <= kCartsPerPage; ++n) {
        CartView &v = carts_[n];
        if (reserved(v.colour))
            continue;
        v.colour = v.finishColour = v.flatBorderColour = cfg_.color_cart;
        shownTable().setCell(kColColour, n, QString::number(cfg_.color_cart));
    }
    emit changed();
}

void CartWall::bt_mudacorfonte()
{
    for (int n = 1; n <= kCartsPerPage; ++n)
        carts_[n].fontColour = cfg_.color_font;
    emit changed();
}

// Always fills the shown page, so callers set `page` first. footerColumns goes to fitLoadedPage
// unchanged. The file's stamp is recorded only after a successful read, for the on-disk comparison
// when saving.
bool CartWall::loadScript(const QString &path, bool emptyFirst, std::initializer_list<int> footerColumns)
{
    // Read into a fresh table first: a file that cannot be read leaves the page as it was.
    PageTable loaded;
    const ScriptResult res = readScriptFile(path, loaded);
    if (!res.ok) {
        dialogs_.error(res.error);
        return false;
    }
    if (emptyFirst) {
        shownTable().clearCells();
        limpa_grid();
    }
    nome_selecao[page] = path;
    setPageCaption(page);
    script_dir = folderOf(path);
    // A cell the file does not name keeps what limpa_grid wrote.
    PageTable &t = tables_[page];
    mergeLoadedTable(t, loaded);
    fitLoadedPage(t, footerColumns);
    cur_cart = 1;
    cart_ch1 = 1;
    for (int n = 1; n <= kCartsPerPage; ++n)
        paintCart(n, clBtnFace);
    atualiza_total();
    markPageSaved(page);
    loadedStamp_[page] = res.stamp;
    // The page keeps what could be read; the operator should know that it may not be all.
    if (res.looksDamaged)
        dialogs_.message(damagedScriptMessage(path));
    return true;
}

// Neither empties the page first nor refuses while it plays; LoadDadosPages uses it at start.
bool CartWall::Carrega_roteiro(const QString &pasta_rot)
{
    return loadScript(pasta_rot, false, {4, 5, 6, 7});
}

bool CartWall::shownPageBusy() const
{
    return (canal[1].cart != 0 && canal[1].page == page) || (canal[2].cart != 0 && canal[2].page == page);
}

bool CartWall::refuseWhileShownPagePlays()
{
    if (!shownPageBusy())
        return false;
    // Name the cart that actually plays on this page.
    const int playing = (canal[1].cart != 0 && canal[1].page == page) ? canal[1].cart : canal[2].cart;
    dialogs_.message(stillPlayingText ? stillPlayingText(playing) : QString::number(playing));
    return true;
}

// Refused while busy and empties first, but unlike openScript it does not write the page into the
// settings.
bool CartWall::OpenPlaylist2(const QString &rotname)
{
    if (refuseWhileShownPagePlays())
        return false;
    return loadScript(rotname, true, {4, 6});
}

// An empty path clears the page's entry. A failed write is reported to the operator, not returned.
void CartWall::SaveDadosPage(int pagina, const QString &pasta)
{
    IniFile ini(settingsFile_);
    if (!ini.writeString(QStringLiteral("Config"), QStringLiteral("page%1").arg(pagina), pasta))
        dialogs_.error(QStringLiteral("The settings could not be written to %1: %2").arg(ini.path(), ini.errorString()));
}

// The undo step is taken before anything is emptied. Clearing the stamp and the settings entry
// means the page starts empty next time, with no file to compare against.
void CartWall::bt_newClick()
{
    rememberForUndo(QStringLiteral("Undo New"));
    nome_selecao[page].clear();
    loadedStamp_[page].clear();
    limpa_grid();
    atualiza_total();
    markPageSaved(page);
    SaveDadosPage(page, QString());
}

// The dialog opens in the current script's folder, or in script_dir when the page has none.
void CartWall::bt_openClick()
{
    if (refuseWhileShownPagePlays())
        return;
    const QString folder = nome_selecao[page].isEmpty() ? script_dir : folderOf(nome_selecao[page]);
    const QString file = dialogs_.openFileName(kTitle, folder, kFilter);
    if (!file.isEmpty())
        openScript(file);
}

bool CartWall::openScript(const QString &file)
{
    if (refuseWhileShownPagePlays())
        return false;
    if (!loadScript(file, true, {4, 5, 6, 7}))
        return false;
    SaveDadosPage(page, file);
    return true;
}

void CartWall::bt_saveasClick()
{
    savePageAs(page);
}

// Only a name without any suffix gets ".rot": "Morning" becomes "Morning.rot", while "Morning.v2"
// stays as it is. The script's path, caption, folder and settings entry change only after a
// successful write.
bool CartWall::savePageAs(int p)
{
    const bool hasScript = !nome_selecao[p].isEmpty();
    const QString folder = hasScript ? folderOf(nome_selecao[p]) : cfg_.scripts;
    const QString proposed = hasScript ? QFileInfo(nome_selecao[p]).fileName() : QString();
    QString file = dialogs_.saveFileName(kTitle, folder, proposed, kFilter);
    if (file.isEmpty())
        return false;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".rot");
    // Saving as the page's own file is a save: another studio's changes are asked about.
    if (file == nome_selecao[p]) {
        const DiskChoice c = askWhenChangedOnDisk(dialogs_, file, loadedStamp_[p],
                                                  changedOnDiskTexts ? changedOnDiskTexts() : ChangedOnDiskTexts{});
        // A reload returns false because nothing was saved; only Overwrite goes on to write.
        if (c == DiskChoice::Reload)
            reloadPage(p);
        if (c != DiskChoice::Overwrite)
            return false;
    }
    const ScriptResult res = writeScriptFile(file, tables_[p]);
    if (!res.ok) {
        dialogs_.error(res.error);
        return false;
    }
    loadedStamp_[p] = res.stamp;
    nome_selecao[p] = file;
    setPageCaption(p);
    script_dir = folderOf(file);
    SaveDadosPage(p, file);
    markPageSaved(p);
    emit changed();
    return true;
}

void CartWall::bt_saveClick()
{
    savePage(page);
}

// Setting `page` makes each load fill page p. The loop leaves page at the last one, and
// muda_pagina(1) then shows the first.
bool CartWall::LoadDadosPages()
{
    const IniFile ini(settingsFile_);
    bool allRead = true;
    for (int p = 1; p <= kPages; ++p) {
        page = p;
        const QString path = ini.readString(QStringLiteral("Config"), QStringLiteral("page%1").arg(p), QString());
        // A script that cannot be read is reported and its page stays empty; the others still load.
        if (!path.isEmpty() && !Carrega_roteiro(path))
            allRead = false;
    }
    muda_pagina(1);
    return allRead;
}

// The colour is stored in the slot even when the page is hidden, so muda_pagina can restore it
// later.
void CartWall::markCart(int channel, qint32 colour)
{
    ChannelSlot &c = canal[channel];
    c.colour = colour;
    if (c.page == page && c.cart >= 1 && c.cart <= kCartsPerPage) {
        CartView &v = carts_[c.cart];
        v.panelColour = v.colour = v.flatBorderColour = colour;
    }
    emit changed();
}

// The slot itself is left as it is; only the shown cart is reset.
void CartWall::releaseCart(int channel, qint32 oldcolor)
{
    const ChannelSlot &c = canal[channel];
    if (c.page == page && c.cart >= 1 && c.cart <= kCartsPerPage) {
        CartView &v = carts_[c.cart];
        v.panelColour = clBtnFace;
        v.colour = v.flatBorderColour = oldcolor;
        v.time = {};
    }
    emit changed();
}

// Rounds to the nearest second: 1499 ms shows 1 and 1500 shows 2. A disabled countdown uses -1,
// which shows no time. Only cartTimeChanged is emitted, not changed().
void CartWall::setItemTime(int channel, const ItemTime &time)
{
    const ChannelSlot &c = canal[channel];
    if (c.page != page || c.cart < 1 || c.cart > kCartsPerPage)
        return;
    CartView &v = carts_[c.cart];
    ItemTime shown = time;
    if (!cfg_.cartCountdown)
        shown.remainingMs = -1;
    // What the cart shows changes once a second, and at each flash.
    const auto seconds = [](const ItemTime &t) { return t.remainingMs < 0 ? -1 : (t.remainingMs + 500) / 1000; };
    if (seconds(v.time) == seconds(shown) && v.time.endingSoon == shown.endingSoon && v.time.flashOn == shown.flashOn)
        return;
    v.time = shown;
    emit cartTimeChanged(c.cart);
}

} // namespace qv
