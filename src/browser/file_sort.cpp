/*
 * Computes a sort permutation over a snapshot of rows for one list column, so it can run on any
 * thread. Each branch starts from the identity order and sorts it stably, so rows that compare
 * equal keep their previous order. Each branch returns an empty vector once the shared cancel flag
 * is seen. Names use collation keys built in advance. Duration, size and date move folder rows to
 * the front and sort only the file indexes.
 */
#include "browser/file_sort.h"

#include "browser/folder_scan.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace qv {

namespace {

// Thrown out of the comparison to stop a sort that is no longer wanted.
struct Cancelled {};

// Throwing is the only way to leave std::stable_sort early, so the flag is polled every 1024
// comparisons inside the comparator.
template <typename Less>
bool stableSort(std::vector<int> &order, const std::atomic<bool> &cancel, Less less)
{
    try {
        unsigned checks = 0;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if ((++checks & 1023) == 0 && cancel.load(std::memory_order_relaxed))
                throw Cancelled{};
            return less(a, b);
        });
    } catch (const Cancelled &) {
        return false;
    }
    // A cancel set after the last poll still counts, so a finished but unwanted order is reported
    // as cancelled.
    return !cancel.load();
}

} // namespace

std::vector<int> sortedOrder(const std::vector<TFileListData> &rows, int column, bool ascending,
                             const std::atomic<bool> &cancel)
{
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    const int sign = ascending ? 1 : -1;

    if (column == kListName) {
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // One key per row is built up front, instead of collating the two strings again on each
        // comparison.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(rows.size());
        for (const TFileListData &r : rows) {
            if (cancel.load(std::memory_order_relaxed))
                return {};
            // Folded first: a collator of the C locale ignores the case setting.
            keys.push_back(collator.sortKey(r.nome_sempath.toCaseFolded()));
        }
        const bool ok = stableSort(order, cancel, [&](int a, int b) {
            const TFileListData &ra = rows[size_t(a)], &rb = rows[size_t(b)];
            if (ra.isFile() != rb.isFile())
                return rb.isFile(); // folder rows first, whichever the direction
            // Multiplying by sign flips the three-way result for descending order. Ties compare
            // false both ways, so they stay stable.
            return sign * keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
        return ok ? order : std::vector<int>{};
    }

    if (column == kListDirectory) {
        const bool ok = stableSort(order, cancel, [&](int a, int b) {
            return sign * QString::compare(rows[size_t(a)].dir, rows[size_t(b)].dir, Qt::CaseInsensitive) < 0;
        });
        return ok ? order : std::vector<int>{};
    }

    // Duration, size, date: folder rows do not take part and stay on top in their order.
    const auto firstFile = std::stable_partition(order.begin(), order.end(),
                                                 [&](int i) { return !rows[size_t(i)].isFile(); });
    // The file part is sorted as a copy and then copied back over the same range of order.
    std::vector<int> files(firstFile, order.end());
    // Sizes and dates the scan left unread are read here, on the sorting thread.
    std::vector<TFileListData> read;
    if (column == kListSize || column == kListDate) {
        // read is indexed like rows, but only file slots are filled; folder slots are never
        // compared because files holds file indexes only.
        read.resize(rows.size());
        for (int i : files) {
            if (cancel.load(std::memory_order_relaxed))
                return {};
            read[size_t(i)] = rows[size_t(i)];
            if (!read[size_t(i)].statRead())
                readSizeAndDate(read[size_t(i)]);
        }
    }
    auto fileLess = [&](int a, int b) {
        switch (column) {
        case kListDuration: {
            const TFileListData &ra = rows[size_t(a)], &rb = rows[size_t(b)];
            // Duration and size compare directly in each direction instead of through sign, since
            // they are numbers rather than a three-way result.
            return ascending ? ra.duration < rb.duration : rb.duration < ra.duration;
        }
        case kListSize: {
            const TFileListData &ra = read[size_t(a)], &rb = read[size_t(b)];
            return ascending ? ra.size < rb.size : rb.size < ra.size;
        }
        default: {
            const TFileListData &ra = read[size_t(a)], &rb = read[size_t(b)];
            // Dates are "yyyy/MM/dd hh:mm:ss" text, so text order is time order. Rows whose stat
            // failed have an empty date and sort first when ascending.
            return sign * QString::compare(ra.data_mod, rb.data_mod, Qt::CaseInsensitive) < 0;
        }
        }
    };
    if (!stableSort(files, cancel, fileLess))
        return {};
    std::copy(files.begin(), files.end(), firstFile);
    return order;
}

} // namespace qv
