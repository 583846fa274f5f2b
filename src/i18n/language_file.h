#pragma once
// Language files: the texts of named controls, replaced at run time. Each line of the
// section [TRANSLATIONS] reads "Window.component.Property=text": the window's object name
// (exact), a control it holds (any case; the window's own name stands for the window) and
// one of the text properties Caption, Hint, Text or Name (what a screen reader calls the
// control; any case); "~~" in the text is a line break. A control a screen reader names
// by its caption or hint is then named by the new caption or hint. A file can set those texts and
// nothing else: other properties, other windows and unknown controls are passed over,
// and the file's size, its lines and its number of entries are capped.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace qv {

struct LanguageEntry {
    QString window;
    QString component;
    QString property; // as written in the file
    QString text;     // line breaks already in place
};

// Far above any real language file (the shipped ones are a few dozen KiB).
inline constexpr qint64 kMaxLanguageFileBytes = 1024 * 1024;
inline constexpr int kMaxLanguageLineChars = 4096;
inline constexpr int kMaxLanguageEntries = 5000;

// The entries of section TRANSLATIONS (section name in any case), in file order; a key
// given twice keeps its first text. Lines without "=" or without two dots in the key,
// and lines longer than the cap, give nothing.
QList<LanguageEntry> parseLanguageText(const QString &text);

// Reads a file: nothing for a missing, unreadable, oversized or non-regular file.
// A file that is there but refused (over the cap, not a regular file, not text) gives
// nothing and says why in `refusal`; a missing file gives nothing and no reason.
QList<LanguageEntry> readLanguageFile(const QString &path, QString *refusal = nullptr);

// Sets the texts of `form`'s controls from the entries meant for it; returns how many
// texts were set.
int applyLanguage(QWidget *form, const QList<LanguageEntry> &entries);

// What a screen reader says for a caption: one line, without a trailing colon.
QString spokenText(const QString &caption);

// Reads `file` and applies it to `form`.
void LoadLanguage(QWidget *form, const QString &file);

// Where the language file named in the settings is: the path itself when it is there,
// else a file of the same name beside the program or in the installed data folder;
// the path as given when none is found.
QString findLanguageFile(const QString &configured, const QString &programFolder);

// The language files there are to choose from: those beside the program, then those in the
// installed data folder (a name in both is the program folder's), sorted by file name.
QStringList listLanguageFiles(const QString &programFolder);

// The installed data folder that holds the shipped language files, found from the folder
// of the installed program (trailing '/').
QString installedLanguageFolder(const QString &programFolder);

} // namespace qv
