/*
 * Keeps the checker's findings on disk. trimCache drops the least recently used entries until an
 * estimated size fits. saveCache writes a header of magic and version, then a SHA-256 of the
 * payload, then the QDataStream payload, all through replaceFile. loadCache reads that layout back
 * and checks it in order: total size, header, digest, each field's range, the entry count and that
 * no bytes are left over. The caller's map is filled only when every check passes, so a bad file
 * gives an empty map and never a partial one.
 */
#include "analysis/analysis_cache.h"

#include "core/file_replace.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <vector>

namespace qv {

namespace {

constexpr quint32 kMagic = 0x51564143; // "QVAC"
// 2: each entry carries the loudness. A cache of another version is read as none (the files
// are measured again), never half-read.
constexpr quint32 kVersion = 2;
// Length of a SHA-256 digest. The file is 8 header bytes (two quint32), then this many digest
// bytes, then the payload.
constexpr int kHashBytes = 32;

QByteArray digest(const QByteArray &payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
}

} // namespace

// An estimate, not the exact heap use: a fixed 96 bytes, two per UTF-16 character of path and
// reason, and one per envelope peak. For example, a 40-character path, an empty reason and 2000
// peaks count 96 + 80 + 2000 = 2176.
std::size_t CacheEntry::bytes(const QString &path) const
{
    return 64 + 32 + std::size_t(path.size() + verdict.reason.size()) * 2 + (envelope ? envelope->peaks.size() : 0);
}

void trimCache(CacheMap &map, qint64 maxBytes)
{
    std::size_t total = 0;
    // Pairs of last use and path, so sorting puts the oldest lastUsed first; equal times fall back
    // to path order.
    std::vector<std::pair<qint64, QString>> order;
    order.reserve(std::size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        total += it->bytes(it.key());
        order.emplace_back(it->lastUsed, it.key());
    }
    // When the whole map already fits, nothing is dropped and the sort is skipped.
    if (total <= std::size_t(maxBytes))
        return;
    std::sort(order.begin(), order.end());
    // Removes the oldest first and stops as soon as the running total fits, so the most recently
    // used entries survive.
    for (const auto &[used, path] : order) {
        if (total <= std::size_t(maxBytes))
            break;
        total -= map.value(path).bytes(path);
        map.remove(path);
    }
}

bool saveCache(const QString &file, CacheMap map, qint64 maxBytes, QString *error, const FileCalls &calls)
{
    // The map is taken by value, so this trim leaves the caller's map as it was.
    trimCache(map, maxBytes);
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        // The stream version is pinned so field encodings stay fixed; loadCache sets the same one.
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const CacheEntry &e = *it;
            // The field order here must match the reads in loadCache exactly; the state goes as
            // one byte.
            out << it.key() << e.size << e.mtimeMs << e.lastUsed << quint8(e.verdict.state) << e.verdict.reason
                << e.verdict.decodedMs;
            const bool hasLoudness = e.verdict.loudness.has_value();
            // A flag comes before each optional part so the reader knows whether its fields
            // follow.
            out << hasLoudness;
            if (hasLoudness)
                out << e.verdict.loudness->integratedLufs << e.verdict.loudness->rangeLu
                    << e.verdict.loudness->truePeakDbtp;
            const bool hasEnv = e.envelope != nullptr;
            out << hasEnv;
            if (hasEnv) {
                out << qint32(e.envelope->rate) << qint32(e.envelope->framesPerBucket);
                // The peaks go as one QByteArray, which carries its own length, so the reader gets
                // the byte count back.
                out << QByteArray(reinterpret_cast<const char *>(e.envelope->peaks.data()),
                                  qsizetype(e.envelope->peaks.size()));
            }
        }
    }
    QByteArray bytes;
    {
        QDataStream head(&bytes, QIODevice::WriteOnly);
        // The two quint32 take exactly 8 bytes, which loadCache reads back with bytes.left(8).
        head << kMagic << kVersion;
    }
    // The digest covers only the payload; the header is checked by value instead.
    bytes += digest(payload);
    bytes += payload;
    const ReplaceResult r = replaceFile(file, bytes, calls);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

bool loadCache(const QString &file, CacheMap &map, qint64 maxBytes)
{
    // Cleared first, so every early false return below leaves the map empty.
    map.clear();
    QFile f(file);
    // A file far larger than the cache may grow is not one we wrote.
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxBytes * 2 + (1 << 20))
        return false;
    // Here the file is at most twice maxBytes plus 1 MiB (129 MiB for a 64 MiB cache), so reading
    // it whole is bounded.
    const QByteArray bytes = f.readAll();
    // Too short to hold the header and a digest.
    if (bytes.size() < 8 + kHashBytes)
        return false;
    QDataStream head(bytes.left(8));
    quint32 magic = 0, version = 0;
    head >> magic >> version;
    if (magic != kMagic || version != kVersion)
        return false;
    const QByteArray payload = bytes.mid(8 + kHashBytes);
    // The hash is recomputed and compared before any entry is parsed.
    if (digest(payload) != bytes.mid(8, kHashBytes))
        return false;

    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 count = 0;
    in >> count;
    // Entries collect in a separate map and reach `map` only at the very end.
    CacheMap loaded;
    // The loop also stops once the stream fails, for example when it runs out of bytes; the check
    // after the loop then rejects the file.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString path;
        CacheEntry e;
        quint8 state = 0;
        bool hasEnv = false, hasLoudness = false;
        in >> path >> e.size >> e.mtimeMs >> e.lastUsed >> state >> e.verdict.reason >> e.verdict.decodedMs >> hasLoudness;
        // A state byte past Damaged, the highest one accepted, or an empty path rejects the whole
        // file.
        if (state > quint8(FileVerdict::State::Damaged) || path.isEmpty())
            return false;
        if (hasLoudness) {
            Loudness l;
            in >> l.integratedLufs >> l.rangeLu >> l.truePeakDbtp;
            // Silence is -infinity; anything else must be a loudness a file can have.
            auto plausible = [](double v, double lo, double hi) { return (v >= lo && v <= hi) || v == -HUGE_VAL; };
            // A NaN fails every comparison here, so it is rejected along with out-of-range values.
            if (!plausible(l.integratedLufs, -200, 100) || !plausible(l.truePeakDbtp, -400, 100) ||
                !(l.rangeLu >= 0 && l.rangeLu <= 200))
                return false;
            e.verdict.loudness = l;
        }
        in >> hasEnv;
        e.verdict.state = FileVerdict::State(state);
        if (hasEnv) {
            qint32 rate = 0, perBucket = 0;
            QByteArray peaks;
            in >> rate >> perBucket >> peaks;
            // Rate and bucket width must be positive, and the peaks must come in left/right pairs,
            // at most kMaxBuckets of them.
            if (rate <= 0 || perBucket <= 0 || peaks.size() % 2 != 0 || std::size_t(peaks.size()) > kMaxBuckets * 2)
                return false;
            auto env = std::make_shared<Envelope>();
            env->rate = rate;
            env->framesPerBucket = perBucket;
            env->peaks.assign(peaks.cbegin(), peaks.cend());
            e.envelope = std::move(env);
        }
        // insert replaces on a duplicate path, so a duplicate leaves `loaded` smaller than count
        // and fails the check below.
        loaded.insert(path, std::move(e));
    }
    // Trailing bytes, a failed stream or a duplicate path each reject the file.
    if (in.status() != QDataStream::Ok || !in.atEnd() || quint32(loaded.size()) != count)
        return false;
    map = std::move(loaded);
    return true;
}

} // namespace qv
