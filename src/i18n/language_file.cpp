#include "language_file.h"

#include "core/file_read.h"
#include "core/text_decode.h"
#include "i18n/message_catalogue.h"
#include "i18n/text_fit.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMap>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace qv {

QString spokenText(const QString &caption)
{
    QString s = caption;
    s.replace(u'\n', u' ');
    s = s.trimmed();
    if (s.endsWith(u':'))
        s.chop(1);
    return s.trimmed();
}

namespace {

bool isSectionLine(QStringView line, QString *name)
{
    if (!line.startsWith(u'[') || !line.endsWith(u']'))
        return false;
    *name = line.mid(1, line.size() - 2).trimmed().toString();
    return true;
}

// The writable text property of `obj` with that name, if it has one.
QMetaProperty textProperty(const QObject *obj, const char *name)
{
    const QMetaObject *meta = obj->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return {};
    const QMetaProperty p = meta->property(index);
    if (!p.isWritable() || p.metaType().id() != QMetaType::QString)
        return {};
    return p;
}

// Writes a text property; `old` receives what it held before.
bool writeText(QObject *obj, const char *name, const QString &text, QString *old = nullptr)
{
    const QMetaProperty p = textProperty(obj, name);
    if (!p.isValid())
        return false;
    if (old)
        *old = p.read(obj).toString();
    return p.write(obj, text);
}

// A control that a screen reader names by its caption or its hint keeps being named by it
// in the new language; a name of its own (a cart's state, say) is left alone.
void followSpokenName(QObject *obj, const QString &oldText, const QString &newText)
{
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w || w->accessibleName().isEmpty() || oldText.isEmpty())
        return;
    if (spokenText(w->accessibleName()).compare(spokenText(oldText), Qt::CaseInsensitive) == 0)
        w->setAccessibleName(spokenText(newText));
}

// A control's caption: its own text or title; for an edit or a list, the label that
// names it (its buddy), and for a text box without one, what it shows while empty; a
// window's title last.
bool setCaption(QWidget *form, QObject *obj, const QString &text)
{
    // What an edit, a number box or a list holds is the operator's data (a folder, a time),
    // never its caption: only the label naming it changes.
    const bool input = obj->inherits("QLineEdit") || obj->inherits("QAbstractSpinBox") ||
                       obj->inherits("QComboBox") || obj->inherits("QTextEdit") || obj->inherits("QPlainTextEdit");
    QString old;
    if (!input && (writeText(obj, "text", text, &old) || writeText(obj, "title", text, &old))) {
        followSpokenName(obj, old, text);
        return true;
    }
    if (obj->isWidgetType()) {
        for (QLabel *label : form->findChildren<QLabel *>())
            if (label->buddy() == obj) {
                followSpokenName(obj, label->text(), text);
                label->setText(text);
                return true;
            }
        // A text box without a label is captioned by what it shows while empty.
        if (obj->inherits("QLineEdit") && writeText(obj, "placeholderText", text, &old)) {
            followSpokenName(obj, old, text);
            return true;
        }
    }
    if (!writeText(obj, "windowTitle", text, &old))
        return false;
    followSpokenName(obj, old, text);
    return true;
}

// A read-only memo shows a text of the program's (a help text), not the operator's data.
bool setReadOnlyMemo(QObject *obj, const QString &text)
{
    auto *memo = qobject_cast<QPlainTextEdit *>(obj);
    if (!memo || !memo->isReadOnly())
        return false;
    memo->setPlainText(text);
    return true;
}

bool setHint(QObject *obj, const QString &text)
{
    QString old;
    if (!writeText(obj, "toolTip", text, &old))
        return false;
    followSpokenName(obj, old, text);
    return true;
}

} // namespace

