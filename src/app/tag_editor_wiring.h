#pragma once
// Joins the tag editor to the main window: the file list's "Mp3 Tag" opens it over the
// browser, and a rename rescans the list.
class QPoint;
class QWidget;

namespace qv {

class FileBrowser;
class FileListView;
class Tform_tag;

void wireTagEditor(Tform_tag &editor, FileListView &list, FileBrowser &browser, QWidget &mainWindow);

// Right of the volume column, below the date line, in the main window's coordinates;
// the window's top left when those panels are not there.
QPoint tagEditorPlace(const QWidget &mainWindow);

} // namespace qv
