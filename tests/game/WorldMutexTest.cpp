/*
 * Tests that WorldMutex hands the lock out in the order it was requested, and that unlocking with
 * no holder throws Fatal "Mutex error" yet leaves the mutex usable.
 */
#include "game/WorldMutex.h"

#include "System/Fatal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Polls until n callers are queued on the lock.
void waitForQueue(WorldMutex& m, int n) {
    while (m.waiting() < n)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

TEST(WorldMutex, CallersGetTheLockInTheOrderTheyAskedForIt) {
    WorldMutex m;
    std::vector<int> order;
    m.lock();
    std::vector<std::thread> threads;
    for (int id = 0; id < 4; ++id) {
        threads.emplace_back([&, id] {
            std::lock_guard<WorldMutex> lock(m);
            order.push_back(id);
        });
        // Waiting until this thread is queued before starting the next fixes the order the lock is
        // requested in, 0 to 3.
        waitForQueue(m, id + 1);
    }
    m.unlock();
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), order);
    EXPECT_EQ(0, m.waiting());
}

TEST(WorldMutex, ReleasingALockNobodyHoldsIsAMutexError) {
    WorldMutex m;
    try {
        m.unlock();
        FAIL() << "unlock without lock must fail";
    } catch (const Quarn::Errors::Fatal& e) {
        EXPECT_STREQ("Mutex error", e.message());
    }
    // Still usable afterwards.
    m.lock();
    m.unlock();
    EXPECT_THROW(m.unlock(), Quarn::Errors::Fatal);
}

} // namespace
