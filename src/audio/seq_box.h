#pragma once
// Latest-value box: one writer thread publishes a small trivially copyable value, the
// mixing thread reads it without waiting (a torn read is reported and retried next period).
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qv {

template <typename T>
class SeqBox {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);

public:
    // Writer thread only.
    void write(const T& value)
    {
        std::uint32_t words[kWords];
        std::memcpy(words, &value, sizeof(T));
        const auto s = seq_.load(std::memory_order_relaxed);
        seq_.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (int i = 0; i < kWords; ++i)
            words_[i].store(words[i], std::memory_order_relaxed);
        seq_.store(s + 2, std::memory_order_release);
    }

    // Version of the latest complete write (0 = never written).
    std::uint32_t version() const { return seq_.load(std::memory_order_acquire) / 2; }

    // Any thread. False while a write is in progress.
    bool read(T& out, std::uint32_t& version) const
    {
        const auto s1 = seq_.load(std::memory_order_acquire);
        if (s1 & 1u)
            return false;
        std::uint32_t words[kWords];
        for (int i = 0; i < kWords; ++i)
            words[i] = words_[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (seq_.load(std::memory_order_relaxed) != s1)
            return false;
        std::memcpy(&out, words, sizeof(T));
        version = s1 / 2;
        return true;
    }

private:
    static constexpr int kWords = int(sizeof(T) / 4);
    std::atomic<std::uint32_t> seq_{0};
    std::atomic<std::uint32_t> words_[kWords]{};
};

}  // namespace qv
