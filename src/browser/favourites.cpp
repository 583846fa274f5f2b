/*
 * Keeps a list of favourite-folder tabs in step with cfg_.favorites, cfg_.qtde and
 * cfg_.active_page. Changes that must outlast the run are written to the FAVORITES section of the
 * settings file, and changed is emitted after each change so views redraw. load builds the tabs
 * from the settings; the click, drop and release handlers add, remove, set or clear one tab.
 */
#include "browser/favourites.h"

#include "core/ini_file.h"
#include "core/time_texts.h"

namespace qv {

namespace {
const QString kSection = QStringLiteral("FAVORITES");
}

Favourites::Favourites(AppSettings &cfg, IOperatorDialogs &dialogs, QString settingsFile, QObject *parent)
    : QObject(parent), cfg_(cfg), dialogs_(dialogs), settingsFile_(std::move(settingsFile))
{
}

QString Favourites::captionFor(int n, const QString &path)
{
    // Example: tab 3 with "/srv/ads" gives "3-ads "; "&" is doubled so Qt shows it instead of
    // taking it as a shortcut mark; paths under four characters are shown whole, and an empty one
    // gives just "3".
    if (path.isEmpty())
        return QString::number(n);
    if (path.size() >= 4) {
        QString last = path.mid(path.lastIndexOf(u'/') + 1);
        return QString::number(n) + u'-' + last.replace(u'&', QStringLiteral("&&")) + u' ';
    }
    return QString::number(n) + u'-' + path + u' ';
}

QString Favourites::folderOfRow(const TFileListData &row)
{
    // Only folder rows count; "." and ".." give an empty path.
    if (row.imgidx != kKindFolder || row.nome_sempath == QLatin1String(".") || row.nome_sempath == QLatin1String(".."))
        return QString();
    return row.dir + row.nome_sempath;
}

void Favourites::write(const QString &key, const QString &value)
{
    // Without a settings file, changes stay in memory only.
    if (settingsFile_.isEmpty())
        return;
    IniFile ini(settingsFile_);
    if (!ini.writeString(kSection, key, value))
        dialogs_.error(QStringLiteral("The settings could not be written to %1: %2").arg(ini.path(), ini.errorString()));
}

void Favourites::setTab(int index, const QString &path)
{
    // tabs_ must already hold index; cfg_.favorites grows to fit it.
    tabs_[size_t(index)] = {captionFor(index + 1, path), path};
    if (int(cfg_.favorites.size()) <= index)
        cfg_.favorites.resize(index + 1);
    cfg_.favorites[index] = path;
}

void Favourites::load()
{
    tabs_.clear();
    // Never fewer than kDesignedTabs tabs; favourites missing from the settings become empty tabs.
    const int count = std::max(kDesignedTabs, cfg_.qtde);
    for (int n = 1; n <= count; ++n) {
        tabs_.push_back({});
        setTab(n - 1, n <= cfg_.favorites.size() ? cfg_.favorites[n - 1] : QString());
    }
    emit changed();
}

void Favourites::setActive(int index)
{
    cfg_.active_page = index >= 0 && index < int(tabs_.size()) ? index : -1;
    emit changed();
}

void Favourites::VrUpDown1UpClick()
{
    tabs_.push_back({});
    setTab(int(tabs_.size()) - 1, QString());
    cfg_.qtde = int(tabs_.size());
    write(QStringLiteral("qtde"), QString::number(cfg_.qtde));
    emit changed();
}

void Favourites::VrUpDown1DownClick()
{
    const int count = int(tabs_.size());
    // The designed tabs cannot be removed.
    if (count <= kDesignedTabs)
        return;
    const Tab &last = tabs_.back();
    // Only a tab holding a folder asks first and has its key deleted; an empty one goes without a
    // question.
    if (!last.hint.isEmpty()) {
        const QString text = catalogue ? catalogue(QStringLiteral("msg_remove_tab")) : QString();
        if (!dialogs_.question((text.isEmpty() ? QStringLiteral("Remove %1 ?") : text).arg(last.caption)))
            return;
        if (!settingsFile_.isEmpty())
            IniFile(settingsFile_).deleteKey(kSection, QStringLiteral("favorite_%1").arg(count));
    }
    cfg_.qtde = count - 1;
    write(QStringLiteral("qtde"), QString::number(cfg_.qtde));
    tabs_.pop_back();
    if (cfg_.favorites.size() > cfg_.qtde)
        cfg_.favorites.resize(cfg_.qtde);
    // Keeps the active page inside the shorter list.
    if (cfg_.active_page >= cfg_.qtde)
        cfg_.active_page = cfg_.qtde - 1;
    emit changed();
}

void Favourites::AdvPageControl1DragDrop(int index, const QString &folder, QString *dirOld)
{
    if (index < 0 || index >= int(tabs_.size()) || folder.isEmpty())
        return;
    setTab(index, folder);
    cfg_.diretorio = addslash(folder);
    // The dropped folder also becomes the current folder; dirOld takes it unless it is the scripts
    // folder, compared without regard to case.
    if (dirOld && addslash(folder).compare(addslash(cfg_.scripts), Qt::CaseInsensitive) != 0)
        *dirOld = cfg_.diretorio;
    write(QStringLiteral("favorite_%1").arg(index + 1), folder);
    emit changed();
}

QString Favourites::folderToOpen() const
{
    const int a = cfg_.active_page;
    return a >= 0 && a < int(tabs_.size()) ? tabs_[size_t(a)].hint : QString();
}

void Favourites::rightRelease(int index)
{
    // Clearing works only while clearArmed is set.
    if (!clearArmed || index < 0 || index >= int(tabs_.size()))
        return;
    setTab(index, QString());
    write(QStringLiteral("favorite_%1").arg(index + 1), QString());
    emit changed();
}

void Favourites::Font_maior_tabsheetClick()
{
    cfg_.favorites_fontsize += 2;
    emit changed();
}

void Favourites::Font_menor_tabsheetClick()
{
    // Below 2 points there is nothing left to read.
    cfg_.favorites_fontsize = std::max(2, cfg_.favorites_fontsize - 2);
    emit changed();
}

} // namespace qv
