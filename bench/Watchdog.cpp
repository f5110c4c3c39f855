/*
 * A thread waits under a mutex for the current stage's deadline. stage() sets a new deadline and
 * wakes it, and the destructor ends and joins it. Past the deadline it prints the stage and stops
 * the process with code 3.
 */
#include "Watchdog.h"

#include <unistd.h>

#include <cstdio>

// With no stage set, the thread waits without a deadline.
Watchdog::Watchdog() : m_Deadline(std::chrono::steady_clock::time_point::max()) {
    m_Thread = std::thread(&Watchdog::watch, this);
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Done = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void Watchdog::stage(const std::string& what, int limitSeconds) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stage = what;
        m_LimitSeconds = limitSeconds;
        m_Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    }
    m_Changed.notify_all();
}

void Watchdog::watch() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Done) {
        if (m_Changed.wait_until(lock, m_Deadline) == std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= m_Deadline) {
            std::fflush(stdout);
            std::fprintf(stderr, "benchmark stopped: %s took longer than its limit of %d s\n",
                         m_Stage.c_str(), m_LimitSeconds);
            std::fflush(stderr);
            // _exit runs no destructors or exit handlers, so stdout is flushed by hand beforehand.
            _exit(3);
        }
    }
}