QList<LanguageEntry> parseLanguageText(const QString &text)
{
    QList<LanguageEntry> entries;
    QSet<QString> seen;
    bool inSection = false;
    qsizetype start = 0;
    while (start <= text.size() && entries.size() < kMaxLanguageEntries) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const qsizetype length = end - start;
        const QStringView raw = QStringView(text).mid(start, length);
        start = end + 1;
        if (length > kMaxLanguageLineChars)
            continue;
        QStringView line = raw;
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The key is trimmed; the text stays as written (messages begin or end with blanks).
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        QString section;
        if (isSectionLine(trimmed, &section)) {
            inSection = section.compare(QLatin1String("TRANSLATIONS"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        const qsizetype dot1 = key.indexOf(u'.');
        const qsizetype dot2 = dot1 < 0 ? -1 : key.indexOf(u'.', dot1 + 1);
        if (dot2 < 0)
            continue;
        const QString folded = key.toString().toLower();
        if (seen.contains(folded))
            continue; // the first of two equal keys wins
        seen.insert(folded);
        LanguageEntry e;
        e.window = key.left(dot1).toString();
        e.component = key.mid(dot1 + 1, dot2 - dot1 - 1).toString();
        e.property = key.mid(dot2 + 1).toString();
        e.text = line.mid(eq + 1).toString().replace(QStringLiteral("~~"), QStringLiteral("\n"));
        entries.append(std::move(e));
    }
    return entries;
}

QList<LanguageEntry> readLanguageFile(const QString &path, QString *refusal)
{
    const FileReadResult r = readRegularFile(path, kMaxLanguageFileBytes);
    QString why;
    if (r.status != FileReadResult::Ok && r.status != FileReadResult::Missing && QFileInfo(path).isDir())
        why = QStringLiteral("it is a folder");
    else if (r.status == FileReadResult::TooLarge)
        why = QStringLiteral("it is larger than %1 KiB").arg(kMaxLanguageFileBytes / 1024);
    else if (r.status == FileReadResult::NotRegular)
        why = QStringLiteral("it is not a regular file");
    else if (r.status != FileReadResult::Ok && r.status != FileReadResult::Missing)
        why = r.error;
    else if (r.status == FileReadResult::Ok && r.bytes.contains('\0'))
        why = QStringLiteral("it is not a text file");
    if (refusal)
        *refusal = why;
    if (r.status != FileReadResult::Ok || !why.isEmpty())
        return {};
    return parseLanguageText(decodeText(r.bytes));
}

int applyLanguage(QWidget *form, const QList<LanguageEntry> &entries)
{
    if (!form)
        return 0;
    const QString formName = form->objectName();
    if (std::none_of(entries.begin(), entries.end(), [&](const LanguageEntry &e) { return e.window == formName; }))
        return 0;

    // The message window's texts are read, never shown: they stay whole.
    const bool fits = !qobject_cast<Tfm_msg *>(form);
    QList<FittedText> changed = fits ? unfitTexts(form) : QList<FittedText>();
    QList<QPair<FittedText, QString>> before;
    if (fits) {
        // Widths are measured in the fonts the controls are drawn in (style sheets apply at polish).
        form->ensurePolished();
        QList<QWidget *> all = form->findChildren<QWidget *>();
        all.prepend(form);
        for (QWidget *w : all)
            if (const char *p = widensThrough(w)) {
                rememberOwnTextWidth(w, p);
                before.append({{w, p}, w->property(p).toString()});
            }
    }

    QHash<QString, QObject *> byName;
    bool indexed = false;
    int applied = 0;
    for (const LanguageEntry &e : entries) {
        if (e.window != formName)
            continue;
        if (!indexed) {
            // Looked up without regard to case; of two equal names the first in the window wins.
            // The window's own name stands for the window (its title), unless a control has it.
            byName.insert(formName.toLower(), form);
            const auto all = form->findChildren<QObject *>();
            for (auto it = all.crbegin(); it != all.crend(); ++it)
                if (!(*it)->objectName().isEmpty())
                    byName.insert((*it)->objectName().toLower(), *it);
            indexed = true;
        }
        QObject *obj = byName.value(e.component.toLower());
        if (!obj)
            continue;
        const QString property = e.property.toLower();
        bool done = false;
        if (property == QLatin1String("caption"))
            done = setCaption(form, obj, e.text);
        else if (property == QLatin1String("hint"))
            done = setHint(obj, e.text);
        else if (property == QLatin1String("text"))
            done = writeText(obj, "text", e.text) || setReadOnlyMemo(obj, e.text);
        else if (property == QLatin1String("name") && obj->isWidgetType())
            done = writeText(obj, "accessibleName", e.text);
        applied += done ? 1 : 0;
    }

    for (const auto &[t, text] : std::as_const(before)) {
        const bool known = std::any_of(changed.begin(), changed.end(), [&](const FittedText &c) { return c.widget == t.widget; });
        if (!known && t.widget->property(t.property).toString() != text)
            changed.append(t);
    }
    if (fits)
        fitTexts(form, changed);
    return applied;
}

void LoadLanguage(QWidget *form, const QString &file)
{
    applyLanguage(form, readLanguageFile(file));
}

QString installedLanguageFolder(const QString &programFolder)
{
    // Relative to the program, so an install under any prefix (a package's /usr,
    // `cmake --install --prefix`, a staging folder) finds its own files.
    return QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(QUELVORA_DATA_FROM_PROGRAM))) + QLatin1Char('/');
}

QStringList listLanguageFiles(const QString &programFolder)
{
    QMap<QString, QString> byName; // sorted by name; the program's folder first
    for (const QString &folder : {programFolder, installedLanguageFolder(programFolder)}) {
        if (folder.isEmpty())
            continue;
        const QFileInfoList found =
            QDir(folder).entryInfoList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &f : found)
            if (!byName.contains(f.fileName().toLower()))
                byName.insert(f.fileName().toLower(), f.absoluteFilePath());
    }
    return byName.values();
}

QString findLanguageFile(const QString &configured, const QString &programFolder)
{
    if (configured.isEmpty() || QFileInfo(configured).isFile())
        return configured;
    const QString name = QFileInfo(configured).fileName();
    for (const QString &folder : {programFolder, installedLanguageFolder(programFolder)}) {
        if (folder.isEmpty())
            continue;
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return configured;
}

} // namespace qv
