/*
 * Keeps the jingle pad as a table shaped like a cart page, plus one view per button, and loads and
 * saves it as script files. Carrega_Jingles reads a file into a scratch table before changing
 * anything, then merges it in and rebuilds every caption, colour and check mark. New, open,
 * save-as and reload all go through it and record the chosen file under `pagejingle` in the
 * settings file. Each change to the table or the views ends in the changed signal. The button on
 * air is spared by new, and open and reload refuse while a jingle plays.
 */
#include "jingles/jingle_set.h"

#include "carts/cart_caption.h"
#include "carts/cart_page.h"
#include "carts/script_file.h"
#include "core/extension_lists.h"
#include "core/ini_file.h"
#include "core/time_texts.h"

#include <QFileInfo>

namespace qv {

namespace {

const QString kTitle = QStringLiteral("Quelvor");
const QString kFilter = QStringLiteral("rot|*.rot");

// The absolute folder with a trailing separator added by addslash, so a file name can be appended
// directly, as in r.folder + name.
QString folderOf(const QString &path)
{
    return addslash(QFileInfo(path).absolutePath());
}

// Doubles each ampersand so a button caption shows it rather than taking it as a shortcut marker:
// "R&B" becomes "R&&B".
QString doubled(QString s)
{
    return s.replace(u'&', QStringLiteral("&&"));
}

} // namespace

QString jingleCaption(const QString &durationText, const QString &useTag, const QString &title,
                      const QString &artist, const QString &fileName)
{
    // The name without its extension, whatever its length: cutting four characters would
    // leave the dot of ".flac" or ".aiff" in the caption and in the play log.
    const QString name = fileName.left(fileName.size() - fileExtension(fileName).size());
    return QStringLiteral("[") + durationText + QStringLiteral("] ") + Monta_Caption(useTag, title, artist, name);
}

JingleSet::JingleSet(AppSettings &cfg, IOperatorDialogs &dialogs, QString settingsFile, QObject *parent)
    : QObject(parent), cfg_(cfg), dialogs_(dialogs), settingsFile_(std::move(settingsFile)),
      asg7_jingle_(createCartPage())
{
    // Unlike a cart page, a jingle row holds no colour until one is chosen.
    for (int r = 1; r <= kCartsPerPage; ++r)
        asg7_jingle_.setCell(kColColour, r, QString());
}

// Returns true even for a file that looks damaged; the operator is only warned after the pad is
// filled. A row with no file name leaves its button's caption as it was, so open and reload empty
// the pad before calling this.
bool JingleSet::Carrega_Jingles(const QString &pasta_jingles)
{
    // Read into a fresh table first: a file that cannot be read changes nothing.
    PageTable loaded;
    const ScriptResult res = readScriptFile(pasta_jingles, loaded);
    if (!res.ok) {
        dialogs_.error(res.error);
        return false;
    }
    // 1. Named only once it is read, so the tab never names a set the pad does not hold.
    selecao_jingles = pasta_jingles;
    loadedStamp_ = res.stamp;
    tabHint = QFileInfo(pasta_jingles).fileName();
    dir_jingles = folderOf(pasta_jingles);
    // 2.-3.
    mergeLoadedTable(asg7_jingle_, loaded);
    fitLoadedPage(asg7_jingle_, {});
    // 5.
    for (int i = 1; i <= kJingles; ++i) {
        const CartRow r = row(i);
        const QString name = r.file.trimmed();
        if (!name.isEmpty()) {
            // A row whose file exists gets "[duration] name"; a row whose file is missing gets
            // nokCaption's text instead.
            if (QFileInfo(r.folder + name).isFile())
                buttons_[i].caption = QStringLiteral("[") + r.durationText + QStringLiteral("] ") + doubled(name);
            else
                buttons_[i].caption = nokCaption(r.folder + name);
        }
        buttons_[i].colour = r.colourValue().value_or(kJingleColour);
        // Runs after the caption is set, because showCheck decides from the caption whether a
        // button is empty or missing its file.
        showCheck(i, buttons_[i]);
    }
    if (res.looksDamaged)
        dialogs_.message(damagedScriptMessage(pasta_jingles));
    emit changed();
    return true;
}

// Nothing is loaded when the key is absent or empty; a failed load only reports its error.
void JingleSet::loadAtStart()
{
    const IniFile ini(settingsFile_);
    const QString path = ini.readString(QStringLiteral("Config"), QStringLiteral("pagejingle"), QString());
    if (!path.isEmpty())
        Carrega_Jingles(path);
}

// Numbers outside 1..kJingles are ignored; slot 0 of buttons_ is never used.
void JingleSet::clearButton(int n)
{
    if (n < 1 || n > kJingles)
        return;
    buttons_[n].caption.clear();
    buttons_[n].damage.clear();
    buttons_[n].loudness.clear();
    emptyCart(asg7_jingle_, n);
    emit changed();
}

void JingleSet::putRow(int n, const CartRow &r, const QString &caption)
{
    if (n < 1 || n > kJingles)
        return;
    CartRow w = r;
    w.number = QString::number(n);
    w.type = QStringLiteral("M");
    writeCartRowKeepingColour(asg7_jingle_, n, w);
    buttons_[n].caption = caption;
    showCheck(n, buttons_[n]);
    emit changed();
}

// The marks are cleared first, so a button that no longer qualifies, say one emptied or whose file
// went missing, loses its old damage and loudness text.
void JingleSet::showCheck(int n, JingleButtonView &v) const
{
    v.damage.clear();
    v.loudness.clear();
    const CartRow r = row(n);
    if (!checkFile || isEmpty(n) || isNok(n) || !checkedForDamage(r))
        return;
    const FileVerdict verdict = checkFile(r.fullPath());
    v.damage = cartDamage(r, verdict);
    v.loudness = cartLoudness(verdict, cfg_.loudness.jingles, cfg_.loudness);
}

// Several buttons may hold the same file, so every match is looked at. The result goes into a copy
// and replaces the view only when a mark differs, so a repeated report for an unchanged file emits
// nothing.
void JingleSet::fileChecked(const QString &path)
{
    bool any = false;
    for (int n = 1; n <= kJingles; ++n) {
        if (row(n).fullPath() != path)
            continue;
        JingleButtonView now = buttons_[n];
        showCheck(n, now);
        if (now.damage != buttons_[n].damage || now.loudness != buttons_[n].loudness) {
            buttons_[n] = now;
            any = true;
        }
    }
    if (any)
        emit changed();
}

void JingleSet::refreshChecks()
{
    for (int n = 1; n <= kJingles; ++n)
        showCheck(n, buttons_[n]);
    emit changed();
}

void JingleSet::setColour(int n, qint32 colour)
{
    if (n < 1 || n > kJingles)
        return;
    buttons_[n].colour = colour;
    asg7_jingle_.setCell(kColColour, n, QString::number(colour));
    emit changed();
}

void JingleSet::bt_jinglenewClick()
{
    // The on-air button keeps its caption, row and colour. Each other button is emptied and set
    // back to kJingleColour. Storing an empty path means the next start opens no set.
    const int onAir = playing();
    for (int i = 1; i <= kJingles; ++i) {
        if (i == onAir)
            continue;
        buttons_[i].caption.clear();
        buttons_[i].damage.clear();
        buttons_[i].loudness.clear();
        emptyCart(asg7_jingle_, i);
        buttons_[i].colour = kJingleColour;
    }
    tabHint.clear();
    storePagejingle(QString());
    emit changed();
}

void JingleSet::bt_jingleopenClick()
{
    if (const int onAir = playing(); onAir != 0) {
        dialogs_.message(stillPlayingText ? stillPlayingText(onAir)
                                          : QStringLiteral("O cartucho nº  %1 ainda está tocando. Aguarde-o parar.").arg(onAir));
        return;
    }
    const QString file = dialogs_.openFileName(kTitle, dialogFolder(), kFilter);
    if (file.isEmpty())
        return;
    // A set that cannot be read leaves the pad empty and the stored set as it was.
    const QString previous =
        IniFile(settingsFile_).readString(QStringLiteral("Config"), QStringLiteral("pagejingle"), QString());
    asg7_jingle_.clearCells();
    bt_jinglenewClick();
    if (Carrega_Jingles(file))
        storePagejingle(file);
    else
        storePagejingle(previous);
}

void JingleSet::bt_jinglesaveasClick()
{
    const QString proposed = selecao_jingles.isEmpty() ? QString() : QFileInfo(selecao_jingles).fileName();
    QString file = dialogs_.saveFileName(kTitle, dialogFolder(), proposed, kFilter);
    if (file.isEmpty())
        return;
    // Only a name with no suffix at all gets ".rot": "morning" becomes "morning.rot", while
    // "morning.txt" is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".rot");
    // Over the set's own file, shared with other studios: their save is not lost unasked.
    if (file == selecao_jingles) {
        switch (askWhenChangedOnDisk(dialogs_, file, loadedStamp_,
                                     changedOnDiskTexts ? changedOnDiskTexts() : ChangedOnDiskTexts{})) {
        case DiskChoice::Cancel:
            return;
        case DiskChoice::Reload:
            reloadSet();
            return;
        case DiskChoice::Overwrite:
            break;
        }
    }
    const ScriptResult res = writeScriptFile(file, asg7_jingle_);
    if (!res.ok) {
        dialogs_.error(res.error);
        return;
    }
    // Keeping the stamp of what was just written lets the next save over this file tell a later
    // change by another studio from this one.
    loadedStamp_ = res.stamp;
    selecao_jingles = file;
    tabHint = QFileInfo(file).fileName();
    dir_jingles = folderOf(file);
    storePagejingle(file);
    emit changed();
}

bool JingleSet::reloadSet()
{
    if (const int onAir = playing(); onAir != 0) {
        dialogs_.message(stillPlayingText ? stillPlayingText(onAir)
                                          : QStringLiteral("O cartucho nº  %1 ainda está tocando. Aguarde-o parar.").arg(onAir));
        return false;
    }
    const QString file = selecao_jingles;
    // A trial read decides the path. When it fails, Carrega_Jingles is still called so that its
    // failure tells the operator why, and the pad is left as it was.
    PageTable check;
    if (!readScriptFile(file, check).ok) // the set on the pad stays when its file is unreadable
        return Carrega_Jingles(file);
    // The pad is emptied only once the trial read has succeeded, then filled again from the same
    // file.
    asg7_jingle_.clearCells();
    bt_jinglenewClick();
    if (!Carrega_Jingles(file))
        return false;
    storePagejingle(file);
    return true;
}

QString JingleSet::dialogFolder() const
{
    if (!selecao_jingles.isEmpty())
        return folderOf(selecao_jingles);
    // The scripts folder is read when asked: the pad is made before the settings are read.
    return dir_jingles.isEmpty() ? cfg_.scripts : dir_jingles;
}

void JingleSet::storePagejingle(const QString &path)
{
    IniFile ini(settingsFile_);
    if (!ini.writeString(QStringLiteral("Config"), QStringLiteral("pagejingle"), path))
        dialogs_.error(QStringLiteral("The settings could not be written to %1: %2").arg(ini.path(), ini.errorString()));
}

// With the ±2 steps of the font buttons, 72 + 2 clamps back to 72, and 4 − 2 gives 2, which clamps
// to 4.
void JingleSet::changeFont(int delta)
{
    // Below 4 points a caption is unreadable and Qt refuses sizes under 1.
    cfg_.jinglesize = std::clamp(cfg_.jinglesize + delta, 4, 72);
    emit changed();
}

} // namespace qv
