#pragma once
// One reading of a whole file, done away from the UI thread: the exact frame count of a
// file whose header does not give it, and where its packets start, so that seeking in an
// MP3 (or another format without a seek table) never reads through the file first.
// Shared by the stream's decoder, which takes the results over, and the thread doing it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

struct IndexPoint {
    std::int64_t pos;        // byte offset of a packet
    std::int64_t timestamp;  // its time stamp in the stream's time base
};

class FileScan {
public:
    FileScan(std::string path, bool count, bool index) : path_(std::move(path)), count_(count), index_(index) {}

    const std::string& path() const { return path_; }
    bool wants_count() const { return count_; }
    bool wants_index() const { return index_; }

    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    bool done() const { return done_.load(std::memory_order_acquire); }
    // Valid once done(): the frames the decoder delivers (-1 when not counted) and the packets.
    std::int64_t counted_frames() const { return counted_; }
    const std::vector<IndexPoint>& index() const { return points_; }

    // By the thread that scanned: publishes the results, then tells on_finished.
    void finish(std::int64_t counted, std::vector<IndexPoint> points)
    {
        counted_ = counted;
        points_ = std::move(points);
        done_.store(true, std::memory_order_release);
        if (on_finished && !cancelled())
            on_finished(counted);
    }

    // Set before the scan is handed to a thread; called on that thread with
    // counted_frames() once the results are there.
    std::function<void(std::int64_t)> on_finished;

private:
    const std::string path_;
    const bool count_;
    const bool index_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> done_{false};
    std::int64_t counted_ = -1;
    std::vector<IndexPoint> points_;
};

}  // namespace qv
