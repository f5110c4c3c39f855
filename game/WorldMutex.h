#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

/// The lock around the physics world, the scene, the figures and the game counters.
/// Fair: callers get the lock in the order they asked for it, so a render-side callback
/// waits at most for the iteration that holds the lock when it asks. Not recursive.
/// Usable with std::lock_guard.
class WorldMutex {
public:
    /// Waits without time limit for this caller's turn. Throws Fatal "Mutex error" when the
    /// underlying primitive fails.
    void lock();
    /// Passes the lock to the next waiting caller. Throws Fatal "Mutex error" when the
    /// lock is not held.
    void unlock();
    /// Callers waiting for their turn (not counting the holder).
    int waiting();
    /// When the current holder got the lock (read by the holder only).
    std::chrono::steady_clock::time_point acquiredAt() const { return m_AcquiredAt; }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Turn;
    std::uint64_t m_NextTicket = 0;
    std::uint64_t m_Serving = 0;
    std::chrono::steady_clock::time_point m_AcquiredAt;
};
