#pragma once
// What the checks found, kept on disk beside the settings so a file is read once, not at
// every start. An entry belongs to a path at one size and modification time; a file that
// changed is checked again. The file is replaced whole or not at all, carries a checksum,
// and anything in it that does not check out is dropped whole: a cache is never trusted.
#include "analysis/envelope.h"
#include "core/file_replace.h"
#include "core/file_verdict.h"

#include <QHash>
#include <QString>
#include <memory>

namespace qv {

struct CacheEntry {
    qint64 size = -1;
    qint64 mtimeMs = 0;
    qint64 lastUsed = 0; // seconds since the epoch: the least recently used go first
    FileVerdict verdict;
    std::shared_ptr<const Envelope> envelope; // null for a file that does not decode

    std::size_t bytes(const QString &path) const;
};

using CacheMap = QHash<QString, CacheEntry>;

// False (with `map` empty) when the file is missing or anything in it is wrong.
bool loadCache(const QString &file, CacheMap &map, qint64 maxBytes);
// Drops the least recently used entries until the rest fits `maxBytes`, then writes.
bool saveCache(const QString &file, CacheMap map, qint64 maxBytes, QString *error = nullptr,
               const FileCalls &calls = FileCalls::system());
// Removes least recently used entries from `map` until it fits.
void trimCache(CacheMap &map, qint64 maxBytes);

} // namespace qv
