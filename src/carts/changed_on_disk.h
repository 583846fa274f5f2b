#pragma once
// Pages and jingle sets shared between studios through a network folder: a save asks
// before it overwrites a file that another studio saved since this one loaded it, instead
// of silently throwing the other studio's work away. What a file held is known by a
// digest of its bytes, so a copy or a clock that differs between PCs cannot fool it.
#include "core/operator_dialogs.h"

#include <QByteArray>
#include <QString>

namespace qv {

// The digest of a script file's bytes.
QByteArray scriptStamp(const QByteArray &bytes);
// The digest of the file as it is now; empty when it is missing or cannot be read.
QByteArray currentScriptStamp(const QString &path);

enum class DiskChoice { Overwrite, Reload, Cancel };

struct ChangedOnDiskTexts {
    QString question = QStringLiteral("%1 was changed by another studio since it was loaded: overwrite, reload, or cancel?");
    QString overwrite = QStringLiteral("Overwrite"), reload = QStringLiteral("Reload"), cancel = QStringLiteral("Cancel");
};

// Overwrite, without asking, when the file still holds what `loadedStamp` says (or it was
// never loaded, or it is gone); otherwise the operator chooses.
DiskChoice askWhenChangedOnDisk(IOperatorDialogs &dialogs, const QString &path, const QByteArray &loadedStamp,
                                const ChangedOnDiskTexts &texts, QWidget *owner = nullptr);

} // namespace qv
