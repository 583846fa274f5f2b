/*
 * Computes where the tag editor opens and hooks it to the main window, to the browser's rescan and
 * to the file list's request to open it.
 */
#include "app/tag_editor_wiring.h"

#include "browser/file_browser.h"
#include "browser/file_list_view.h"
#include "windows/tag_editor.h"

#include <QPoint>
#include <QWidget>

namespace qv {

QPoint tagEditorPlace(const QWidget &mainWindow)
{
    const auto *right = mainWindow.findChild<QWidget *>(QStringLiteral("C_Panel_Direito"));
    if (!right)
        return {};
    const auto *volumes = mainWindow.findChild<QWidget *>(QStringLiteral("Panel_central"));
    const auto *date = mainWindow.findChild<QWidget *>(QStringLiteral("lb_data"));
    // Offsets the right panel's top left by the volume column's width and the date line's height;
    // a missing one counts as zero.
    return right->mapTo(&mainWindow, QPoint(volumes ? volumes->width() : 0, date ? date->height() : 0));
}

void wireTagEditor(Tform_tag &editor, FileListView &list, FileBrowser &browser, QWidget &mainWindow)
{
    editor.setHost(&mainWindow, [&mainWindow] { return tagEditorPlace(mainWindow); });
    editor.model().refresh_file_list = [&browser] { browser.refresh_file_list(); };
    list.openTagEditor = [&editor](const TFileListData &row) { editor.Mp3Tag1_listboxClick(row.dir, row.nome_sempath); };
}

} // namespace qv
