/*
 * A fair ticket lock. lock takes the next ticket under the inner mutex and waits on the condition
 * variable until m_Serving equals it. unlock advances m_Serving and wakes every waiter, and only
 * the one whose ticket now matches proceeds.
 */
#include "game/WorldMutex.h"

#include "System/Fatal.h"

#include <system_error>

void WorldMutex::lock() {
    try {
        std::unique_lock<std::mutex> guard(m_Mutex);
        const std::uint64_t ticket = m_NextTicket++;
        m_Turn.wait(guard, [&] { return m_Serving == ticket; });
        m_AcquiredAt = std::chrono::steady_clock::now();
    } catch (const std::system_error&) {
        throw Quarn::Errors::Fatal("Mutex error");
    }
}

void WorldMutex::unlock() {
    try {
        {
            std::lock_guard<std::mutex> guard(m_Mutex);
            // Equal counters mean no ticket is outstanding, so nothing holds the lock.
            if (m_Serving == m_NextTicket)
                throw Quarn::Errors::Fatal("Mutex error");
            ++m_Serving;
        }
        m_Turn.notify_all();
    } catch (const std::system_error&) {
        throw Quarn::Errors::Fatal("Mutex error");
    }
}

int WorldMutex::waiting() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    const std::uint64_t queued = m_NextTicket - m_Serving;
    // For example, with m_NextTicket 5 and m_Serving 3, ticket 3 holds the lock and ticket 4
    // waits, so the answer is 1.
    return queued == 0 ? 0 : static_cast<int>(queued - 1);
}
