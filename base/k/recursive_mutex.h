#pragma once
// A re-entrant lock that is ready before any static constructor runs, so that
// code logging or asserting during static initialisation can use it.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace korvo {

// A token unique to the calling thread while it lives (never 0).
std::uintptr_t current_thread_token() noexcept;

class RecursiveMutex {
public:
    constexpr RecursiveMutex() noexcept = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock()
    {
        const std::uintptr_t me = current_thread_token();
        if (m_owner.load(std::memory_order_relaxed) == me) {
            ++m_depth;
            return;
        }
        m_mutex.lock();
        m_owner.store(me, std::memory_order_relaxed);
        m_depth = 1;
    }

    bool try_lock()
    {
        const std::uintptr_t me = current_thread_token();
        if (m_owner.load(std::memory_order_relaxed) == me) {
            ++m_depth;
            return true;
        }
        if (!m_mutex.try_lock())
            return false;
        m_owner.store(me, std::memory_order_relaxed);
        m_depth = 1;
        return true;
    }

    void unlock()
    {
        if (--m_depth == 0) {
            m_owner.store(0, std::memory_order_relaxed);
            m_mutex.unlock();
        }
    }

    // True when the calling thread holds the lock.
    bool held_by_me() const { return m_owner.load(std::memory_order_relaxed) == current_thread_token(); }

private:
    std::mutex m_mutex;
    std::atomic<std::uintptr_t> m_owner{0};
    int m_depth = 0; // touched only by the owner
};

} // namespace korvo
